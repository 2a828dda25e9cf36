// The loopback listener of one browser sign-in: bound on 127.0.0.1 before the
// browser opens, then waiting for the browser's callback. Connections are
// accepted until one of them sends a request (a browser may open idle ones
// first); those that close without a byte are dropped unanswered. The one
// that counts gets the success or the error page, then the listener closes.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <cstdint>
#include <memory>

#include "cloud/cloud_oauth_callback.h"
#include "runtime/runtime.h"

namespace olvane::cloud {

class OAuthListener {
 public:
  // Binds 127.0.0.1:`port` (address reuse, never port sharing), or fails
  // with "No se pudo abrir puerto local {} para OAuth: {}".
  static Result<OAuthListener> bind(const boost::asio::any_io_executor& executor,
                                    std::uint16_t port);

  // Waits at most `limit` for the callback, answers it (the page depends on
  // `state`) and closes the port; the callback's query, or the failure.
  runtime::Task<Result<CallbackQuery>> wait_for_callback(std::chrono::milliseconds limit,
                                                         std::string state);

  struct Shared;

 private:
  explicit OAuthListener(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  std::shared_ptr<Shared> shared_;
};

}  // namespace olvane::cloud

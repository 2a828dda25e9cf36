// Result types shared by every layer.
//
// OsResult<T>: what a platform call returns; the error is the saved errno as a
// std::error_code (generic category).
// Result<T>: what a service returns to its caller; the failure carries the
// user-facing text exactly as the user reads it.
#pragma once

#include <string>
#include <system_error>
#include <tl/expected.hpp>
#include <utility>

namespace olvane {

template <class T>
using OsResult = tl::expected<T, std::error_code>;

// The errno of the call that just failed, as an error value.
inline tl::unexpected<std::error_code> last_os_error() {
  return tl::unexpected(std::error_code(errno, std::generic_category()));
}

inline tl::unexpected<std::error_code> os_error(int code) {
  return tl::unexpected(std::error_code(code, std::generic_category()));
}

struct Failure {
  std::string text;
};

template <class T>
using Result = tl::expected<T, Failure>;

inline tl::unexpected<Failure> fail(std::string text) {
  return tl::unexpected(Failure{std::move(text)});
}

}  // namespace olvane

// An Application on its own UI thread, called the way a host calls it.
#pragma once

#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/application.h"
#include "bridge/arg_value.h"
#include "runtime/ui_thread.h"

namespace olvane::testing {

class TestApp {
 public:
  explicit TestApp(std::optional<app::StartupPath> startup = std::nullopt,
                   std::optional<platform::PathMap> drives = std::nullopt,
                   cloud::CloudEndpoints cloud_endpoints = {})
      : app_(ui_, std::move(startup), std::move(drives), std::move(cloud_endpoints)) {}

  // The reply of one call, or nullopt when the name is not a command.
  std::optional<bridge::Reply> call(const std::string& command, const std::string& args_json) {
    auto [recognised, reply] = dispatch(command, args_json);
    if (!recognised.get()) return std::nullopt;
    if (reply.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
      throw std::runtime_error("no reply from " + command);
    return reply.get();
  }

  // Starts one call of a command without waiting for its reply.
  std::future<bridge::Reply> start(const std::string& command, const std::string& args_json) {
    auto [recognised, reply] = dispatch(command, args_json);
    if (!recognised.get()) throw std::invalid_argument("not a command: " + command);
    return std::move(reply);
  }

  app::Application& app() { return app_; }
  runtime::OwnUiThread& ui() { return ui_; }

 private:
  // Whether the name is a command, and the reply to come.
  std::pair<std::future<bool>, std::future<bridge::Reply>> dispatch(const std::string& command,
                                                                    const std::string& args_json) {
    auto payload = bridge::parse_arg_value(args_json);
    if (!payload) throw std::invalid_argument("test arguments are not JSON: " + args_json);
    auto promise = std::make_shared<std::promise<bridge::Reply>>();
    auto recognised = std::make_shared<std::promise<bool>>();
    std::pair result{recognised->get_future(), promise->get_future()};
    ui_.post([this, command, payload = std::move(*payload), promise, recognised]() mutable {
      bridge::Payload args = std::move(payload);
      // The reply has left the application once the test holds it: what it
      // keeps until then (a large listing's place) is given back here, as the
      // window and the loopback bridge do once they have passed it on.
      bridge::ReplyHandle reply([promise](bridge::Reply r) {
        r.hold.reset();
        promise->set_value(std::move(r));
      });
      const bool found = app_.dispatcher().dispatch(command, args, reply);
      if (!found) reply = bridge::ReplyHandle();
      recognised->set_value(found);
    });
    return result;
  }

  runtime::OwnUiThread ui_;
  app::Application app_;
};

}  // namespace olvane::testing

// A TestApp with D: mapped to a temporary folder and connected to the fake
// phone, counting the "mirtal-status-changed" events it sends; and the
// outside judges the transfer tests use.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "app/test_app.h"
#include "fs/temp_tree.h"
#include "mirtal/mirtal_manager.h"
#include "mirtal/phone_fake.h"

namespace olvane::testing {

class PhoneTransfers : public ::testing::Test {
 protected:
  explicit PhoneTransfers(const std::string& phone_host) : phone_(phone_host) {
    app_.app().events().add_sink([this](const bridge::Event& event) {
      std::lock_guard lock(mutex_);
      if (event.name == "mirtal-status-changed") ++events_;
    });
    mirtal::MirtalSession session;
    session.base_url = phone_.base_url();
    session.pin = "1234";
    session.transport = "Wi-Fi Direct P2P";
    manager().session->value = session;
  }

  mirtal::MirtalManager& manager() { return *app_.app().states().find<mirtal::MirtalManager>(); }
  int events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // The events once `expected` of them arrived, or after 5 s: the reply may
  // reach the test before the event does.
  int events_reaching(int expected) {
    for (int waited = 0; waited < 500 && events() < expected; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return events();
  }
  bridge::Reply call(const std::string& command, const nlohmann::json& args) {
    return *app_.call(command, args.dump());
  }

  TempTree tree_;
  PhoneFake phone_;
  // Before the app, which may deliver an event until it stops.
  std::mutex mutex_;
  int events_ = 0;
  TestApp app_{std::nullopt, platform::PathMap::from_drives_text("D:=" + tree_.root().string())};
};

// What `sha256sum` says of a file.
inline std::string sha256sum(const std::filesystem::path& path) {
  const std::string command = "sha256sum '" + path.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  char digest[65] = {};
  if (!pipe || std::fscanf(pipe, "%64s", digest) != 1) digest[0] = 0;
  if (pipe) ::pclose(pipe);
  return digest;
}

// The headers of a request of the fake's log, by name.
inline std::map<std::string, std::string> headers_of(const nlohmann::json& request) {
  std::map<std::string, std::string> headers;
  for (const auto& header : request["headers"]) headers[header[0]] = header[1];
  return headers;
}

}  // namespace olvane::testing

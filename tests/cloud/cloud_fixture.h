// An Application whose cloud drives talk to this test's session of the cloud
// fake, with its own data folder (so its own vault), and helpers to plant
// sessions and read the vault back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <shared_mutex>
#include <string>

#include "app/test_app.h"
#include "cloud/cloud_manager.h"
#include "fakes/cloud_fake.h"
#include "fs/temp_tree.h"
#include "mcp/mcp_fixture.h"

namespace olvane::testing {

class CloudAppTest : public ::testing::Test {
 protected:
  CloudAppTest() {
    ::setenv("XDG_DATA_HOME", data_.root().c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    app_.emplace(std::nullopt, std::nullopt, cloud::CloudEndpoints::at_test_base(fake_.base()));
  }

  cloud::CloudManager& manager() { return *app_->app().states().find<cloud::CloudManager>(); }

  // A session that is valid for an hour unless told otherwise.
  static cloud::CloudSession session(cloud::CloudProvider provider, std::string token,
                                     std::optional<std::string> refresh = std::nullopt,
                                     std::int64_t expires_in = 3600) {
    cloud::CloudSession made;
    made.provider = provider;
    made.access_token = std::move(token);
    made.refresh_token = std::move(refresh);
    made.expires_at_secs =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(cloud::now_unix_secs()) + expires_in);
    made.client_id = "client-1";
    return made;
  }

  void plant(cloud::CloudSession planted) {
    auto& sessions = *manager().sessions;
    std::unique_lock lock(sessions.mutex);
    sessions.value.insert_or_assign(planted.provider, std::move(planted));
  }

  std::optional<cloud::CloudSession> stored(cloud::CloudProvider provider) {
    return manager().session_of(provider);
  }

  // The reply, parsed when it succeeded; the failure text as a JSON string.
  std::pair<bool, nlohmann::json> call(const std::string& command, const nlohmann::json& args) {
    const auto reply = app_->call(command, args.dump());
    if (!reply) throw std::runtime_error("not a command: " + command);
    if (!reply->ok) return {false, nlohmann::json(reply->body)};
    return {true, nlohmann::json::parse(reply->body)};
  }

  std::string vault_path() const { return (data_.root() / "Olvane/cloud_vault.dpapi").string(); }

  TempTree data_;
  CloudFake fake_;
  std::optional<TestApp> app_;
};

}  // namespace olvane::testing

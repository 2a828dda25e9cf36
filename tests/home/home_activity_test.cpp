// get_home_activity through the bridge, on a fake home.
#include "home/home_activity.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/test_app.h"
#include "fake_home.h"

namespace olvane::home {
namespace {

using namespace std::chrono_literals;
using olvane::testing::FakeHome;
using olvane::testing::TestApp;

class HomeActivityCommand : public ::testing::Test {
 protected:
  HomeActivityCommand() {
    for (int i = 0; i < 60; ++i)
      home_.file("Downloads/f" + std::to_string(100 + i) + ".zip",
                 std::chrono::seconds((i + 1) * 60));
  }

  nlohmann::ordered_json call(const std::string& args) {
    const auto reply = app_.call("get_home_activity", args);
    EXPECT_TRUE(reply && reply->ok) << (reply ? reply->body : "no such command");
    return reply && reply->ok ? nlohmann::ordered_json::parse(reply->body)
                              : nlohmann::ordered_json();
  }

  HomeActivityCache& cache() { return *app_.app().states().find<HomeActivityCache>(); }

  // Moves the cached record's instant `age` into the past.
  void age_cache(std::chrono::seconds age) {
    std::lock_guard lock(cache().mutex);
    ASSERT_TRUE(cache().cached);
    cache().cached->stored_at -= age;
  }

  FakeHome home_;
  TestApp app_{std::nullopt, home_.drives()};
};

TEST_F(HomeActivityCommand, LimitIsHeldBetween6And48) {
  struct Case {
    std::string limit;  // the argument's JSON, or empty when absent
    std::size_t items;
  };
  const Case cases[] = {{"0", 6}, {"7", 7}, {"1000", 48}, {"null", 24}, {"", 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    const std::string limit = c.limit.empty() ? "" : R"(,"limit":)" + c.limit;
    const auto activity = call(R"({"extraRoots":[])" + limit + R"(,"forceRefresh":true})");
    EXPECT_EQ(activity["downloads"].size(), c.items);
    EXPECT_TRUE(activity["recent_items"].empty());
  }
}

TEST_F(HomeActivityCommand, RecordForm) {
  const auto activity = call(R"({"extraRoots":["H:\\home"],"limit":6})");
  std::vector<std::string> keys;
  for (const auto& [key, value] : activity.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"downloads", "recent_items", "elapsed_ms"}));
  EXPECT_TRUE(activity["elapsed_ms"].is_number_unsigned());
  const auto& newest = activity["downloads"][0];
  EXPECT_TRUE(newest["entry"]["path"].get<std::string>().starts_with(home_.windows("Downloads/f")));
  EXPECT_EQ(newest["parent_dir"], home_.windows("Downloads"));
  EXPECT_EQ(newest["folder_label"], "Descargas");
  EXPECT_EQ(newest["source"], "downloads-folder");
}

TEST_F(HomeActivityCommand, CachedFor25Seconds) {
  const auto first = call(R"({"extraRoots":[],"limit":6})");
  ASSERT_EQ(first["downloads"].size(), 6u);
  // A download's activity is the later of its modification and creation
  // times, and the file systems that keep a creation time make every file of
  // the fixture a new one: the files that must come first are modified ahead
  // of now.
  home_.file("Downloads/arrived.zip", -60s);
  const std::string arrived = home_.windows("Downloads/arrived.zip");
  const auto newest_path = [](const nlohmann::ordered_json& activity) {
    return activity["downloads"][0]["entry"]["path"].get<std::string>();
  };

  age_cache(10s);
  const auto cached = call(R"({"extraRoots":[],"limit":6})");
  EXPECT_EQ(cached, first);  // lists and elapsed_ms as first measured

  age_cache(-60s);  // stored 50 s in the future: still fresh
  EXPECT_EQ(call(R"({"extraRoots":[],"limit":6})"), first);

  age_cache(90s);  // now 40 s old
  EXPECT_EQ(newest_path(call(R"({"extraRoots":[],"limit":6})")), arrived);

  home_.file("Downloads/another.zip", -120s);
  FakeHome::set_age(home_.home() / "Downloads/arrived.zip", 3600s);
  EXPECT_EQ(newest_path(call(R"({"extraRoots":[],"limit":6,"forceRefresh":false})")), arrived);
  EXPECT_EQ(newest_path(call(R"({"extraRoots":[],"limit":6,"forceRefresh":true})")),
            home_.windows("Downloads/another.zip"));
}

}  // namespace
}  // namespace olvane::home

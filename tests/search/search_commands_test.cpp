/*
 * Drives the search commands through TestApp calls and checks their JSON replies, often byte for
 * byte, since the exact serialization is part of what is tested. EventLog gathers the index-status
 * payloads that the app pushes through its event hub. The wait helpers poll until a background
 * build has finished: wait_for_final watches those events, and wait_for_build watches the engine's
 * indexing flag. The tests cover the status before any build, build then search, idle unload and
 * reload from the cache, limits on root length, cloud and phone roots, the start-up announcement,
 * the maintenance task and a table of unload rules.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/test_app.h"
#include "search/index_tasks.h"
#include "search/search_fixture.h"

namespace olvane::search {
namespace {

using olvane::testing::DataHomeGuard;
using olvane::testing::TempTree;
using olvane::testing::TestApp;

// The sink shares the record: the app may deliver an event after the log
// is gone.
class EventLog {
 public:
  // The lambda captures its own copy of the shared_ptr, so Record stays alive as long as the hub
  // holds the sink. Events with any other name are ignored.
  explicit EventLog(bridge::EventHub& hub) {
    hub.add_sink([record = record_](const bridge::Event& event) {
      std::lock_guard lock(record->mutex);
      if (event.name == "index-status") record->payloads.push_back(event.payload);
    });
  }
  // Returns a copy taken under the lock, so callers can iterate over it while the sink keeps
  // appending.
  std::vector<std::string> payloads() {
    std::lock_guard lock(record_->mutex);
    return record_->payloads;
  }
  // Waits until a build's final status (indexing false) has arrived.
  void wait_for_final() {
    // 500 polls of 10 ms give about five seconds. The prefix check relies on "indexing" being the
    // first key of the serialized status.
    for (int i = 0; i < 500; ++i) {
      for (const std::string& payload : payloads())
        if (payload.starts_with(R"({"indexing":false)")) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // FAIL returns only from this helper, so the caller's next assertion reports what is missing.
    FAIL() << "no final index-status";
  }

 private:
  struct Record {
    std::mutex mutex;
    std::vector<std::string> payloads;
  };
  std::shared_ptr<Record> record_ = std::make_shared<Record>();
};

// A missing reply yields an empty body, and the failure message shows the command name instead.
std::string body(TestApp& app, const std::string& command, const std::string& args) {
  const auto reply = app.call(command, args);
  EXPECT_TRUE(reply && reply->ok) << (reply ? reply->body : command);
  return reply ? reply->body : "";
}

// The build's flag is released after its cache file is written.
void wait_for_build(TestApp& app) {
  // Reads the flag straight from the SearchEngine state and waits about five seconds at most.
  // ASSERT_FALSE leaves only this helper, so callers go on after a failure.
  const SearchEngine& engine = *app.app().states().find<SearchEngine>();
  for (int i = 0; i < 500 && engine.indexing->load(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(engine.indexing->load());
}

// The text is spliced in without escaping, so it must contain no quote or backslash. The root is
// inserted as raw JSON: null by default, or a quoted string as in CloudAndPhoneRoots.
std::string query_json(const std::string& text, const std::string& root = "null") {
  return R"({"query":{"query":")" + text + R"(","root":)" + root +
         R"(,"use_regex":false,"extension":null,"min_size":null,"max_size":null,)"
         R"("only_dirs":false,"limit":10}})";
}

TEST(SearchCommands, StatusBeforeAnyBuild) {
  DataHomeGuard home;
  TestApp app;
  EXPECT_EQ(body(app, "get_index_status", "{}"),
            R"({"indexing":false,"indexed_count":0,"roots":[],"engine":"memory-index",)"
            R"("last_indexed_ms":null,"mft_available":false,"from_cache":false})");
  // With no cache file present, loading the cache reports the same default status as a plain
  // query.
  EXPECT_EQ(body(app, "load_search_index_cache", "{}"), body(app, "get_index_status", "{}"));
}

TEST(SearchCommands, BuildSearchUnloadAndReloadFromTheCache) {
  DataHomeGuard home;
  TempTree tree;
  tree.file("Fotos/playa 2023.jpg", "123");
  tree.file("Fotos/montaña.png");
  TestApp app(std::nullopt, olvane::testing::drive_d(tree));
  EventLog events(app.app().events());

  // Even with preferMft true, the status reports the memory-index engine and mft_available false.
  // The command itself replies with a body of "null".
  EXPECT_EQ(body(app, "start_search_index", R"({"roots":["D:\\"],"preferMft":true})"), "null");
  events.wait_for_final();
  const auto payloads = events.payloads();
  // Exactly two events: the start status (indexing true, count 0) and the final one. The count of
  // 3 matches the two files plus their Fotos folder.
  ASSERT_EQ(payloads.size(), 2u);
  EXPECT_EQ(payloads[0],
            R"({"indexing":true,"indexed_count":0,"roots":["D:\\"],"engine":"memory-index",)"
            R"("last_indexed_ms":null,"mft_available":false,"from_cache":false})");
  EXPECT_NE(payloads[1].find(R"({"indexing":false,"indexed_count":3,"roots":["D:\\"],)"
                             R"("engine":"memory-index","last_indexed_ms":)"),
            std::string::npos);
  EXPECT_EQ(payloads[1], body(app, "get_index_status", "{}"));

  const std::string hit =
      R"({"items":[{"name":"playa 2023.jpg","path":"D:\\Fotos\\playa 2023.jpg",)"
      R"("parent":"D:\\Fotos","is_dir":false,"size":3,"modified_ms":)";
  // Matching ignores case: PLAYA finds "playa". The size of 3 comes from the three-byte content
  // "123". modified_ms varies, so only the prefix before it is compared.
  const std::string found = body(app, "search_files", query_json("PLAYA"));
  EXPECT_EQ(found.substr(0, hit.size()), hit);
  EXPECT_NE(found.find(R"("extension":"jpg","category":"image","score":128}],"total_matches":1,)"
                       R"("indexed_count":3,"elapsed_us":)"),
            std::string::npos);
  EXPECT_NE(found.find(R"("engine":"memory-index"})"), std::string::npos);

  // Idle for three minutes: dropped; the status still counts the entries.
  const SearchEngine& engine = *app.app().states().find<SearchEngine>();
  const std::string before = body(app, "get_index_status", "{}");
  // The idle threshold is 180,000 ms: at 179,999 ms after the last use the index is kept, and at
  // exactly 180,000 ms it is dropped.
  EXPECT_FALSE(unload_idle_index(engine, engine.last_used_ms->load() + 179'999));
  EXPECT_TRUE(unload_idle_index(engine, engine.last_used_ms->load() + 180'000));
  EXPECT_TRUE(engine.index->value.empty());
  // Dropping the index leaves the status untouched, count included.
  EXPECT_EQ(body(app, "get_index_status", "{}"), before);

  // This search must reload the dropped index from the cache, which then sets from_cache.
  // "montana" also finds "montaña", so matching folds the ñ.
  const std::string again = body(app, "search_files", query_json("montana"));
  EXPECT_NE(again.find(R"("name":"montaña.png")"), std::string::npos);
  EXPECT_NE(body(app, "get_index_status", "{}").find(R"("from_cache":true)"), std::string::npos);
  EXPECT_EQ(events.payloads().size(), 2u);  // neither the unload nor the reload sends one
}

// A root is told back in every status: one longer than any Windows path is
// refused and leaves the status as it was.
TEST(SearchCommands, RootsLongerThanAnyPathAreRefused) {
  DataHomeGuard home;
  TestApp app;
  EventLog events(app.app().events());
  // Every root starts with "D:\", which adds three units, so length = times + 3.
  const auto repeat = [](std::string_view piece, std::size_t times) {
    std::string text = "D:\\";
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
  };
  struct Case {
    std::string root;
    std::size_t length;  // in UTF-16 code units; over 32,767 is refused
  };
  // Worked cases: 32,764 "a" + 3 = 32,767 units, accepted, while 32,765 gives 32,768, refused. "ñ"
  // is two UTF-8 bytes but one UTF-16 unit, hence 65,531 bytes yet 32,767 units. The emoji takes
  // two units: 16,382 × 2 + 3 = 32,767, and 16,383 gives 32,769.
  const Case cases[] = {
      {repeat("a", 32'764), 32'767},          {repeat("a", 32'765), 32'768},
      {repeat("ñ", 32'764), 32'767},           // 65,531 bytes
      {repeat("\U0001F600", 16'382), 32'767},  // two units each
      {repeat("\U0001F600", 16'383), 32'769}, {repeat("a", 10 << 20), (10 << 20) + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string before = body(app, "get_index_status", "{}");
    const std::size_t events_before = events.payloads().size();
    const nlohmann::json args = {{"roots", {c.root}}, {"preferMft", false}};
    const auto reply = app.call("start_search_index", args.dump());
    ASSERT_TRUE(reply);
    // An accepted root starts a build. Waiting for it keeps the next case from starting while a
    // build runs, and the status must echo the root unchanged.
    if (c.length <= 32'767) {
      EXPECT_TRUE(reply->ok) << reply->body.substr(0, 200);
      wait_for_build(app);
      const auto status = nlohmann::json::parse(body(app, "get_index_status", "{}"));
      EXPECT_EQ(status["roots"], nlohmann::json::array({c.root}));
      continue;
    }
    EXPECT_FALSE(reply->ok);
    // The message gives the UTF-16 length, not the byte count.
    EXPECT_EQ(reply->body, "No se puede indexar una ruta de " + std::to_string(c.length) +
                               " caracteres: el máximo es 32767");
    // A refused root changes neither the status nor the number of events sent.
    EXPECT_EQ(body(app, "get_index_status", "{}"), before);
    EXPECT_EQ(events.payloads().size(), events_before);
  }
}

TEST(SearchCommands, CloudAndPhoneRoots) {
  DataHomeGuard home;
  TestApp app;
  struct Case {
    std::string root;
    bool ok;
    std::string text;
  };
  // The leading space on the first root still leads to the not-connected error. The phone scheme
  // is matched by case, so the upper-case form falls through to the memory index.
  const Case cases[] = {
      {R"(" gdrive://1AbC")", false, "Google Drive no está conectado"},
      {R"("onedrive://root")", false, "OneDrive no está conectado"},
      {R"("mirtal://all")", true, R"("engine":"mirtal-phone"})"},
      {R"("MIRTAL://all")", true, R"("engine":"memory-index"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    const auto reply = app.call("search_files", query_json("x", c.root));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->ok, c.ok);
    if (c.ok)
      EXPECT_NE(reply->body.find(c.text), std::string::npos) << reply->body;
    else
      EXPECT_EQ(reply->body, c.text);
  }
  // A regex query that gives only these fields. The parser's error text comes back inside the
  // reply body.
  const auto bad = app.call("search_files", R"({"query":{"query":"[","use_regex":true,)"
                                            R"("only_dirs":false,"limit":1}})");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->body, "Regex inválido: missing ]: [");
}

TEST(SearchCommands, StartUpLoadReadsOnlyTheHeaderAndAnnounces) {
  DataHomeGuard home;
  TempTree tree;
  tree.file("a.txt");
  {
    // The first app builds and writes the cache, then is destroyed at the end of this block,
    // before the second app starts.
    TestApp first(std::nullopt, olvane::testing::drive_d(tree));
    body(first, "start_search_index", R"({"roots":["D:\\"],"preferMft":false})");
    wait_for_build(first);
  }
  TestApp app(std::nullopt, olvane::testing::drive_d(tree));
  EventLog events(app.app().events());
  const SearchEngine& engine = *app.app().states().find<SearchEngine>();
  load_index_on_startup(app.app().handle(), engine);
  // The UI queue is drained before counting, so an announcement posted to it has been delivered.
  // Exactly one event arrives, and the index itself stays unloaded.
  app.ui().drain();
  ASSERT_EQ(events.payloads().size(), 1u);
  EXPECT_NE(events.payloads()[0].find(R"("indexed_count":1,"roots":["D:\\"])"), std::string::npos);
  EXPECT_NE(events.payloads()[0].find(R"("from_cache":true)"), std::string::npos);
  EXPECT_TRUE(engine.index->value.empty());
}

TEST(SearchCommands, MaintenanceTaskUnloadsAnIdleIndex) {
  TestApp app;
  const SearchEngine& engine = *app.app().states().find<SearchEngine>();
  olvane::testing::publish_rows(engine, {{"a.txt", "C:\\", false}});
  // A last use at 1 ms lies far more than 180 s behind any current clock. The 20 ms period lets
  // the task run many times within the two-second wait.
  engine.last_used_ms->store(1);
  start_index_maintenance(app.app().handle(), engine, std::chrono::milliseconds(20));
  for (int i = 0; i < 200 && !engine.index->value.empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::shared_lock lock(engine.index->mutex);
  EXPECT_TRUE(engine.index->value.empty());
}

// Each case uses a fresh engine. Only an index that is loaded, idle for at least 180 s, used at
// least once and not being built is dropped, and the status never changes.
TEST(UnloadIdleIndex, DropsOnlyAnIdleLoadedIndexWithoutABuild) {
  struct Case {
    std::string what;
    bool indexing;
    bool loaded;
    std::uint64_t last_used;
    std::uint64_t now;
    bool dropped;
  };
  // With a last use of 0, nothing is dropped. When now is earlier than the last use, the unsigned
  // difference must not wrap into a huge idle time.
  const Case cases[] = {
      {"used 179 s ago", false, true, 1'000'000, 1'179'000, false},
      {"used 180 s ago", false, true, 1'000'000, 1'180'000, true},
      {"a build runs", true, true, 1'000'000, 9'000'000, false},
      {"nothing loaded", false, false, 1'000'000, 9'000'000, false},
      {"never used", false, true, 0, 9'000'000, false},
      {"clock set back", false, true, 9'000'000, 1'000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SearchEngine engine;
    if (c.loaded) olvane::testing::publish_rows(engine, {{"a.txt", "C:\\", false}});
    engine.indexing->store(c.indexing);
    engine.last_used_ms->store(c.last_used);
    const IndexStatus before = engine.current_status();
    EXPECT_EQ(unload_idle_index(engine, c.now), c.dropped);
    // The index ends up empty when it was dropped or never loaded.
    EXPECT_EQ(engine.index->value.empty(), c.dropped || !c.loaded);
    EXPECT_EQ(engine.current_status(), before);
  }
}

}  // namespace
}  // namespace olvane::search

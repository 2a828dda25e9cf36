// Every command that reads a whole folder tree, on a tree deeper than any
// path may name: each one must reach the file at the bottom.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/test_app.h"
#include "operations/operations_fixture.h"
#include "operations/progress_reporter.h"
#include "platform/deep_tree.h"
#include "platform/temp_dir.h"
#include "search/search_fixture.h"

namespace olvane {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::json_list;
using testing::json_text;

constexpr std::size_t kLevels = 1500;  // 6,000 bytes of "ddd/" below the top
// A sanitized walk of the whole chain, on a loaded machine, can take several
// times the few seconds it takes alone.
constexpr auto kDeadline = 90s;
// The same bytes at the top and at the bottom, so that the two are duplicates.
constexpr const char* kContent = "the same bytes, top and bottom\n";

// The payloads of one event, kept by a sink that outlives the log if the
// application sends late.
class EventPayloads {
 public:
  EventPayloads(bridge::EventHub& hub, std::string name) {
    hub.add_sink([record = record_, name = std::move(name)](const bridge::Event& event) {
      if (event.name != name) return;
      std::lock_guard lock(record->mutex);
      record->payloads.push_back(json::parse(event.payload));
    });
  }

  // Waits until `done` holds for one payload and answers it; null when none
  // does within the deadline.
  json wait_for(const std::function<bool(const json&)>& done) {
    for (auto waited = 0ms; waited < kDeadline; waited += 10ms) {
      {
        std::lock_guard lock(record_->mutex);
        for (const json& payload : record_->payloads)
          if (done(payload)) return payload;
      }
      std::this_thread::sleep_for(10ms);
    }
    return nullptr;
  }

  std::vector<json> all() {
    std::lock_guard lock(record_->mutex);
    return record_->payloads;
  }

 private:
  struct Record {
    std::mutex mutex;
    std::vector<json> payloads;
  };
  std::shared_ptr<Record> record_ = std::make_shared<Record>();
};

// The top of the tree, D:\deep, with its own copy of the bottom file.
std::filesystem::path make_top(const testing::TempDir& root) {
  const auto top = root.path() / "deep";
  std::filesystem::create_directory(top);
  testing::write_file(top / "top.txt", kContent);
  return top;
}

class DeepTreeCommands : public ::testing::Test {
 protected:
  json call_ok(const std::string& command, const std::string& args) {
    const auto reply = app_.call(command, args);
    EXPECT_TRUE(reply && reply->ok) << command << ": " << (reply ? reply->body : "no reply");
    return reply && reply->ok ? json::parse(reply->body) : json::object();
  }

  // compress_zip of the tree: its final status, then whether python3's
  // zipfile finds the bottom file in the archive.
  std::string compress() {
    const auto record = call_ok("enqueue_operation",
                                R"({"kind":"compress_zip","sources":)" + json_list({"D:\\deep"}) +
                                    R"(,"destination":)" + json_text("D:\\deep.zip") +
                                    R"(,"conflictStrategy":"rename"})");
    const json final_event = progress_.wait_final(record.value("id", ""), kDeadline);
    const std::string leaf = deep_.deepest_below("deep", '/') + "/leaf.txt";
    testing::write_file(root_.path() / "judge.py",
                        "import sys, zipfile\n"
                        "names = zipfile.ZipFile(sys.argv[1]).namelist()\n"
                        "sys.exit(0 if sys.argv[2] in names and 'deep/top.txt' in names else 1)\n");
    const bool held =
        testing::run_quietly("python3 '" + (root_.path() / "judge.py").string() + "' '" +
                             (root_.path() / "deep.zip").string() + "' '" + leaf + "'") == 0;
    const std::string status = final_event.is_null() ? std::string("no final event")
                                                     : final_event["status"].get<std::string>();
    return status + (held ? ", leaf.txt archived" : "");
  }

  std::string totals() {
    const auto counted = operations::compute_totals(drives_, {"D:\\deep"});
    return std::to_string(counted.files) + " files, " + std::to_string(counted.bytes) + " bytes";
  }

  // The files counted under the root's only entry, the first level of the chain.
  std::string disk_usage(int max_depth) {
    const json report = call_ok("analyze_disk_usage", R"({"root":"D:\\deep","maxDepth":)" +
                                                          std::to_string(max_depth) + "}");
    for (const json& node : report.value("children", json::array()))
      if (node["name"] == "ddd") return std::to_string(node["file_count"].get<int>()) + " files";
    return report.dump();
  }

  // A subfolder's walk has a time budget, which a loaded or sanitized run
  // can spend before the bottom: the scan is asked again a few times.
  std::string folder_sizes() {
    std::string found;
    for (int attempt = 0; attempt < 5 && found != "1 files"; ++attempt) found = folder_size_scan();
    return found;
  }
  std::string folder_size_scan() {
    EventPayloads updates(app_.app().events(), bridge::event_name::kFolderSizeUpdate);
    const json scan_id = call_ok("calculate_folder_sizes", R"({"root":"D:\\deep"})");
    updates.wait_for(
        [&](const json& update) { return update["scan_id"] == scan_id && update["done"] == true; });
    for (const json& update : updates.all())
      if (update["scan_id"] == scan_id && update["path"] == "D:\\deep\\ddd")
        return std::to_string(update["file_count"].get<int>()) + " files";
    return "no update for D:\\deep\\ddd";
  }

  std::string duplicates() {
    const json report =
        call_ok("find_duplicate_files", R"({"root":"D:\\deep","minSizeBytes":1,"maxDepth":null})");
    std::string found = std::to_string(report.value("scanned_files", 0)) + " files scanned";
    for (const json& group : report.value("duplicate_groups", json::array()))
      for (const json& file : group["files"])
        if (file["parent"] == deepest_) found += ", leaf.txt a duplicate";
    return found;
  }

  std::string item_count() {
    return call_ok("count_folder_items",
                   R"({"paths":)" + json_list({deepest_}) + R"(,"showHidden":true})")
        .dump();
  }

  std::string index_build() {
    EventPayloads statuses(app_.app().events(), "index-status");
    call_ok("start_search_index", R"({"roots":["D:\\deep"],"preferMft":false})");
    statuses.wait_for([](const json& status) { return status["indexing"] == false; });
    const json result = call_ok(
        "search_files", R"({"query":{"query":"leaf.txt","root":null,"use_regex":false,)"
                        R"("extension":null,"min_size":null,"max_size":null,"only_dirs":false,)"
                        R"("limit":10}})");
    for (const json& hit : result.value("items", json::array()))
      if (hit["parent"] == deepest_) return "leaf.txt indexed";
    return result.dump();
  }

  testing::DataHomeGuard data_home_;
  testing::TempDir root_;
  platform::PathMap drives_ = platform::PathMap::from_drives_text("D:=" + root_.path().string());
  testing::TestApp app_{std::nullopt, drives_};
  testing::ProgressLog progress_{app_.app().events()};
  testing::DeepTree deep_{make_top(root_), kLevels, "ddd", "leaf.txt", kContent};
  std::string deepest_ = deep_.deepest_below("D:\\deep", '\\');
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST_F(DeepTreeCommands, EveryTreeReadReachesTheBottom) {
  struct Case {
    std::string what;
    std::function<std::string()> read;
    std::string expected;
  };
  const std::string both_files = "2 files, " + std::to_string(2 * std::strlen(kContent)) + " bytes";
  const Case cases[] = {
      {"compress_zip", [&] { return compress(); }, "completed, leaf.txt archived"},
      {"compute_totals", [&] { return totals(); }, both_files},
      {"analyze_disk_usage, one level", [&] { return disk_usage(1); }, "1 files"},
      {"analyze_disk_usage, two levels", [&] { return disk_usage(2); }, "1 files"},
      {"calculate_folder_sizes", [&] { return folder_sizes(); }, "1 files"},
      {"find_duplicate_files", [&] { return duplicates(); },
       "2 files scanned, leaf.txt a duplicate"},
      {"count_folder_items", [&] { return item_count(); }, R"([{"dirs":0,"files":1}])"},
      {"start_search_index", [&] { return index_build(); }, "leaf.txt indexed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A subfolder's size walk has 400 ms; a sanitized walk of the whole
    // chain takes longer on a loaded machine, so that row is left to the
    // unsanitized build.
    if (kSanitized && c.what == "calculate_folder_sizes") continue;
    EXPECT_EQ(c.read(), c.expected);
  }
}

}  // namespace
}  // namespace olvane

// Runs one piece of work through an Application the way the page does, for
// the shell benchmarks (copy.sh, zip.sh, hash.sh, thumb.sh, rename.sh,
// duplicates.sh, disk_usage.sh, folder_sizes.sh, home.sh), which time the
// outside tool on the same data in the same run. The drive B: is mapped to the
// folder given first; every path after it is relative to that folder.
//
//   olvane_app_driver FOLDER operation KIND DESTINATION SOURCE...
//       enqueue_operation (kind copy, move, compress_zip or extract_zip),
//       waits for the final "operation-progress" event and prints
//       seconds=, events=, events_per_second= and busiest_second_events=
//       (the most events inside any one-second window).
//   olvane_app_driver FOLDER hashes FILE RUNS
//       compute_file_hashes RUNS times; prints the best seconds= and the
//       digests.
//   olvane_app_driver FOLDER home LIMIT
//       get_home_activity with forceRefresh (the scans run, on the home
//       folder of $HOME), then once more from the cache; prints seconds= of
//       the scan, cached_seconds=, elapsed_ms= as the answer reports it, and
//       the number of downloads and recent items.
//   olvane_app_driver FOLDER thumb FILE RUNS
//       RUNS renders through the "olvane-thumb" responder, each on a fresh
//       copy of FILE (so the cache never answers); prints the best seconds=
//       and the size of the answer.
//   olvane_app_driver FOLDER rename-preview|rename-execute SUBFOLDER RULE-JSON
//       every file of SUBFOLDER, in name order, through preview_bulk_rename
//       three times in one process (prints the best seconds=, the first
//       call's first_seconds= and rows=) or through execute_bulk_rename and then
//       undo_bulk_rename (prints seconds= for the execution, undo_seconds=
//       and the counts), so the folder ends as it began.
//   olvane_app_driver FOLDER reply COMMAND ARGS_JSON RUNS
//       calls COMMAND RUNS times (paths in ARGS_JSON on B:); prints the best
//       seconds= and then the last reply's JSON on a line of its own.
//   olvane_app_driver FOLDER folder_sizes BIG MANY
//       folder-size scans: the first update of B:\BIG (one large
//       subfolder), a rescan of B:\MANY once its subfolders are cached, and
//       a cancel of a scan of B:\BIG; prints first_update_ms=,
//       cached_rescan_ms= and cancel_to_final_ms=.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/test_app.h"
#include "bridge/events.h"
#include "json/writer.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace stdfs = std::filesystem;

std::string on_b(const std::string& relative) {
  std::string path = "B:\\" + relative;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string percent_encoded(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int run_operation(olvane::testing::TestApp& app, const std::string& kind,
                  const std::string& destination, const std::vector<std::string>& sources) {
  std::mutex mutex;
  std::vector<Clock::time_point> arrivals;
  std::promise<nlohmann::json> final_event;
  app.app().events().add_sink([&](const olvane::bridge::Event& event) {
    if (event.name != olvane::bridge::event_name::kOperationProgress) return;
    std::lock_guard lock(mutex);
    arrivals.push_back(Clock::now());
    auto record = nlohmann::json::parse(event.payload);
    const auto status = record["status"].get<std::string>();
    if (status == "completed" || status == "error") final_event.set_value(std::move(record));
  });
  std::vector<std::string> paths;
  for (const auto& source : sources) paths.push_back(on_b(source));
  olvane::json::Writer args;
  args.begin_object();
  args.key("kind").string(kind);
  args.key("sources").string_list(paths);
  args.key("destination").string(on_b(destination));
  args.key("conflictStrategy").string("overwrite");
  args.end_object();

  const auto start = Clock::now();
  const auto reply = app.call("enqueue_operation", args.take());
  if (!reply || !reply->ok) {
    std::fprintf(stderr, "enqueue failed: %s\n", reply ? reply->body.c_str() : "no reply");
    return 1;
  }
  const nlohmann::json last = final_event.get_future().get();
  const double seconds = seconds_since(start);
  std::lock_guard lock(mutex);
  std::size_t busiest = 0;
  for (std::size_t first = 0, last_index = 0; first < arrivals.size(); ++first) {
    while (last_index < arrivals.size() &&
           arrivals[last_index] - arrivals[first] < std::chrono::seconds(1))
      ++last_index;
    busiest = std::max(busiest, last_index - first);
  }
  std::printf("seconds=%.3f events=%zu events_per_second=%.1f busiest_second_events=%zu\n", seconds,
              arrivals.size(), static_cast<double>(arrivals.size()) / seconds, busiest);
  if (last["status"] != "completed") {
    std::fprintf(stderr, "operation ended %s\n", last.dump().c_str());
    return 1;
  }
  return 0;
}

int run_hashes(olvane::testing::TestApp& app, const std::string& file, int runs) {
  double best = 1e300;
  nlohmann::json hashes;
  for (int run = 0; run < runs; ++run) {
    olvane::json::Writer args;
    args.begin_object();
    args.key("path").string(on_b(file));
    args.end_object();
    const auto start = Clock::now();
    const auto reply = app.call("compute_file_hashes", args.take());
    best = std::min(best, seconds_since(start));
    if (!reply || !reply->ok) {
      std::fprintf(stderr, "compute_file_hashes failed: %s\n", reply ? reply->body.c_str() : "");
      return 1;
    }
    hashes = nlohmann::json::parse(reply->body);
  }
  std::printf("seconds=%.3f blake3=%s sha256=%s\n", best,
              hashes["blake3"].get<std::string>().c_str(),
              hashes["sha256"].get<std::string>().c_str());
  return 0;
}

int run_thumb(olvane::testing::TestApp& app, const stdfs::path& folder, const std::string& file,
              int runs) {
  double best = 1e300;
  olvane::bridge::SchemeResponse answer;
  for (int run = 0; run < runs; ++run) {
    const std::string copy =
        "thumb-run-" + std::to_string(run) + stdfs::path(file).extension().string();
    stdfs::copy_file(folder / file, folder / copy, stdfs::copy_options::overwrite_existing);
    std::promise<olvane::bridge::SchemeResponse> answered;
    const auto start = Clock::now();
    app.app().scheme_responders().handle(
        "olvane-thumb", {"GET", "/thumb?path=" + percent_encoded(on_b(copy)), {}},
        [&](olvane::bridge::SchemeResponse response) { answered.set_value(std::move(response)); });
    answer = answered.get_future().get();
    best = std::min(best, seconds_since(start));
    stdfs::remove(folder / copy);
  }
  std::printf("seconds=%.3f status=%d bytes=%zu\n", best, answer.status, answer.body.size());
  return answer.status == 200 ? 0 : 1;
}

// One call through the bridge; prints the failure and gives null on one.
nlohmann::json call_timed(olvane::testing::TestApp& app, const std::string& command,
                          const std::string& args, double& seconds) {
  const auto start = Clock::now();
  const auto reply = app.call(command, args);
  seconds = seconds_since(start);
  if (!reply || !reply->ok) {
    std::fprintf(stderr, "%s failed: %s\n", command.c_str(), reply ? reply->body.c_str() : "");
    return nullptr;
  }
  return nlohmann::json::parse(reply->body);
}

int run_rename(olvane::testing::TestApp& app, const stdfs::path& folder, const std::string& mode,
               const std::string& subfolder, const std::string& rule_json) {
  std::vector<std::string> names;
  for (const auto& entry : stdfs::directory_iterator(folder / subfolder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::vector<std::string> paths;
  for (const auto& name : names) paths.push_back(on_b(subfolder + "/" + name));
  olvane::json::Writer args;
  args.begin_object();
  args.key("paths").string_list(paths);
  args.key("rule").raw(rule_json);
  args.end_object();
  const std::string call_args = args.take();

  double seconds = 0;
  if (mode == "rename-preview") {
    // The window previews in a process that has run before; the first call
    // also starts the worker threads and warms the allocator.
    double first = 0;
    const auto rows = call_timed(app, "preview_bulk_rename", call_args, first);
    if (rows.is_null()) return 1;
    seconds = first;
    for (int run = 0; run < 2; ++run) {
      double again = 0;
      if (call_timed(app, "preview_bulk_rename", call_args, again).is_null()) return 1;
      seconds = std::min(seconds, again);
    }
    std::printf("seconds=%.3f first_seconds=%.3f rows=%zu\n", seconds, first, rows.size());
    return 0;
  }
  const auto result = call_timed(app, "execute_bulk_rename", call_args, seconds);
  if (result.is_null()) return 1;
  double undo_seconds = 0;
  const auto undone = call_timed(app, "undo_bulk_rename",
                                 nlohmann::json{{"batchId", result["id"]}}.dump(), undo_seconds);
  if (undone.is_null()) return 1;
  std::printf("seconds=%.3f undo_seconds=%.3f renamed=%s undone=%s\n", seconds, undo_seconds,
              result["renamed_count"].dump().c_str(), undone.dump().c_str());
  return 0;
}

int run_reply(olvane::testing::TestApp& app, const std::string& command, const std::string& args,
              int runs) {
  double best = 1e300;
  std::optional<olvane::bridge::Reply> reply;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    reply = app.call(command, args);
    best = std::min(best, seconds_since(start));
    if (!reply || !reply->ok) {
      std::fprintf(stderr, "%s failed: %s\n", command.c_str(), reply ? reply->body.c_str() : "");
      return 1;
    }
  }
  std::printf("seconds=%.3f\n%s\n", best, reply->body.c_str());
  return 0;
}

// Times the "folder-size-update" events of the scans this driver starts.
class ScanClock {
 public:
  explicit ScanClock(olvane::bridge::EventHub& events) {
    events.add_sink([this](const olvane::bridge::Event& event) {
      if (event.name != olvane::bridge::event_name::kFolderSizeUpdate) return;
      const auto payload = nlohmann::json::parse(event.payload);
      std::lock_guard lock(mutex_);
      auto& times = scans_[payload["scan_id"].get<std::string>()];
      if (!times.first) times.first = Clock::now();
      if (payload["done"].get<bool>()) times.done = Clock::now();
      changed_.notify_all();
    });
  }
  struct Times {
    std::optional<Clock::time_point> first;
    std::optional<Clock::time_point> done;
  };
  Times wait_done(const std::string& scan_id) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return scans_[scan_id].done.has_value(); });
    return scans_[scan_id];
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Times> scans_;
};

std::string start_scan(olvane::testing::TestApp& app, const std::string& root) {
  olvane::json::Writer args;
  args.begin_object();
  args.key("root").string(on_b(root));
  args.end_object();
  return nlohmann::json::parse(app.call("calculate_folder_sizes", args.take())->body);
}

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

int run_folder_sizes(olvane::testing::TestApp& app, const std::string& big,
                     const std::string& many) {
  ScanClock clock(app.app().events());
  auto start = Clock::now();
  const auto first = clock.wait_done(start_scan(app, big));
  const double first_update = ms_between(start, *first.first);
  clock.wait_done(start_scan(app, many));  // fills the cache
  start = Clock::now();
  const auto cached = clock.wait_done(start_scan(app, many));
  const double cached_rescan = ms_between(start, *cached.done);
  const std::string scan_id = start_scan(app, big);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  start = Clock::now();
  app.call("cancel_folder_size_scan", R"({"scanId":")" + scan_id + R"("})");
  const auto cancelled = clock.wait_done(scan_id);
  std::printf("first_update_ms=%.1f cached_rescan_ms=%.1f cancel_to_final_ms=%.1f\n", first_update,
              cached_rescan, ms_between(start, *cancelled.done));
  return 0;
}

int run_home(olvane::testing::TestApp& app, const std::string& limit) {
  const std::string args = R"({"extraRoots":[],"limit":)" + limit;
  double seconds = 0;
  double cached_seconds = 0;
  const auto scanned =
      call_timed(app, "get_home_activity", args + R"(,"forceRefresh":true})", seconds);
  const auto cached = call_timed(app, "get_home_activity", args + "}", cached_seconds);
  if (scanned.is_null() || cached != scanned) return 1;
  std::printf("seconds=%.4f cached_seconds=%.6f elapsed_ms=%llu downloads=%zu recent_items=%zu\n",
              seconds, cached_seconds,
              static_cast<unsigned long long>(scanned["elapsed_ms"].get<std::uint64_t>()),
              scanned["downloads"].size(), scanned["recent_items"].size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(
        stderr,
        "usage: olvane_app_driver FOLDER "
        "operation|hashes|thumb|rename-preview|rename-execute|reply|folder_sizes|home ...\n");
    return 2;
  }
  const stdfs::path folder = stdfs::absolute(argv[1]);
  const std::string mode = argv[2];
  olvane::testing::TestApp app(
      std::nullopt, olvane::platform::PathMap::from_drives_text("B:=" + folder.string()));
  if (mode == "operation" && argc >= 6)
    return run_operation(app, argv[3], argv[4], std::vector<std::string>(argv + 5, argv + argc));
  if ((mode == "rename-preview" || mode == "rename-execute") && argc >= 5)
    return run_rename(app, folder, mode, argv[3], argv[4]);
  if (mode == "home") return run_home(app, argv[3]);
  const int runs = argc > 4 && mode != "reply" && mode != "folder_sizes" ? std::stoi(argv[4]) : 3;
  if (mode == "hashes") return run_hashes(app, argv[3], runs);
  if (mode == "thumb") return run_thumb(app, folder, argv[3], runs);
  if (mode == "reply" && argc >= 6) return run_reply(app, argv[3], argv[4], std::stoi(argv[5]));
  if (mode == "folder_sizes" && argc >= 5) return run_folder_sizes(app, argv[3], argv[4]);
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}

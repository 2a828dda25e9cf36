/*
 * Builds a new search index away from the UI thread and publishes it. accept_index_build claims
 * the engine's indexing flag and marks the status. build_search_index then reduces the roots to
 * distinct folders, and reads the change journals when asked, available and openable. Otherwise
 * WalkBuild walks each root into one IndexBuilder and reports progress as it goes. publish swaps
 * the result in under the index lock, writes the cache file and announces the final status, while
 * release_build ends a stopped or failed build. Every path after acceptance clears the indexing
 * flag, which is what lets the next build be accepted.
 */
#include "search/index_build.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <mutex>
#include <unordered_set>

#include "platform/directory_reader.h"
#include "platform/file_copy.h"
#include "platform/memory_trim.h"
#include "platform/path_map.h"
#include "platform/text_case.h"
#include "platform/utf8.h"
#include "search/index_cache.h"

namespace olvane::search {
namespace {

// Initial folder capacities for IndexBuilder: the journal's is twice the walk's.
constexpr std::size_t kJournalFolders = 57'344;
constexpr std::size_t kWalkFolders = 28'672;
// Progress goes out only when the entry count reaches a multiple of 8,000 and at least 320 ms have
// passed since the last announcement. So if 16,000 entries arrive 200 ms after the announcement at
// 8,000, nothing is sent for them.
constexpr std::size_t kProgressStep = 8'000;
constexpr auto kProgressGap = std::chrono::milliseconds(320);
constexpr unsigned kWalkThreads = 2;

// Names are compared after ASCII lower-casing, so every item here must be written in lowercase.
constexpr std::array<std::string_view, 36> kExcludedFolders = {
    "obj",          "tmp",          "$recycle.bin", ".git",
    "dist",         "temp",         ".venv",        "cache",
    "build",        ".next",        ".nuxt",        "winsxs",
    ".cargo",       "target",       "appdata",      ".rustup",
    "windows",      ".gradle",      "recovery",     "msocache",
    "gpucache",     ".android",     "packages",     "perflogs",
    "npm-cache",    "code cache",   "programdata",  "__pycache__",
    "windowsapps",  ".pnpm-store",  "node_modules", "$windows.~bt",
    "$windows.~ws", "onedrivetemp", "msdownld.tmp", "system volume information",
};

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The folder text of the entries right below a root, in the form the root was
// passed: "C:/Users/ana/" -> "C:/Users/ana", "C:\" -> "C:\", "c:" -> "c:\".
std::string root_folder_text(const std::string& root) {
  std::string trimmed = root;
  while (!trimmed.empty() && is_separator(trimmed.back())) trimmed.pop_back();
  if (trimmed.size() == 2 && trimmed[1] == ':')
    return root.size() > 2 ? root.substr(0, 3) : trimmed + "\\";
  // A root made only of separators, such as "/", trims to nothing and is kept as given.
  return trimmed.empty() ? root : trimmed;
}

// Edits the shared status under its lock and returns a copy, so the caller can announce it after
// the lock is released.
IndexStatus set_status(const SearchEngine& engine, const std::function<void(IndexStatus&)>& edit) {
  std::unique_lock lock(engine.status->mutex);
  edit(engine.status->value);
  return engine.status->value;
}

void announce(const StatusSink& on_status, const IndexStatus& status) {
  if (!on_status) return;
  try {
    on_status(status);
  } catch (...) {
    // A status that cannot be sent is not the build's failure.
  }
}

// Collects the entries of all walked roots into one builder. The per-folder sink returns whether
// to go on, which is false once a stop is requested.
class WalkBuild {
 public:
  WalkBuild(const SearchEngine& engine, const StatusSink& on_status, std::stop_token stop)
      : engine_(engine), on_status_(on_status), stop_(std::move(stop)), builder_(kWalkFolders) {}

  void walk_root(const platform::PathMap& drives, const std::string& root) {
    // A root the drive map cannot translate is skipped without any report.
    const auto posix = drives.to_posix(root);
    if (!posix) return;
    const std::string root_text = root_folder_text(root);
    const platform::FolderSink sink = [&](platform::WalkFolder& folder) {
      const std::string parent = walked_folder_text(root_text, folder.relative);
      for (const platform::WalkEntry& entry : folder.entries)
        push(parent, folder.name(entry), entry);
      return !stop_.stop_requested();
    };
    (void)platform::walk_tree(*posix, {kWalkThreads, true}, retain_indexable_dirs, sink);
  }

  IndexBuilder& builder() { return builder_; }

 private:
  void push(const std::string& parent, std::string_view raw_name,
            const platform::WalkEntry& entry) {
    // Folders and entries without metadata get size 0, and negative modification times are stored
    // as 0.
    const std::uint64_t size = entry.has_metadata && !entry.is_dir ? entry.size : 0;
    const std::int64_t modified_ms =
        entry.has_metadata ? std::max<std::int64_t>(entry.modified_ms, 0) : 0;
    // Most names need no conversion: no backslash, valid UTF-8 and none of the
    // private-use characters that stand in for bytes (all begin with 0xEF).
    if (raw_name.find_first_of("\\\xEF") == std::string_view::npos &&
        platform::is_valid_utf8(raw_name))
      builder_.push_entry(raw_name, parent, entry.is_dir, size, modified_ms);
    else
      builder_.push_entry(platform::windows_name(raw_name), parent, entry.is_dir, size,
                          modified_ms);
    const std::size_t count = builder_.entry_count();
    if (count == 0 || count % kProgressStep != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_progress_ < kProgressGap) return;
    last_progress_ = now;
    // The status lock is already released when the sink runs, so a slow sink does not hold it.
    const IndexStatus copy =
        set_status(engine_, [count](IndexStatus& status) { status.indexed_count = count; });
    announce(on_status_, copy);
  }

  const SearchEngine& engine_;
  const StatusSink& on_status_;
  std::stop_token stop_;
  IndexBuilder builder_;
  // Starts at construction, so the first progress announcement also waits 320 ms from the start of
  // the build.
  std::chrono::steady_clock::time_point last_progress_ = std::chrono::steady_clock::now();
};

// A walk's tables are trimmed to their lengths before publication, while the
// cache file is written from them; a journal build's are published as built.
void publish(const SearchEngine& engine, const BuildRequest& request, const BuildSetup& setup,
             SearchIndex built, const char* engine_name, bool trim) {
  // Counted before the swap below leaves `built` holding the previous index.
  const std::uint64_t count = built.entries.size();
  const IndexStatus final_status = set_status(engine, [&](IndexStatus& status) {
    status.indexing = false;
    status.indexed_count = count;
    status.engine = engine_name;
    status.last_indexed_ms = static_cast<std::int64_t>(unix_now_ms());
    status.mft_available = request.mft_available;
    status.from_cache = false;
  });
  // A cache write happens only when a path was given, and its failure is ignored: the index is
  // published regardless.
  const auto write_cache = [&] {
    if (setup.cache_path) (void)write_index_cache(*setup.cache_path, built, final_status);
  };
  if (trim)
    trim_tables_beside(built, write_cache);
  else
    write_cache();
  {
    // Swapping rather than assigning moves the previous index out, so clear() frees it after the
    // lock is released instead of while readers wait.
    std::unique_lock lock(engine.index->mutex);
    std::swap(engine.index->value, built);
  }
  built.clear();
  // The indexing flag is cleared only after the index and status are in place, so the next build
  // cannot be accepted before this one is visible.
  engine.last_used_ms->store(unix_now_ms());
  platform::trim_process_memory();
  engine.indexing->store(false);
  announce(setup.on_status, final_status);
}

// The roots in their order, each folder once, under its first spelling:
// "C:\data", "c:/data/", "C:\x\..\data" and a link to it are one root.
std::vector<std::string> distinct_roots(const platform::PathMap& drives,
                                        const std::vector<std::string>& roots) {
  std::vector<std::string> kept;
  std::unordered_set<std::string> seen;
  for (const std::string& root : roots) {
    const auto posix = drives.to_posix(root);
    // Mappable roots compare by canonical path, or by the mapped path when canonicalisation fails.
    // Roots that cannot be mapped compare as written, while `kept` holds the original spelling.
    std::string folder = posix ? platform::canonical_path(*posix).value_or(*posix) : root;
    if (seen.insert(std::move(folder)).second) kept.push_back(root);
  }
  return kept;
}

// Ends a build that publishes nothing: the slot is given back.
void release_build(const SearchEngine& engine, const StatusSink& on_status) {
  const IndexStatus status = set_status(engine, [](IndexStatus& s) { s.indexing = false; });
  engine.indexing->store(false);
  announce(on_status, status);
}

void run_build(const SearchEngine& engine, const BuildRequest& request, const BuildSetup& setup) {
  // A static empty map, so the reference stays valid when no map is supplied.
  static const platform::PathMap kNoDrives;
  const platform::PathMap& drives = setup.drives ? *setup.drives : kNoDrives;
  const std::vector<std::string> roots = distinct_roots(drives, request.roots);
  // If the journal read fails, whatever it gathered is dropped and the walk runs from scratch.
  if (request.prefer_mft && request.mft_available && setup.open_volume) {
    IndexBuilder builder(kJournalFolders);
    if (read_journal_roots(roots, setup.open_volume, builder))
      return publish(engine, request, setup, builder.take(), kEngineNtfsMft, false);
    builder.clear();
  }
  WalkBuild walk(engine, setup.on_status, setup.stop);
  for (const std::string& root : roots) {
    // Checked between roots as well as inside the walk's sink, so a stop skips the remaining
    // roots.
    if (setup.stop.stop_requested()) return release_build(engine, setup.on_status);
    walk.walk_root(drives, root);
  }
  // A stop during the last root still leaves a partial builder; it is dropped here instead of
  // being published.
  if (setup.stop.stop_requested()) return release_build(engine, setup.on_status);
  publish(engine, request, setup, walk.builder().take(), kEngineMemoryIndex, true);
}

}  // namespace

bool is_indexable_dir_name(std::string_view name) {
  const std::string lower = platform::ascii_lower(name);
  return std::find(kExcludedFolders.begin(), kExcludedFolders.end(), lower) ==
         kExcludedFolders.end();
}

void retain_indexable_dirs(platform::WalkFolder& folder) {
  // Only folder entries are dropped: a file named like an excluded folder stays in the index.
  std::erase_if(folder.entries, [&folder](const platform::WalkEntry& entry) {
    return entry.is_dir && !is_indexable_dir_name(folder.name(entry));
  });
}

bool accept_index_build(const SearchEngine& engine, const BuildRequest& request,
                        const StatusSink& on_status) {
  // The atomic exchange makes the claim exclusive: of two concurrent callers, only the one that
  // sees false goes on.
  if (engine.indexing->exchange(true)) return false;
  // Holding the lock while announcing keeps any other status edit from landing between this change
  // and its announcement.
  std::unique_lock lock(engine.status->mutex);
  IndexStatus& status = engine.status->value;
  status.indexing = true;
  status.roots = request.roots;
  status.mft_available = request.mft_available;
  announce(on_status, status);
  return true;
}

void build_search_index(const SearchEngine& engine, const BuildRequest& request,
                        const BuildSetup& setup) {
  try {
    run_build(engine, request, setup);
    return;
  } catch (const std::exception& error) {
    // Only the message reaches stderr; the status announced afterwards carries no error.
    std::fprintf(stderr, "olvane: index build failed: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "olvane: index build failed\n");
  }
  // The flag must never stay set, or no build could start again.
  release_build(engine, setup.on_status);
}

}  // namespace olvane::search

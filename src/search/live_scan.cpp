/*
 * Answers a query by walking the disk under a folder when the index cannot, scoring each entry the
 * way the index does. live_scan_search maps the Windows start folder to a POSIX path and hands
 * walk_tree two callbacks. The filter drops excluded subfolders before they are entered. The sink
 * counts, matches, scores, stats and collects each entry, and returns false to stop the walk once
 * the entry cap, the time budget or the candidate cap is reached. The collected hits are then
 * sorted best first and cut to the limit, while total keeps the number collected.
 */
#include "search/live_scan.h"

#include <algorithm>
#include <chrono>

#include "platform/directory_reader.h"
#include "platform/file_stat.h"
#include "platform/path_map.h"
#include "platform/text_case.h"
#include "platform/tree_walker.h"
#include "search/query_matcher.h"
#include "search/search_index.h"
#include "search_records/match_fold.h"

namespace olvane::search {
namespace {

constexpr unsigned kScanThreads = 4;

bool is_scan_dir_allowed(const platform::WalkFolder& folder, const platform::WalkEntry& child) {
  // Only folders can be excluded, and names are compared after ASCII lower-casing.
  if (!child.is_dir) return true;
  const std::string name = platform::ascii_lower(folder.name(child));
  return name != ".git" && name != "winsxs" && name != "$recycle.bin" &&
         name != "system volume information";
}

std::string posix_child(const std::string& start, const std::string& relative,
                        std::string_view name) {
  // "/mnt/c", "Users/x" and "a.txt" give "/mnt/c/Users/x/a.txt"; with an empty relative part they
  // give "/mnt/c/a.txt".
  std::string path = start;
  if (path.empty() || path.back() != '/') path.push_back('/');
  if (!relative.empty()) path.append(relative).push_back('/');
  return path.append(name);
}

std::int32_t backslashes(std::string_view path) {
  // "C:\Users\a.txt" has 2, the same penalty the index gives an entry in folder "C:\Users": its 1
  // backslash plus 1.
  return static_cast<std::int32_t>(std::count(path.begin(), path.end(), '\\'));
}

}  // namespace

void sort_hits(std::vector<SearchHit>& hits) {
  std::sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) {
    if (a.score != b.score) return a.score > b.score;
    return name_less_ci(a.name, b.name);
  });
}

LiveScanResult live_scan_search(const std::string& start_folder, const platform::PathMap& drives,
                                const SearchQuery& query, const QueryMatcher& matcher,
                                const std::optional<std::string>& extension, std::size_t limit,
                                const LiveScanLimits& limits) {
  LiveScanResult result;
  const auto start_posix = drives.to_posix(start_folder);
  // A start folder with no POSIX mapping yields an empty result.
  if (!start_posix) return result;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.budget_ms);
  // With limit 50, the walk stops after 200 candidates.
  const std::size_t max_hits = 4 * limit;
  std::size_t examined = 0;
  std::string folded_name;
  std::string folded_path;

  const platform::ChildFilter filter = [](platform::WalkFolder& folder) {
    std::erase_if(folder.entries, [&folder](const platform::WalkEntry& child) {
      return !is_scan_dir_allowed(folder, child);
    });
  };
  const platform::FolderSink sink = [&](platform::WalkFolder& folder) {
    const std::string parent = walked_folder_text(start_folder, folder.relative);
    for (const platform::WalkEntry& entry : folder.entries) {
      const std::string_view raw_name = folder.name(entry);
      // Tested before counting, so exactly max_entries entries are examined.
      if (examined == limits.max_entries) return false;
      ++examined;
      // The clock is read only every clock_every entries; with 1,024, the deadline is tested at
      // entries 1024, 2048 and so on.
      if (examined % limits.clock_every == 0 && std::chrono::steady_clock::now() >= deadline)
        return false;
      const bool is_dir = entry.is_dir;
      if (query.only_dirs && !is_dir) continue;
      const std::string name = platform::windows_name(raw_name);
      if (extension && !extension_matches(name, is_dir, *extension)) continue;
      const std::string path = join_folder_name(parent, name);
      std::int32_t score;
      // A pattern is tried on the name first, then on the full path, and the two give different
      // base scores.
      if (matcher.has_pattern()) {
        if (matcher.pattern_matches(name))
          score = kPatternInName;
        else if (matcher.pattern_matches(path))
          score = kPatternInPath;
        else
          continue;
      } else {
        // Folding into reused buffers saves an allocation for each entry.
        fold_for_match_into(name, folded_name);
        fold_for_match_into(path, folded_path);
        const auto words = matcher.word_score(folded_name, folded_path);
        if (!words) continue;
        score = *words;
      }
      score += (is_dir ? kFolderBonus : 0) - std::min(backslashes(path), kMaxDepthPenalty);
      std::uint64_t size = 0;
      std::int64_t modified_ms = 0;
      // Links are not followed. A failed stat leaves size and time at 0, so a size minimum drops
      // that entry.
      const auto stat = platform::stat_path(posix_child(*start_posix, folder.relative, raw_name),
                                            platform::FollowLinks::kNo);
      if (stat) {
        size = is_dir ? 0 : stat->size;
        // Times before the epoch are clamped to 0.
        modified_ms = std::max<std::int64_t>(stat->modified_ms, 0);
      }
      if (query.min_size && size < *query.min_size) continue;
      if (query.max_size && size > *query.max_size) continue;
      SearchHit hit;
      hit.extension = fs::lowercase_extension(name, is_dir);
      hit.category = fs::category_from_extension(hit.extension, is_dir);
      hit.name = platform::display_name(raw_name);
      hit.path = path;
      hit.parent = parent;
      hit.is_dir = is_dir;
      hit.size = size;
      hit.modified_ms = modified_ms;
      hit.score = score;
      result.hits.push_back(std::move(hit));
      if (result.hits.size() == max_hits) return false;
    }
    return true;
  };
  (void)platform::walk_tree(*start_posix, {kScanThreads, false}, filter, sink);
  // Total is taken before the cut to the limit.
  result.total = result.hits.size();
  sort_hits(result.hits);
  if (result.hits.size() > limit) result.hits.resize(limit);
  return result;
}

}  // namespace olvane::search

// SearchEngine::search: the lazy cache load, the parallel scope and scoring
// passes over the index, the selection of the best hits and the live-scan
// rules.
#include <tbb/parallel_for.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <shared_mutex>

#include "fs/dir_listing.h"
#include "platform/elevation.h"
#include "platform/known_folders.h"
#include "platform/path_map.h"
#include "platform/text_case.h"
#include "platform/usn_journal.h"
#include "search/index_cache.h"
#include "search/live_scan.h"
#include "search/query_matcher.h"
#include "search/search_engine.h"
#include "search_records/match_fold.h"

namespace olvane::search {
namespace {

// Requested limits are clamped into 1 to 1000.
constexpr std::uint64_t kMaxLimit = 1'000;
// Entries per parallel task; the merge then sees at most chunks × limit candidates.
constexpr std::size_t kChunk = 16'384;

struct Candidate {
  std::int32_t score = 0;
  std::size_t entry = 0;
  // A view into the index, valid only while the index's shared lock is held.
  std::string_view name;
};

// Best score first; equal scores by name ignoring case, then in index order,
// so that equal names come out the same way every time.
bool better(const Candidate& a, const Candidate& b) {
  if (a.score != b.score) return a.score > b.score;
  const int names = compare_names_ci(a.name, b.name);
  return names != 0 ? names < 0 : a.entry < b.entry;
}

// The best `limit` candidates offered to it, kept as a heap whose top is the
// worst of them.
class BestCandidates {
 public:
  explicit BestCandidates(std::size_t limit) : limit_(limit) {}

  // Whether a candidate with this score could still enter; the name is only
  // looked up for those.
  [[nodiscard]] bool may_enter(std::int32_t score) const {
    // The heap top is the worst kept candidate. Ties pass so that better can decide by name and
    // index: with scores 90, 80, 70 kept, 70 may enter and 69 may not. The limit is at least 1, so
    // front() exists once the heap is full.
    return kept_.size() < limit_ || score >= kept_.front().score;
  }

  void offer(const Candidate& candidate) {
    if (kept_.size() < limit_) {
      kept_.push_back(candidate);
      std::push_heap(kept_.begin(), kept_.end(), better);
    } else if (better(candidate, kept_.front())) {
      // pop_heap moves the worst candidate to the back, where the newcomer overwrites it.
      std::pop_heap(kept_.begin(), kept_.end(), better);
      kept_.back() = candidate;
      std::push_heap(kept_.begin(), kept_.end(), better);
    }
  }

  [[nodiscard]] std::vector<Candidate>& kept() { return kept_; }

 private:
  std::size_t limit_;
  std::vector<Candidate> kept_;
};

struct Scope {
  std::string key;     // folded root without trailing backslashes
  std::string prefix;  // key + "\", or empty for an empty key
};

std::string_view without_trailing_backslashes(std::string_view text) {
  while (!text.empty() && text.back() == '\\') text.remove_suffix(1);
  return text;
}

// Per folder: in scope or not, its depth penalty and, for word queries,
// which words its folded path holds.
struct FolderFacts {
  std::vector<std::uint8_t> in_scope;
  std::vector<std::int32_t> penalty;
  std::vector<std::uint64_t> words;  // empty unless the matcher's words fit a mask
  bool any_in_scope = false;
};

bool uses_word_masks(const QueryMatcher& matcher) {
  // Masks are used only when there are words and few enough to give each one a bit of the 64-bit
  // mask.
  return !matcher.has_pattern() && !matcher.words().empty() &&
         matcher.words().size() <= QueryMatcher::kMaxMaskedWords;
}

FolderFacts folder_facts(const SearchIndex& index, const std::optional<Scope>& scope,
                         const QueryMatcher& matcher) {
  FolderFacts facts;
  const std::size_t count = index.dirs.size();
  // Masks also need dirs_lower to line up with dirs entry for entry.
  const bool masks = uses_word_masks(matcher) && index.dirs_lower.size() == count;
  facts.in_scope.assign(count, scope ? 0 : 1);
  facts.penalty.assign(count, 0);
  if (masks) facts.words.assign(count, 0);
  std::atomic<bool> any{false};
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, 1024),
                    [&](const tbb::blocked_range<std::size_t>& range) {
                      for (std::size_t i = range.begin(); i != range.end(); ++i) {
                        const std::string& dir = index.dirs[i];
                        const auto slashes = std::count(dir.begin(), dir.end(), '\\');
                        // Depth is the backslash count plus one, capped: "C:\Users" costs 2.
                        facts.penalty[i] = std::min<std::int32_t>(
                            static_cast<std::int32_t>(slashes) + 1, kMaxDepthPenalty);
                        if (masks) facts.words[i] = matcher.folder_words(index.dirs_lower[i]);
                        if (!scope) continue;
                        const std::string& lower = index.dirs_lower[i];
                        const bool inside = scope->key.empty() ||
                                            without_trailing_backslashes(lower) == scope->key ||
                                            std::string_view(lower).starts_with(scope->prefix);
                        if (inside) {
                          facts.in_scope[i] = 1;
                          // A relaxed store is enough because the flag is read only after
                          // parallel_for returns.
                          any.store(true, std::memory_order_relaxed);
                        }
                      }
                    });
  facts.any_in_scope = any.load();
  return facts;
}

struct Filters {
  bool only_dirs = false;
  std::optional<std::uint64_t> min_size;
  std::optional<std::uint64_t> max_size;
  std::optional<std::string> extension;
};

struct Scored {
  std::vector<Candidate> best;  // the `limit` best, best first
  std::size_t total = 0;        // every entry that matched
};

// Scores every entry in parallel chunks; each chunk keeps only its own best
// `limit`, and those are merged at the end.
Scored score_index_entries(const SearchIndex& index, const FolderFacts& facts, bool scoped,
                           const Filters& filters, const QueryMatcher& matcher, std::size_t limit) {
  const std::size_t count = index.entries.size();
  const std::size_t chunks = (count + kChunk - 1) / kChunk;
  // Each chunk has its own heap and count, so tasks share no mutable state.
  std::vector<BestCandidates> found(chunks, BestCandidates(limit));
  std::vector<std::size_t> matched(chunks, 0);
  tbb::parallel_for(std::size_t{0}, chunks, [&](std::size_t chunk) {
    std::string folded;
    std::string path;
    BestCandidates& best = found[chunk];
    std::size_t hits = 0;
    const std::size_t end = std::min(count, (chunk + 1) * kChunk);
    for (std::size_t i = chunk * kChunk; i < end; ++i) {
      const IndexEntry& entry = index.entries[i];
      if (filters.only_dirs && !entry.is_dir) continue;
      // An entry whose folder index is out of range is left out of scoped searches and otherwise
      // costs a penalty of 1.
      const bool folder_known = entry.dir_index < index.dirs.size();
      if (scoped && (!folder_known || facts.in_scope[entry.dir_index] == 0)) continue;
      if (filters.min_size && entry.size < *filters.min_size) continue;
      if (filters.max_size && entry.size > *filters.max_size) continue;
      const std::string_view name = index_entry_name(index, entry);
      if (filters.extension && !extension_matches(name, entry.is_dir, *filters.extension)) continue;
      std::int32_t score;
      if (matcher.has_pattern()) {
        if (matcher.pattern_matches(name)) {
          score = kPatternInName;
        } else {
          // The full path is built only when the name alone fails the pattern.
          join_folder_name_into(index_entry_folder(index, entry), name, path);
          if (!matcher.pattern_matches(path)) continue;
          score = kPatternInPath;
        }
      } else if (matcher.words().empty()) {
        // With no words, the matcher's score for empty input is given to every entry that passed
        // the filters.
        score = *matcher.word_score({}, {});
      } else {
        std::string_view folded_name;
        // A stored folded name saves folding on each query; otherwise the name is folded into the
        // chunk's buffer.
        if (const auto stored = stored_folded_name(index, entry)) {
          folded_name = *stored;
        } else {
          fold_for_match_into(name, folded);
          folded_name = folded;
        }
        std::optional<std::int32_t> words;
        if (!facts.words.empty()) {
          words = matcher.word_score(folded_name, folder_known ? facts.words[entry.dir_index] : 0);
        } else {
          const std::string_view folder_lower =
              folder_known && entry.dir_index < index.dirs_lower.size()
                  ? std::string_view(index.dirs_lower[entry.dir_index])
                  : std::string_view();
          words = matcher.word_score(folded_name, folder_lower);
        }
        if (!words) continue;
        score = *words;
      }
      score +=
          (entry.is_dir ? kFolderBonus : 0) - (folder_known ? facts.penalty[entry.dir_index] : 1);
      // Counted before may_enter, so total covers every match, not only the kept ones.
      ++hits;
      if (best.may_enter(score)) best.offer({score, i, name});
    }
    matched[chunk] = hits;
  });
  Scored scored;
  for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
    scored.total += matched[chunk];
    const auto& kept = found[chunk].kept();
    scored.best.insert(scored.best.end(), kept.begin(), kept.end());
  }
  // With 3 chunks and limit 100, up to 300 candidates are narrowed to the best 100 and only those
  // are sorted.
  if (scored.best.size() > limit) {
    std::nth_element(scored.best.begin(), scored.best.begin() + static_cast<std::ptrdiff_t>(limit),
                     scored.best.end(), better);
    scored.best.resize(limit);
  }
  std::sort(scored.best.begin(), scored.best.end(), better);
  return scored;
}

SearchHit make_hit(const SearchIndex& index, const Candidate& candidate) {
  const IndexEntry& entry = index.entries[candidate.entry];
  SearchHit hit;
  // The index holds names as path components; the hit shows the name.
  hit.name = platform::display_name(platform::posix_name(index_entry_name(index, entry)));
  hit.path = index_entry_path(index, entry);
  hit.parent = std::string(index_entry_folder(index, entry));
  hit.is_dir = entry.is_dir;
  hit.size = entry.size;
  hit.modified_ms = entry.modified_ms;
  // The extension comes from the displayed name, not from the stored component.
  hit.extension = fs::lowercase_extension(hit.name, entry.is_dir);
  hit.category = fs::category_from_extension(hit.extension, entry.is_dir);
  hit.score = candidate.score;
  return hit;
}

void lazy_load(const SearchEngine& engine) {
  {
    std::shared_lock lock(engine.index->mutex);
    // Loading happens only when the index is empty but the status, filled from the cache header,
    // counts entries. Both locks are released before the load.
    if (!engine.index->value.empty()) return;
  }
  {
    std::shared_lock lock(engine.status->mutex);
    if (engine.status->value.indexed_count == 0) return;
  }
  if (const auto path = index_cache_path()) (void)load_full_index_cache(*path, engine);
}

std::uint64_t micros_since(std::chrono::steady_clock::time_point start) {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
}

}  // namespace

bool change_journal_available() {
  return platform::is_elevated() && platform::usn_journal_supported();
}

SearchEngine::SearchEngine() { status->value.mft_available = change_journal_available(); }

IndexStatus SearchEngine::current_status() const {
  std::shared_lock lock(status->mutex);
  return status->value;
}

Result<SearchResult> SearchEngine::search(const SearchQuery& query,
                                          const platform::PathMap& drives) const {
  const auto started = std::chrono::steady_clock::now();
  const std::string_view text = platform::trim_unicode_whitespace(query.query);
  // 0 becomes 1 and 5000 becomes 1000.
  const std::size_t limit = std::clamp<std::uint64_t>(query.limit, 1, kMaxLimit);

  lazy_load(*this);
  // Stamped before the query is checked, so even a rejected query keeps the maintenance task from
  // dropping the index just loaded.
  last_used_ms->store(unix_now_ms());

  auto matcher = QueryMatcher::create(text, query.use_regex);
  if (!matcher) return tl::unexpected(matcher.error());

  std::optional<std::string> root;
  std::optional<Scope> scope;
  // A root of only whitespace means no scope.
  if (query.root && !platform::trim_unicode_whitespace(*query.root).empty()) {
    root = fs::normalize_path(*query.root);
    Scope s;
    s.key = std::string(without_trailing_backslashes(fold_for_match(*root)));
    if (!s.key.empty()) s.prefix = s.key + "\\";
    scope = std::move(s);
  }
  Filters filters{query.only_dirs, query.min_size, query.max_size,
                  extension_filter(query.extension)};

  SearchResult result;
  std::size_t entry_count;
  bool any_in_scope;
  {
    // Every view into the index, including the copies that make_hit makes, is used under this
    // shared lock.
    std::shared_lock lock(index->mutex);
    const SearchIndex& current = index->value;
    entry_count = current.entries.size();
    const FolderFacts facts = folder_facts(current, scope, *matcher);
    any_in_scope = facts.any_in_scope;
    const Scored scored =
        score_index_entries(current, facts, scope.has_value(), filters, *matcher, limit);
    result.total_matches = scored.total;
    result.items.reserve(scored.best.size());
    for (const Candidate& candidate : scored.best)
      result.items.push_back(make_hit(current, candidate));
  }

  const auto scanned = [&](const std::string& start, std::uint64_t indexed) {
    LiveScanResult scan =
        live_scan_search(start, drives, query, *matcher, filters.extension, limit);
    SearchResult live;
    live.items = std::move(scan.hits);
    live.total_matches = scan.total;
    live.indexed_count = indexed;
    live.engine = kEngineLiveScan;
    return live;
  };
  // An unscoped query over an empty index scans the user profile instead and returns even an empty
  // scan. With no profile folder, the empty index result stands.
  if (!scope && !text.empty() && entry_count == 0) {
    const auto profile = platform::known_folder_path(platform::KnownFolder::kProfile);
    const auto start = profile ? drives.to_windows(*profile) : std::nullopt;
    if (start) {
      SearchResult live = scanned(*start, 0);
      live.elapsed_us = micros_since(started);
      return live;
    }
  } else if (scope &&
             (!any_in_scope || (result.items.empty() && (!text.empty() || filters.extension)))) {
    SearchResult live = scanned(*root, entry_count);
    if (!live.items.empty()) {
      live.elapsed_us = micros_since(started);
      return live;
    }
  }
  result.indexed_count = entry_count;
  // The engine name comes from the status, read under its own lock after the index lock is
  // released.
  result.engine = current_status().engine;
  result.elapsed_us = micros_since(started);
  return result;
}

}  // namespace olvane::search

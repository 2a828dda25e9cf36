/*
 * Finds groups of files with the same contents under a root. A tree walk, bounded by a deadline
 * and by `kMaxRegularFiles`, collects regular files of at least the minimum size. Only files
 * sharing a size with another file are sample-hashed, and only files sharing both size and sample
 * are hashed in full. Files with equal full digests form a group, listed newest first, whose
 * wasted bytes are size × (copies − 1). Groups are sorted by waste and summed before the list is
 * cut to `kGroupsKept`. The walk and all hashing run inside one background thread.
 */
#include "duplicates/duplicate_finder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <map>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

#include "duplicates/content_hash.h"
#include "platform/background_thread.h"
#include "platform/directory_reader.h"
#include "platform/file_stat.h"
#include "platform/text_case.h"
#include "platform/tree_walker.h"
#include "platform/usable_cores.h"

namespace olvane::duplicates {
namespace {

using Clock = std::chrono::steady_clock;

// The walk reads the clock only on every 1024th file, besides once per folder.
constexpr std::uint64_t kClockEveryFiles = 1024;
// Fewer files than this to a thread do not pay for starting it.
constexpr std::size_t kFilesPerHashThread = 16;

// Folder names never entered below the root (compared in ASCII lower-case).
bool is_skipped_folder(std::string_view name) {
  // Only folders below the root are filtered, so a root that itself has one of these names is
  // still searched.
  static constexpr std::array<std::string_view, 7> kNames = {".git",
                                                             "target",
                                                             "winsxs",
                                                             "windows",
                                                             "node_modules",
                                                             "$recycle.bin",
                                                             "system volume information"};
  return platform::is_one_of_ascii_lower(name, kNames);
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t sum = a + b;
  // Unsigned addition wraps, so a sum smaller than `a` means overflow; the result then sticks at
  // UINT64_MAX.
  return sum < a ? UINT64_MAX : sum;
}

std::uint64_t saturating_multiply(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

std::string join(std::string_view base, std::string_view name) {
  std::string joined(base);
  // Adds a backslash unless the base is empty or already ends in a separator: "C:\" plus "x" gives
  // "C:\x".
  if (!joined.empty() && joined.back() != '\\' && joined.back() != '/') joined.push_back('\\');
  return joined.append(name);
}

// A folder the walk met, in both forms.
struct WalkedFolder {
  std::string path;   // Windows form, from the root as passed
  std::string posix;  // for opening its files
};

// A regular file at least the minimum size, until it turns out to matter.
struct Candidate {
  // Index into `Search::folders_`; the folder path is stored once and shared by all its files.
  std::uint32_t folder = 0;
  std::string raw_name;
  std::uint64_t size = 0;
  std::int64_t modified_ms = 0;
};

class Search {
 public:
  Search(std::string_view root, std::string posix_root, std::uint64_t min_size,
         std::uint64_t max_depth, Clock::time_point deadline)
      : root_(root),
        posix_root_(std::move(posix_root)),
        min_size_(min_size),
        max_depth_(max_depth),
        deadline_(deadline) {}

  void walk() {
    platform::WalkOptions options;
    // A search that never enters subfolders is walked on one thread.
    options.threads = max_depth_ == 1 ? 1 : kWalkThreads;
    bool is_start_entry = true;  // the first call holds the root's own entry
    const platform::ChildFilter filter = [&](platform::WalkFolder& folder) {
      // The first call holds the root's own entry and is left untouched.
      if (std::exchange(is_start_entry, false)) return;
      // A `max_depth` of 0 means no limit; with 2, a folder of depth 0 keeps its subfolders and a
      // folder of depth 1 drops them.
      const bool enter_folders = max_depth_ == 0 || folder.depth + 1 < max_depth_;
      std::erase_if(folder.entries, [&](const platform::WalkEntry& entry) {
        return entry.is_dir && (!enter_folders || is_skipped_folder(folder.name(entry)));
      });
    };
    (void)platform::walk_tree(posix_root_, options, filter,
                              [&](platform::WalkFolder& folder) { return take(folder); });
  }

  std::uint64_t scanned_files() const { return scanned_; }
  const std::vector<Candidate>& candidates() const { return candidates_; }
  const std::vector<WalkedFolder>& folders() const { return folders_; }

 private:
  // Records one folder's regular files; false stops the walk.
  bool take(const platform::WalkFolder& folder) {
    // The clock is also read once per folder, so a tree of folders without
    // files cannot run past the deadline.
    if (Clock::now() >= deadline_) return false;
    std::optional<std::uint32_t> folder_index;
    for (const platform::WalkEntry& entry : folder.entries) {
      if (!entry.is_regular || entry.is_dir || entry.is_symlink) continue;
      // Every regular file counts toward `scanned_`, including those too small to become
      // candidates.
      ++scanned_;
      // Reaching the file cap stops the whole walk, not just this folder.
      if (scanned_ >= kMaxRegularFiles) return false;
      if (scanned_ % kClockEveryFiles == 0 && Clock::now() >= deadline_) return false;
      // Files without metadata have no usable size, so they are counted as scanned but never
      // compared.
      if (!entry.has_metadata || entry.size < min_size_) continue;
      // A folder is recorded only when it yields a candidate, so `folders_` holds no folders
      // without one.
      if (!folder_index) folder_index = add_folder(folder.relative);
      candidates_.push_back({*folder_index, std::string(folder.name(entry)), entry.size,
                             std::max<std::int64_t>(entry.modified_ms, 0)});
    }
    return true;
  }

  // Example: root "C:\Data" and relative "a/b" give path "C:\Data\a\b" and the POSIX root with
  // "/a/b" appended.
  std::uint32_t add_folder(const std::string& relative) {
    WalkedFolder walked{root_, posix_root_};
    std::size_t start = 0;
    while (start < relative.size()) {
      std::size_t slash = relative.find('/', start);
      if (slash == std::string::npos) slash = relative.size();
      walked.path =
          join(walked.path, platform::windows_name(relative.substr(start, slash - start)));
      start = slash + 1;
    }
    // An empty relative path is the root itself, so both forms stay as passed.
    if (!relative.empty()) {
      if (walked.posix.back() != '/') walked.posix.push_back('/');
      walked.posix.append(relative);
    }
    folders_.push_back(std::move(walked));
    return static_cast<std::uint32_t>(folders_.size() - 1);
  }

  std::string root_;
  std::string posix_root_;
  std::uint64_t min_size_;
  std::uint64_t max_depth_;
  Clock::time_point deadline_;
  std::uint64_t scanned_ = 0;
  std::vector<Candidate> candidates_;
  std::vector<WalkedFolder> folders_;
};

std::string posix_of(const Search& search, const Candidate& file) {
  std::string posix = search.folders()[file.folder].posix;
  if (posix.back() != '/') posix.push_back('/');
  return posix.append(file.raw_name);
}

// The candidates that share their size with another one.
std::vector<std::uint32_t> same_size(const std::vector<Candidate>& candidates) {
  // Counts first, then keeps indices, so a size is kept only when two or more candidates have it.
  std::unordered_map<std::uint64_t, std::uint32_t> counts;
  counts.reserve(candidates.size());
  for (const Candidate& file : candidates) ++counts[file.size];
  std::vector<std::uint32_t> kept;
  for (std::uint32_t i = 0; i < candidates.size(); ++i)
    if (counts[candidates[i].size] > 1) kept.push_back(i);
  return kept;
}

// Hashes every file of `files` in parallel; files whose hash fails drop out.
// The threads are the search's own, started from its background thread so
// that they share its lowered priority (a shared pool's workers would not).
template <class HashFn>
std::vector<std::pair<std::uint32_t, Digest>> hash_all(const std::vector<std::uint32_t>& files,
                                                       HashFn hash) {
  std::vector<std::optional<Digest>> digests(files.size());
  std::atomic<std::size_t> next{0};
  // Each index is claimed exactly once through the atomic counter, so threads never hash the same
  // file twice.
  const auto hash_next = [&] {
    for (std::size_t i = next++; i < files.size(); i = next++) digests[i] = hash(files[i]);
  };
  // Example: 100 files on 8 usable cores give min(8, 6) = 6 hashers, that is 5 new threads plus
  // the calling thread; under 32 files only the caller hashes.
  const std::size_t helpers =
      std::min<std::size_t>(platform::usable_cores(), files.size() / kFilesPerHashThread);
  std::vector<std::jthread> threads;
  for (std::size_t i = 1; i < helpers; ++i) threads.emplace_back(hash_next);
  hash_next();
  // Clearing the jthreads joins them, so every digest is written before it is read below.
  threads.clear();
  std::vector<std::pair<std::uint32_t, Digest>> hashed;
  hashed.reserve(files.size());
  // Keeps the input order, and files whose hash failed drop out here.
  for (std::size_t i = 0; i < files.size(); ++i)
    if (digests[i]) hashed.emplace_back(files[i], *digests[i]);
  return hashed;
}

DuplicateFile describe(const Search& search, const Candidate& file) {
  DuplicateFile out;
  out.name = platform::display_name(file.raw_name);
  out.parent = search.folders()[file.folder].path;
  out.path = join(out.parent, platform::windows_name(file.raw_name));
  out.size = file.size;
  out.modified_ms = file.modified_ms;
  out.extension = fs::lowercase_extension(out.name, false);
  out.category = fs::category_from_extension(out.extension, false);
  return out;
}

std::vector<DuplicateGroup> group_duplicates(const Search& search) {
  const std::vector<Candidate>& candidates = search.candidates();
  // Only same-sized candidates are sampled, which avoids opening files that cannot have a
  // duplicate.
  const auto sampled = hash_all(same_size(candidates), [&](std::uint32_t i) {
    return head_and_tail_hash(posix_of(search, candidates[i]), candidates[i].size);
  });
  // The key includes the size, so files of different sizes whose samples match never share a
  // bucket.
  std::map<std::pair<std::uint64_t, Digest>, std::vector<std::uint32_t>> by_sample;
  for (const auto& [index, digest] : sampled)
    by_sample[{candidates[index].size, digest}].push_back(index);
  std::vector<std::uint32_t> survivors;
  // Only buckets with two or more files go on to the full hash.
  for (const auto& [key, files] : by_sample)
    if (files.size() > 1) survivors.insert(survivors.end(), files.begin(), files.end());

  const auto full = hash_all(
      survivors, [&](std::uint32_t i) { return full_hash(posix_of(search, candidates[i])); });
  // Keyed on the digest alone, since equal full contents already imply equal size.
  std::map<Digest, std::vector<std::uint32_t>> by_content;
  for (const auto& [index, digest] : full) by_content[digest].push_back(index);

  std::vector<DuplicateGroup> groups;
  for (const auto& [digest, files] : by_content) {
    if (files.size() < 2) continue;
    DuplicateGroup group;
    group.hash = to_hex(digest);
    for (std::uint32_t index : files) group.files.push_back(describe(search, candidates[index]));
    // Newest first, so `front()` is the most recently modified copy.
    std::sort(group.files.begin(), group.files.end(),
              [](const DuplicateFile& a, const DuplicateFile& b) {
                return a.modified_ms > b.modified_ms;
              });
    group.size = group.files.front().size;
    // Example: 3 copies of 1000 bytes waste 2000 bytes; the product saturates rather than
    // wrapping.
    group.wasted_bytes = saturating_multiply(group.size, group.files.size() - 1);
    groups.push_back(std::move(group));
  }
  return groups;
}

void write_file(json::Writer& writer, const DuplicateFile& file) {
  writer.begin_object();
  writer.key("name").string(file.name);
  writer.key("path").string(file.path);
  writer.key("parent").string(file.parent);
  writer.key("size").u64(file.size);
  writer.key("modified_ms").i64(file.modified_ms);
  writer.key("extension").string(file.extension);
  writer.key("category").string(fs::category_wire_text(file.category));
  writer.end_object();
}

}  // namespace

void write_duplicate_report(json::Writer& writer, const DuplicateReport& report) {
  writer.begin_object();
  writer.key("root").string(report.root);
  writer.key("scanned_files").u64(report.scanned_files);
  writer.key("duplicate_groups").begin_array();
  for (const DuplicateGroup& group : report.duplicate_groups) {
    writer.begin_object();
    writer.key("hash").string(group.hash);
    writer.key("size").u64(group.size);
    writer.key("wasted_bytes").u64(group.wasted_bytes);
    writer.key("files").begin_array();
    for (const DuplicateFile& file : group.files) write_file(writer, file);
    writer.end_array();
    writer.end_object();
  }
  writer.end_array();
  writer.key("total_wasted_bytes").u64(report.total_wasted_bytes);
  writer.key("elapsed_ms").u64(report.elapsed_ms);
  writer.end_object();
}

Result<DuplicateReport> find_duplicates(const platform::PathMap& drives, std::string_view root,
                                        std::uint64_t min_size_bytes, std::uint64_t max_depth) {
  return find_duplicates_within(drives, root, min_size_bytes, max_depth, kWalkDeadline);
}

Result<DuplicateReport> find_duplicates_within(const platform::PathMap& drives,
                                               std::string_view root, std::uint64_t min_size_bytes,
                                               std::uint64_t max_depth,
                                               Clock::duration walk_budget) {
  const auto started = Clock::now();
  const auto posix = drives.to_posix(root);
  // A root that cannot be mapped is treated like a missing one, giving the same "no existe"
  // failure.
  const auto root_stat = posix ? platform::stat_path(*posix, platform::FollowLinks::kYes)
                               : OsResult<platform::FileStat>(os_error(ENOENT));
  if (!root_stat) return fail("La ruta '" + std::string(root) + "' no existe");

  DuplicateReport report;
  report.root = std::string(root);
  std::vector<DuplicateGroup> groups;
  // The walk and the hashing run below the priority of the threads that
  // answer the window and the servers: a long scan then never delays them.
  platform::run_in_background_thread([&] {
    // Raising the minimum to at least 1 keeps empty files out of every group.
    Search search(root, *posix, std::max<std::uint64_t>(min_size_bytes, 1), max_depth,
                  started + walk_budget);
    // A root that is a file, not a folder, is never walked, so the report has 0 scanned files and
    // no groups.
    if (root_stat->kind == platform::FileKind::kDirectory) search.walk();
    report.scanned_files = search.scanned_files();
    groups = group_duplicates(search);
  });
  // Largest waste first; the total below is summed over every group, before the cut to
  // `kGroupsKept`.
  std::sort(groups.begin(), groups.end(), [](const DuplicateGroup& a, const DuplicateGroup& b) {
    return a.wasted_bytes > b.wasted_bytes;
  });
  for (const DuplicateGroup& group : groups)
    report.total_wasted_bytes = saturating_add(report.total_wasted_bytes, group.wasted_bytes);
  if (groups.size() > kGroupsKept) groups.resize(kGroupsKept);
  report.duplicate_groups = std::move(groups);
  // The elapsed time covers both the walk and the hashing.
  report.elapsed_ms = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
  return report;
}

}  // namespace olvane::duplicates

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>
#include <utility>

#include "platform/dot_entries.h"
#include "platform/long_path.h"
#include "platform/tree_walker.h"
#include "platform/unique_fd.h"
#include "platform/volumes.h"

namespace olvane::platform {
namespace {

constexpr std::size_t kWalkBufferBytes = 64 * 1024;
constexpr unsigned kStatFields = STATX_TYPE | STATX_SIZE | STATX_MTIME;

// An open folder kept while the folders in it wait to be opened by name, or
// its entries wait for their metadata.
using SharedFolder = std::shared_ptr<const UniqueFd>;

struct Job {
  std::string relative;
  std::size_t depth = 0;
  SharedFolder parent;      // the folder holding it, when one is kept
  std::size_t name_at = 0;  // where its own name starts in `relative`
};

// A folder whose names were read and whose entries still wait for their
// metadata; the folder stays open for the statx calls relative to it.
struct Unread {
  WalkFolder folder;
  SharedFolder dir;
};

std::int64_t to_ms(const struct statx_timestamp& time) {
  // tv_nsec is always in [0, 1e9), so this floors for times before 1970 too.
  return time.tv_sec * 1000 + time.tv_nsec / 1'000'000;
}

std::string join_relative(const std::string& relative, std::string_view name) {
  std::string joined;
  joined.reserve(relative.size() + 1 + name.size());
  if (!relative.empty()) joined.append(relative).push_back('/');
  return joined.append(name);
}

std::string last_name(const std::string& posix) {
  std::size_t end = posix.size();
  while (end > 1 && posix[end - 1] == '/') --end;
  const std::size_t slash = posix.rfind('/', end - 1);
  return slash == std::string::npos ? posix.substr(0, end)
                                    : posix.substr(slash + 1, end - slash - 1);
}

// The type of an entry from its directory record, or from statx when the
// file system leaves it unknown; false when it vanished meanwhile.
bool read_type(int dir_fd, const char* name, unsigned char d_type, WalkEntry& entry) {
  if (d_type == DT_UNKNOWN) {
    struct statx info {};
    if (::statx(dir_fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &info) == 0) {
      entry.is_dir = S_ISDIR(info.stx_mode);
      entry.is_symlink = S_ISLNK(info.stx_mode);
      entry.is_regular = S_ISREG(info.stx_mode);
      return true;
    }
    if (errno == ENOENT) return false;
  }
  entry.is_dir = d_type == DT_DIR;
  entry.is_symlink = d_type == DT_LNK;
  entry.is_regular = d_type == DT_REG;
  return true;
}

// Reads size and time of every entry of a folder whose names were read;
// entries that vanished meanwhile are left out.
void read_metadata(Unread& unread) {
  WalkFolder& folder = unread.folder;
  bool vanished = false;
  for (WalkEntry& entry : folder.entries) {
    struct statx info {};
    const char* name = folder.names.data() + entry.name_offset;
    if (::statx(unread.dir->get(), name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kStatFields,
                &info) == 0) {
      entry.has_metadata = true;
      entry.size = info.stx_size;
      entry.modified_ms = to_ms(info.stx_mtime);
    } else if (errno == ENOENT) {
      entry.name_len = 0;  // marks it for removal below; real names are never empty
      vanished = true;
    }
  }
  if (vanished) std::erase_if(folder.entries, [](const WalkEntry& e) { return e.name_len == 0; });
  unread.dir.reset();
}

// Reads the names and types of the folder open as `dir_fd` into `out`. A
// read error part-way keeps what was read before it.
void read_names(int dir_fd, char* buffer, WalkFolder& out) {
  out.entries.reserve(64);
  out.names.reserve(2048);
  for (;;) {
    const ssize_t filled = ::getdents64(dir_fd, buffer, kWalkBufferBytes);
    if (filled <= 0) break;
    for (ssize_t offset = 0; offset < filled;) {
      const auto* record = reinterpret_cast<const struct dirent64*>(buffer + offset);
      offset += record->d_reclen;
      const char* name = record->d_name;
      if (is_dot_or_dot_dot(name)) continue;
      WalkEntry entry;
      if (!read_type(dir_fd, name, record->d_type, entry)) continue;
      const std::size_t length = std::strlen(name);
      entry.name_offset = static_cast<std::uint32_t>(out.names.size());
      entry.name_len = static_cast<std::uint16_t>(length);
      out.names.append(name, length + 1);  // with its NUL, for statx
      out.entries.push_back(entry);
    }
  }
}

// The shared state of one walk. Folders move through three queues: jobs (to
// be read), unread (names read, metadata not yet) and results (ready for the
// sink). The workers read folders and, when the unread queue is full or no
// folder waits to be read, fill in metadata; the consumer takes results and,
// while none are ready, fills in metadata too.
class Walk {
 public:
  Walk(const std::string& posix_start, int start_fd, const WalkOptions& options,
       const ChildFilter& filter)
      : start_(posix_start), start_fd_(start_fd), options_(options), filter_(filter) {
    if (start_.size() > 1 && start_.back() == '/') start_.pop_back();
    const std::string below = start_ == "/" ? "/" : start_ + "/";
    for (const MountInfo& mount : read_mounts())
      if (mount.mount_point.starts_with(below)) mount_points_.insert(mount.mount_point);
  }

  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  // Filters a folder whose names were read and queues its children, then the
  // folder itself: as a result, or as unread while it waits for metadata.
  void add_folder(WalkFolder folder, UniqueFd dir) {
    if (filter_) filter_(folder);
    std::vector<Job> children;
    for (const WalkEntry& entry : folder.entries) {
      if (!entry.is_dir) continue;
      std::string relative = join_relative(folder.relative, folder.name(entry));
      if (is_mount_point(relative)) continue;
      const std::size_t name_at = relative.size() - entry.name_len;
      children.push_back({std::move(relative), folder.depth + 1, nullptr, name_at});
    }
    const bool needs_metadata = options_.metadata && dir.valid() && !folder.entries.empty();
    const bool is_kept_for_children = dir.valid() && !children.empty() && held_ < kHeldFolders;
    SharedFolder kept;
    if (needs_metadata || is_kept_for_children) kept = hold(std::move(dir));
    if (is_kept_for_children)
      for (Job& child : children) child.parent = kept;
    std::lock_guard lock(mutex_);
    pending_ += children.size();
    for (Job& child : children) jobs_.push_back(std::move(child));
    if (needs_metadata) {
      unread_.push_back({std::move(folder), std::move(kept)});
    } else {
      results_.push_back(std::move(folder));
      --pending_;
    }
    work_ready_.notify_all();
    result_ready_.notify_one();
  }

  void run_worker() {
    ::pthread_setname_np(::pthread_self(), "olv-walk");
    const auto buffer = std::make_unique_for_overwrite<char[]>(kWalkBufferBytes);
    for (;;) {
      std::optional<Job> job;
      std::optional<Unread> unread;
      {
        std::unique_lock lock(mutex_);
        work_ready_.wait(
            lock, [&] { return stopped_ || !jobs_.empty() || !unread_.empty() || pending_ == 0; });
        if (stopped_) return;
        if (!jobs_.empty() && unread_.size() < kMaxUnread) {
          job = std::move(jobs_.back());
          jobs_.pop_back();
        } else if (!unread_.empty()) {
          unread = std::move(unread_.front());
          unread_.pop_front();
        } else {
          return;  // nothing queued and nothing in flight
        }
      }
      if (job) {
        WalkFolder folder;
        folder.depth = job->depth;
        UniqueFd dir = open_job(*job);
        if (dir.valid()) read_names(dir.get(), buffer.get(), folder);
        folder.relative = std::move(job->relative);
        add_folder(std::move(folder), std::move(dir));
      } else {
        read_metadata(*unread);
        finish(std::move(unread->folder));
      }
    }
  }

  // Runs on the caller's thread until every folder was consumed or the sink
  // stops. Takes every result that is ready at once.
  void consume(const FolderSink& sink) {
    std::deque<WalkFolder> ready;
    for (;;) {
      std::optional<Unread> unread;
      {
        std::unique_lock lock(mutex_);
        result_ready_.wait(lock,
                           [&] { return !results_.empty() || !unread_.empty() || pending_ == 0; });
        if (!results_.empty()) {
          ready.swap(results_);
        } else if (!unread_.empty()) {
          unread = std::move(unread_.front());
          unread_.pop_front();
        } else {
          return;
        }
      }
      if (unread) {
        read_metadata(*unread);
        if (!sink(unread->folder)) return stop();
        std::lock_guard lock(mutex_);
        if (--pending_ == 0) work_ready_.notify_all();
        continue;
      }
      for (WalkFolder& folder : ready)
        if (!sink(folder)) return stop();
      ready.clear();
    }
  }

  void start_pending() { pending_ = 1; }

  // Ends the walk: the workers return once their current folder is done.
  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    unread_.clear();
    work_ready_.notify_all();
  }

 private:
  static constexpr std::size_t kMaxUnread = 32;  // folders held open while they wait
  // Folders kept open at once for opening the folders in them by name; the
  // folders below more of them than this are opened by their path.
  static constexpr std::size_t kHeldFolders = 64;

  // A folder is opened by its name in its kept parent, which the kernel then
  // does not reach again through the whole path; otherwise by its path
  // below the start folder, whatever its length.
  UniqueFd open_job(Job& job) const {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW;
    if (!job.parent) return open_long_path(start_fd_, job.relative, kFlags).value_or(UniqueFd());
    UniqueFd dir(
        ::openat(job.parent->get(), job.relative.c_str() + job.name_at, kFlags | O_CLOEXEC));
    job.parent.reset();  // the parent closes once its last folder is open
    return dir;
  }

  SharedFolder hold(UniqueFd dir) {
    ++held_;
    return SharedFolder(new UniqueFd(std::move(dir)), [this](const UniqueFd* folder) {
      --held_;
      delete folder;
    });
  }

  void finish(WalkFolder folder) {
    std::lock_guard lock(mutex_);
    results_.push_back(std::move(folder));
    if (--pending_ == 0) work_ready_.notify_all();
    result_ready_.notify_one();
  }

  bool is_mount_point(const std::string& relative) const {
    if (mount_points_.empty()) return false;
    return mount_points_.count(start_ == "/" ? "/" + relative : start_ + "/" + relative) != 0;
  }

  std::string start_;
  int start_fd_;
  const WalkOptions& options_;
  const ChildFilter& filter_;
  std::unordered_set<std::string> mount_points_;  // those below the start folder
  std::atomic<std::size_t> held_{0};              // folders kept open (SharedFolder)
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable result_ready_;
  std::vector<Job> jobs_;
  std::deque<Unread> unread_;
  std::deque<WalkFolder> results_;
  std::size_t pending_ = 0;  // folders queued, being read, or waiting for metadata
  bool stopped_ = false;
};

bool inside_pseudo_file_system(const std::string& posix) {
  const auto mount = mount_holding(read_mounts(), posix);
  return mount && is_pseudo_file_system(mount->fs_type);
}

}  // namespace

OsResult<void> walk_tree(const std::string& posix_start, const WalkOptions& options,
                         const ChildFilter& filter, const FolderSink& sink) {
  auto opened = open_long_path(AT_FDCWD, posix_start, O_RDONLY | O_DIRECTORY);
  if (!opened) return tl::unexpected(opened.error());
  const UniqueFd start = std::move(*opened);
  if (inside_pseudo_file_system(posix_start)) return {};
  if (filter) {
    WalkFolder self;
    self.names = last_name(posix_start);
    self.entries.push_back({});
    self.entries[0].name_len = static_cast<std::uint16_t>(self.names.size());
    self.entries[0].is_dir = true;
    self.entries[0].has_metadata = true;
    filter(self);
    if (self.entries.empty()) return {};
  }

  Walk walk(posix_start, start.get(), options, filter);
  WalkFolder first;
  {
    const auto buffer = std::make_unique_for_overwrite<char[]>(kWalkBufferBytes);
    read_names(start.get(), buffer.get(), first);
  }
  const int start_fd = start.get();
  walk.start_pending();
  walk.add_folder(std::move(first), UniqueFd(::dup(start_fd)));
  std::vector<std::thread> workers;
  // The workers use the walk: they are stopped and joined before it ends, also
  // when the sink throws or a thread cannot be started.
  try {
    for (unsigned i = 0; i < std::max(options.threads, 1u); ++i)
      workers.emplace_back([&walk] { walk.run_worker(); });
    walk.consume(sink);
  } catch (...) {
    walk.stop();
    for (std::thread& worker : workers) worker.join();
    throw;
  }
  for (std::thread& worker : workers) worker.join();
  return {};
}

}  // namespace olvane::platform

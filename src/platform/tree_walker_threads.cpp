#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "platform/tree_walker.h"
#include "platform/volumes.h"

namespace olvane::platform {
namespace {

struct Job {
  std::string posix;
  std::string relative;
  std::size_t depth = 0;
};

std::string join_posix(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string join_relative(const std::string& relative, const std::string& name) {
  return relative.empty() ? name : relative + "/" + name;
}

std::string last_name(const std::string& posix) {
  std::size_t end = posix.size();
  while (end > 1 && posix[end - 1] == '/') --end;
  const std::size_t slash = posix.rfind('/', end - 1);
  return slash == std::string::npos ? posix.substr(0, end)
                                    : posix.substr(slash + 1, end - slash - 1);
}

class Walk {
 public:
  Walk(const WalkOptions& options, const ChildFilter& filter) : options_(options), filter_(filter) {
    for (const MountInfo& mount : read_mounts()) mount_points_.insert(mount.mount_point);
  }

  // Queues the children of a folder that was read, then its result.
  void add_folder(const Job& job, std::vector<DirEntry> entries) {
    if (filter_) filter_(entries);
    std::vector<Job> children;
    for (const DirEntry& entry : entries) {
      if (!entry.is_dir || entry.is_symlink) continue;
      std::string posix = join_posix(job.posix, entry.name);
      if (mount_points_.count(posix) != 0) continue;
      children.push_back(
          {std::move(posix), join_relative(job.relative, entry.name), job.depth + 1});
    }
    std::lock_guard lock(mutex_);
    pending_ += children.size();
    for (Job& child : children) jobs_.push_back(std::move(child));
    results_.push_back({job.relative, job.depth, std::move(entries)});
    work_ready_.notify_all();
    result_ready_.notify_one();
  }

  void run_worker() {
    ::pthread_setname_np(::pthread_self(), "olv-walk");
    const ReadOptions read{options_.detail, true, UnreadableEntries::kKeep};
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        work_ready_.wait(lock, [&] { return stopped_ || !jobs_.empty() || pending_ == 0; });
        if (stopped_ || jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      auto entries = read_directory(job.posix, read);
      add_folder(job, entries ? std::move(*entries) : std::vector<DirEntry>{});
      std::lock_guard lock(mutex_);
      --pending_;
      if (pending_ == 0) {
        work_ready_.notify_all();
        result_ready_.notify_one();
      }
    }
  }

  // Runs on the caller's thread until every folder was consumed or the sink stops.
  void consume(const FolderSink& sink) {
    for (;;) {
      WalkFolder folder;
      {
        std::unique_lock lock(mutex_);
        result_ready_.wait(lock, [&] { return !results_.empty() || pending_ == 0; });
        if (results_.empty()) return;
        folder = std::move(results_.front());
        results_.pop_front();
      }
      if (!sink(folder)) {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        work_ready_.notify_all();
        return;
      }
    }
  }

  void start_pending() { pending_ = 1; }
  void finish_start() {
    std::lock_guard lock(mutex_);
    --pending_;
    work_ready_.notify_all();
    result_ready_.notify_one();
  }

 private:
  const WalkOptions& options_;
  const ChildFilter& filter_;
  std::unordered_set<std::string> mount_points_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable result_ready_;
  std::deque<Job> jobs_;
  std::deque<WalkFolder> results_;
  std::size_t pending_ = 0;  // folders queued or being read
  bool stopped_ = false;
};

bool inside_pseudo_file_system(const std::string& posix) {
  const auto mount = mount_holding(read_mounts(), posix);
  return mount && is_pseudo_file_system(mount->fs_type);
}

}  // namespace

OsResult<void> walk_tree(const std::string& posix_start, const WalkOptions& options,
                         const ChildFilter& filter, const FolderSink& sink) {
  auto first = read_directory(posix_start, {options.detail, true, UnreadableEntries::kKeep});
  if (!first) return tl::unexpected(first.error());
  if (inside_pseudo_file_system(posix_start)) return {};
  if (filter) {
    std::vector<DirEntry> self(1);
    self[0].name = last_name(posix_start);
    self[0].is_dir = true;
    self[0].has_metadata = true;
    filter(self);
    if (self.empty()) return {};
  }

  Walk walk(options, filter);
  walk.start_pending();
  walk.add_folder({posix_start, "", 0}, std::move(*first));
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < std::max(options.threads, 1u); ++i)
    workers.emplace_back([&walk] { walk.run_worker(); });
  walk.finish_start();
  walk.consume(sink);
  for (std::thread& worker : workers) worker.join();
  return {};
}

}  // namespace olvane::platform

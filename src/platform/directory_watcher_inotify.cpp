#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/directory_watcher.h"

namespace olvane::platform {
namespace {

// Names, writes, attributes (times, permissions, owner): what Windows reports
// for file and folder names, attributes, size, last write, creation and
// security.
constexpr std::uint32_t kChangeMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// What one watcher asked to hear of.
struct Subscriber {
  std::string only_name;  // set when a file is watched through its folder
  DirectoryWatcher::OnChange on_change;

  bool wants(const inotify_event& event) const {
    if (event.mask & IN_Q_OVERFLOW) return true;
    if ((event.mask & kChangeMask) == 0) return false;
    if (only_name.empty()) return true;
    return event.len > 0 && only_name == event.name;
  }
};

// The one inotify instance of the process (the kernel allows a user only a
// few, 128 by default) and its reader thread ("olv-watch"), which hands each
// notification to the watchers of its folder. A folder watched by several
// watchers has one watch descriptor, removed with the last of them. The hub
// lives while any watcher does.
class InotifyHub {
 public:
  using SubscriberId = std::uint64_t;

  // The running hub, started when there is none.
  static OsResult<std::shared_ptr<InotifyHub>> running() {
    static std::mutex mutex;
    static std::weak_ptr<InotifyHub> current;
    std::lock_guard lock(mutex);
    if (auto hub = current.lock()) return hub;
    Fd inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (inotify.get() < 0) return last_os_error();
    Fd stop(::eventfd(0, EFD_CLOEXEC));
    if (stop.get() < 0) return last_os_error();
    auto hub = std::make_shared<InotifyHub>(std::move(inotify), std::move(stop));
    if (auto started = hub->start(); !started) return tl::unexpected(started.error());
    current = hub;
    return hub;
  }

  InotifyHub(Fd inotify, Fd stop) : inotify_(std::move(inotify)), stop_(std::move(stop)) {}

  ~InotifyHub() {
    if (!thread_.joinable()) return;
    const std::uint64_t one = 1;
    while (::write(stop_.get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
  }

  InotifyHub(const InotifyHub&) = delete;
  InotifyHub& operator=(const InotifyHub&) = delete;

  // Watches `folder` for `subscriber`; the pair to give to `remove`.
  OsResult<std::pair<int, SubscriberId>> add(const std::string& folder, Subscriber subscriber) {
    std::lock_guard lock(mutex_);
    const int watch = ::inotify_add_watch(inotify_.get(), folder.c_str(), kChangeMask);
    if (watch < 0) return last_os_error();
    const SubscriberId id = next_id_++;
    subscribers_[watch].emplace(id, std::move(subscriber));
    return std::pair{watch, id};
  }

  // After it returns, the subscriber's on_change is not running and is never
  // called again.
  void remove(int watch, SubscriberId id) {
    std::lock_guard lock(mutex_);
    const auto found = subscribers_.find(watch);
    if (found == subscribers_.end()) return;
    found->second.erase(id);
    if (!found->second.empty()) return;
    subscribers_.erase(found);
    ::inotify_rm_watch(inotify_.get(), watch);
  }

 private:
  OsResult<void> start() {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error& error) {
      return tl::unexpected(error.code());
    }
    pthread_setname_np(thread_.native_handle(), "olv-watch");
    return {};
  }

  void run() {
    alignas(inotify_event) char buffer[64 * 1024];
    pollfd fds[2] = {{inotify_.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
    for (;;) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      const ssize_t length = ::read(inotify_.get(), buffer, sizeof buffer);
      if (length < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return;
      }
      std::lock_guard lock(mutex_);
      for (ssize_t offset = 0; offset < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
        offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        dispatch(*event);
      }
    }
  }

  // Under the lock: an overflow concerns every watcher, anything else those
  // of its folder.
  void dispatch(const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
      for (auto& [watch, subscribers] : subscribers_)
        for (auto& [id, subscriber] : subscribers) subscriber.on_change();
      return;
    }
    const auto found = subscribers_.find(event.wd);
    if (found == subscribers_.end()) return;
    for (auto& [id, subscriber] : found->second)
      if (subscriber.wants(event)) subscriber.on_change();
  }

  Fd inotify_;
  Fd stop_;
  std::thread thread_;
  // Held while notifications are handed out, so that removing a subscriber
  // waits for its on_change to return.
  std::mutex mutex_;
  std::map<int, std::map<SubscriberId, Subscriber>> subscribers_;
  SubscriberId next_id_ = 0;
};

class InotifyWatcher final : public DirectoryWatcher {
 public:
  InotifyWatcher(std::shared_ptr<InotifyHub> hub, int watch, InotifyHub::SubscriberId id)
      : hub_(std::move(hub)), watch_(watch), id_(id) {}
  ~InotifyWatcher() override { hub_->remove(watch_, id_); }

 private:
  std::shared_ptr<InotifyHub> hub_;
  int watch_;
  InotifyHub::SubscriberId id_;
};

}  // namespace

OsResult<std::unique_ptr<DirectoryWatcher>> DirectoryWatcher::create(const std::string& posix_path,
                                                                     OnChange on_change) {
  struct stat info {};
  if (::stat(posix_path.c_str(), &info) != 0) return last_os_error();
  std::string folder = posix_path;
  std::string only_name;
  if (S_ISREG(info.st_mode)) {
    const auto slash = posix_path.find_last_of('/');
    folder = slash == 0 ? "/" : posix_path.substr(0, slash);
    only_name = posix_path.substr(slash + 1);
  } else if (!S_ISDIR(info.st_mode)) {
    return os_error(ENODEV);
  }

  auto hub = InotifyHub::running();
  if (!hub) return tl::unexpected(hub.error());
  auto added = (*hub)->add(folder, Subscriber{std::move(only_name), std::move(on_change)});
  if (!added) return tl::unexpected(added.error());
  return std::make_unique<InotifyWatcher>(std::move(*hub), added->first, added->second);
}

}  // namespace olvane::platform

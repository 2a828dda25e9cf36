#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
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

class InotifyWatcher final : public DirectoryWatcher {
 public:
  InotifyWatcher(Fd inotify, Fd stop, std::string only_name, OnChange on_change)
      : inotify_(std::move(inotify)),
        stop_(std::move(stop)),
        only_name_(std::move(only_name)),
        on_change_(std::move(on_change)) {}

  ~InotifyWatcher() override {
    if (!thread_.joinable()) return;
    const std::uint64_t one = 1;
    while (::write(stop_.get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
  }

  OsResult<void> start() {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error& error) {
      return tl::unexpected(error.code());
    }
    pthread_setname_np(thread_.native_handle(), "olv-watch");
    return {};
  }

 private:
  void run() {
    alignas(inotify_event) char buffer[16 * 1024];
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
      for (ssize_t offset = 0; offset < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
        offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (is_reported(*event)) on_change_();
      }
    }
  }

  bool is_reported(const inotify_event& event) const {
    if (event.mask & IN_Q_OVERFLOW) return true;
    if ((event.mask & kChangeMask) == 0) return false;
    if (only_name_.empty()) return true;
    return event.len > 0 && only_name_ == event.name;
  }

  Fd inotify_;
  Fd stop_;
  std::string only_name_;  // set when a file is watched through its folder
  OnChange on_change_;
  std::thread thread_;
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

  Fd inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (inotify.get() < 0) return last_os_error();
  Fd stop(::eventfd(0, EFD_CLOEXEC));
  if (stop.get() < 0) return last_os_error();
  if (::inotify_add_watch(inotify.get(), folder.c_str(), kChangeMask) < 0) return last_os_error();

  auto watcher = std::make_unique<InotifyWatcher>(std::move(inotify), std::move(stop),
                                                  std::move(only_name), std::move(on_change));
  if (auto started = watcher->start(); !started) return tl::unexpected(started.error());
  return watcher;
}

}  // namespace olvane::platform

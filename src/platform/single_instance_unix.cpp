/*
 * Keeps one instance per user with an exclusive flock plus a Unix stream socket in a private
 * folder. claim_single_instance either wins the lock, binds the socket and builds a Parts bundle
 * whose thread polls the listener and a stop pipe, or finds the lock held and passes the encoded
 * hand-off to hand_over. Each hand-off uses one connection: the sender writes the NUL-separated
 * message, shuts down its writing side, and waits for the one-byte reply serve_one sends after
 * on_hand_off returns. The listener's destructor signals the pipe, joins the thread and unlinks
 * the socket.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/single_instance.h"
#include "platform/utf8.h"

namespace olvane::platform {
namespace {

// Owns one descriptor and is move-only; -1 means empty, and reset closes any held descriptor
// before taking a new one.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    // Exchanging first keeps a self-move harmless: fd_ is already -1 when reset checks it.
    reset(std::exchange(other.fd_, -1));
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// A folder only this user can enter: owned by us, no group or other bits.
bool is_private_folder(const std::string& path) {
  // lstat, so a link to a folder fails. The 077 mask refuses any group or other bit: mode 0755
  // leaves 055 and is refused.
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 077) == 0;
}

OsResult<void> make_private_folder(const std::string& path) {
  // An existing folder is accepted only if it passes the same privacy test; otherwise EACCES.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return last_os_error();
  if (!is_private_folder(path)) return os_error(EACCES);
  return {};
}

OsResult<sockaddr_un> socket_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must keep a terminating NUL, which the zeroed address supplies, so the path must be
  // shorter than the field.
  if (path.size() >= sizeof(address.sun_path)) return os_error(ENAMETOOLONG);
  std::memcpy(address.sun_path, path.data(), path.size());
  return address;
}

void set_timeouts(int fd, std::chrono::milliseconds timeout) {
  timeval value{};
  // For example, 2500 ms becomes 2 s plus 500000 µs.
  value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  value.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
}

bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of SIGPIPE.
    const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Reads until the peer stops writing; nullopt past the cap or on an error.
std::optional<std::string> read_message(int fd) {
  std::string message;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    // Zero means the peer shut down its writing side, which ends the message. A receive timeout
    // comes back as an error.
    if (got == 0) return message;
    message.append(buffer, static_cast<std::size_t>(got));
    // Checked after each append, so exactly kMaxHandOffBytes passes and one byte more fails.
    if (message.size() > kMaxHandOffBytes) return std::nullopt;
  }
}

constexpr std::chrono::milliseconds kPeerReadTimeout{2000};

}  // namespace

// The lock descriptor stays open as long as the listener lives, so the flock stays held that long.
struct InstanceListener::Parts {
  Fd lock;
  Fd listener;
  Fd stop_read;
  Fd stop_write;
  std::string socket_path;
  OnHandOff on_hand_off;
  std::thread thread;

  void serve_one(int connection) {
    auto uid = peer_uid(connection);
    // The uid is checked before anything is read; other users' connections close without a reply.
    if (!uid || !is_trusted_peer(*uid, ::geteuid())) return;
    set_timeouts(connection, kPeerReadTimeout);
    auto message = read_message(connection);
    // A hand-off always names at least the working directory and the program.
    if (!message || message->empty()) return;
    // The reply follows the callback, so `delivered` tells the sender its message was handled. The
    // callback runs on this thread.
    on_hand_off(decode_hand_off(*message));
    (void)send_all(connection, "1");
  }

  void run() {
    // Slot 0 is the listening socket and slot 1 the stop pipe; -1 waits without a timeout.
    pollfd fds[2] = {{listener.get(), POLLIN, 0}, {stop_read.get(), POLLIN, 0}};
    for (;;) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Any event on the stop pipe, data or hangup, ends the thread before another connection is
      // accepted.
      if (fds[1].revents != 0) return;
      if (fds[0].revents & POLLIN) {
        // Connections are served one at a time and closed when `connection` leaves scope.
        Fd connection(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (connection) serve_one(connection.get());
      }
    }
  }
};

InstanceListener::InstanceListener(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {
  // The raw pointer stays valid because the destructor joins before parts_ is freed.
  parts_->thread = std::thread([parts = parts_.get()] {
    pthread_setname_np(pthread_self(), "olvane-instance");
    parts->run();
  });
}

InstanceListener::~InstanceListener() {
  const char stop = 'x';
  (void)!::write(parts_->stop_write.get(), &stop, 1);
  if (parts_->thread.joinable()) parts_->thread.join();
  ::unlink(parts_->socket_path.c_str());
}

std::string encode_hand_off(const HandOff& hand_off) {
  // For example, {"/home/u", {"prog", "a"}} encodes as "/home/u\0prog\0a".
  std::string message = hand_off.working_directory;
  for (const auto& arg : hand_off.args) {
    message.push_back('\0');
    message += arg;
  }
  return message;
}

HandOff decode_hand_off(std::string_view message) {
  const std::string text = sanitize_utf8(message);
  HandOff hand_off;
  std::size_t start = 0;
  bool first = true;
  for (;;) {
    const std::size_t nul = text.find('\0', start);
    // Each NUL in the text ends a piece. With no terminator expected, "d\0p\0" gives directory "d"
    // and arguments "p" and "".
    std::string piece = text.substr(start, nul == std::string::npos ? nul : nul - start);
    if (first) {
      hand_off.working_directory = std::move(piece);
      first = false;
    } else {
      hand_off.args.push_back(std::move(piece));
    }
    if (nul == std::string::npos) break;
    start = nul + 1;
  }
  return hand_off;
}

bool is_trusted_peer(uid_t peer_uid, uid_t own_uid) { return peer_uid == own_uid; }

OsResult<uid_t> peer_uid(int socket_fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  // SO_PEERCRED reports the peer's credentials as of its connect.
  if (::getsockopt(socket_fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
    return last_os_error();
  return credentials.uid;
}

InstancePaths instance_paths(std::string_view identifier) {
  std::string folder;
  // $XDG_RUNTIME_DIR is used only when absolute and already private. Otherwise euid 1000 gives
  // "/tmp/olvane-1000", which claim_single_instance creates.
  if (const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
      runtime_dir != nullptr && *runtime_dir == '/' && is_private_folder(runtime_dir))
    folder = runtime_dir;
  else
    folder = "/tmp/olvane-" + std::to_string(::geteuid());
  const std::string base = folder + "/" + std::string(identifier);
  return {folder, base + ".lock", base + ".sock"};
}

std::string current_directory() {
  char buffer[PATH_MAX];
  // Any getcwd failure, such as a path longer than PATH_MAX, gives an empty string.
  if (::getcwd(buffer, sizeof buffer) == nullptr) return {};
  return buffer;
}

namespace {

// A connected socket to the listener at `address`; invalid when none listens.
Fd connect_to(const sockaddr_un& address) {
  // A failed socket or connect leaves the Fd empty.
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd && ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    fd.reset();
  return fd;
}

// Sends the message and waits for the listener's acknowledgement.
HandedOver deliver(const Fd& connection, std::string_view message) {
  set_timeouts(connection.get(), kSendTimeout);
  // Shutting down writing is what ends read_message on the other side.
  if (!send_all(connection.get(), message) || ::shutdown(connection.get(), SHUT_WR) != 0) return {};
  char ack = 0;
  // The reply is the single byte "1"; a timeout or close yields delivered = false.
  return {::recv(connection.get(), &ack, 1, 0) == 1};
}

HandedOver hand_over(const InstancePaths& paths, const HandOff& hand_off) {
  const std::string message = encode_hand_off(hand_off);
  auto address = socket_address(paths.socket);
  // Oversized or unaddressable messages give delivered = false without connecting.
  if (!address || message.size() > kMaxHandOffBytes) return {};
  // 40 attempts 25 ms apart, about one second, give a lock holder time to bind its socket.
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    if (Fd connection = connect_to(*address)) return deliver(connection, message);
    std::this_thread::sleep_for(kConnectRetryDelay);
  }
  return {};
}

}  // namespace

OsResult<InstanceClaim> claim_single_instance(const InstancePaths& paths, const HandOff& hand_off,
                                              InstanceListener::OnHandOff on_hand_off) {
  if (auto made = make_private_folder(paths.folder); !made) return tl::unexpected(made.error());
  // O_NOFOLLOW refuses a link at the lock path. The lock file is never removed; the flock ends
  // when this descriptor closes.
  Fd lock(::open(paths.lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) return last_os_error();
  // With LOCK_NB, a held lock fails at once with EWOULDBLOCK, and this launch hands over instead.
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return last_os_error();
    return InstanceClaim{hand_over(paths, hand_off)};
  }

  auto address = socket_address(paths.socket);
  if (!address) return tl::unexpected(address.error());
  auto parts = std::make_unique<InstanceListener::Parts>();
  parts->lock = std::move(lock);
  parts->socket_path = paths.socket;
  parts->on_hand_off = std::move(on_hand_off);
  parts->listener.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!parts->listener) return last_os_error();
  ::unlink(paths.socket.c_str());  // left by a process that did not end cleanly
  // chmod runs right after bind, inside the already private folder; up to 8 connections may queue.
  if (::bind(parts->listener.get(), reinterpret_cast<const sockaddr*>(&*address),
             sizeof *address) != 0 ||
      ::chmod(paths.socket.c_str(), 0600) != 0 || ::listen(parts->listener.get(), 8) != 0)
    return last_os_error();
  int stop[2];
  if (::pipe2(stop, O_CLOEXEC) != 0) return last_os_error();
  parts->stop_read.reset(stop[0]);
  parts->stop_write.reset(stop[1]);
  // Any earlier return frees `parts`, closing the lock descriptor and so releasing the lock. The
  // thread starts in this constructor.
  return InstanceClaim{std::make_unique<InstanceListener>(std::move(parts))};
}

std::optional<HandedOver> hand_to_running_instance(const InstancePaths& paths,
                                                   const HandOff& hand_off) {
  // An oversized message is left to the full claim: a connection closed
  // without one would reach the instance as an empty hand-off.
  const std::string message = encode_hand_off(hand_off);
  // Unlike hand_over, this makes a single connection attempt with no retries.
  if (message.size() > kMaxHandOffBytes || !is_private_folder(paths.folder)) return std::nullopt;
  auto address = socket_address(paths.socket);
  if (!address) return std::nullopt;
  Fd connection = connect_to(*address);
  if (!connection) return std::nullopt;
  return deliver(connection, message);
}

}  // namespace olvane::platform

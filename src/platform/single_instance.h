// One running instance per user session. The first launch takes an exclusive
// flock on "<identifier>.lock" and listens on the Unix socket
// "<identifier>.sock", both in a private folder (mode 0700): $XDG_RUNTIME_DIR
// when set, else /tmp/olvane-<uid>. A later launch finds the lock held, hands
// its working directory and arguments to the first one over the socket and
// ends.
//
// The hand-off is UTF-8 text: the working directory, then each argument (the
// program path first), separated by single NUL characters, no terminator. The
// listener accepts only peers of its own uid (SO_PEERCRED) and non-empty messages up to
// kMaxHandOffBytes. claim_single_instance blocks for at most about one second
// of connection attempts plus the 10 s send timeout; call it on the main
// thread before any window exists.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/result.h"

namespace olvane::platform {

struct HandOff {
  std::string working_directory;
  std::vector<std::string> args;  // the sender's program path first
  bool operator==(const HandOff&) const = default;
};

inline constexpr std::size_t kMaxHandOffBytes = 64 * 1024;
inline constexpr int kConnectAttempts = 40;
inline constexpr std::chrono::milliseconds kConnectRetryDelay{25};
inline constexpr std::chrono::milliseconds kSendTimeout{10'000};

[[nodiscard]] std::string encode_hand_off(const HandOff& hand_off);
// Invalid UTF-8 is replaced; an empty message is an empty working directory
// and no arguments.
[[nodiscard]] HandOff decode_hand_off(std::string_view message);

// Whether a connecting peer may hand over: only the same user.
[[nodiscard]] bool is_trusted_peer(uid_t peer_uid, uid_t own_uid);
// The uid of the process at the other end of a connected Unix socket.
[[nodiscard]] OsResult<uid_t> peer_uid(int socket_fd);

// Where the lock and the socket live for `identifier`.
struct InstancePaths {
  std::string folder;
  std::string lock_file;
  std::string socket;
};
[[nodiscard]] InstancePaths instance_paths(std::string_view identifier);

// The running instance's side: holds the lock, listens on its own thread and
// calls `on_hand_off` there for each accepted message. Destroying it stops the
// listener and removes the socket.
class InstanceListener {
 public:
  using OnHandOff = std::function<void(HandOff)>;
  ~InstanceListener();
  InstanceListener(const InstanceListener&) = delete;
  InstanceListener& operator=(const InstanceListener&) = delete;

  struct Parts;
  explicit InstanceListener(std::unique_ptr<Parts> parts);

 private:
  std::unique_ptr<Parts> parts_;
};

// A later launch: the message was delivered (`delivered`) or no running
// instance could be reached in time; either way the caller exits with 0.
struct HandedOver {
  bool delivered = false;
};

using InstanceClaim = std::variant<std::unique_ptr<InstanceListener>, HandedOver>;

// Takes the instance lock, or hands `hand_off` to the instance that holds it.
// Fails only when the private folder, the lock or the socket cannot be set up.
[[nodiscard]] OsResult<InstanceClaim> claim_single_instance(
    const InstancePaths& paths, const HandOff& hand_off, InstanceListener::OnHandOff on_hand_off);

// A quick look before the window program is started: when an instance is
// listening on the socket, hands `hand_off` to it as claim_single_instance
// does. nullopt when none answers the first connection attempt (no instance,
// one still starting, a socket left behind), when the folder is not private
// and for a message over kMaxHandOffBytes.
// Takes no lock: the window program still makes the full claim, so launches
// at the same moment still end with one instance.
[[nodiscard]] std::optional<HandedOver> hand_to_running_instance(const InstancePaths& paths,
                                                                 const HandOff& hand_off);

// The process's working directory, empty when it cannot be read.
[[nodiscard]] std::string current_directory();

}  // namespace olvane::platform

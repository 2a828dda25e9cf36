/*
 * Starts a helper program with posix_spawnp and polls for its end until a deadline. Standard
 * input, output and error point to /dev/null. The child leads a new process group, so a timeout
 * can kill everything it started. Every path out of the poll loop after a kill first reaps the
 * child.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/child_process.h"
#include "platform/user_environment.h"
#include "platform/wait_status.h"

namespace olvane::platform {
namespace {

// Each poll adds at most this much delay past the program's end or the deadline.
constexpr auto kPollStep = std::chrono::milliseconds(10);

}  // namespace

OsResult<int> run_to_end(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  if (argv.empty()) return os_error(EINVAL);
  std::vector<char*> args;
  // posix_spawnp takes char* const[], but it only reads the strings; `argv` outlives the call, so
  // the pointers stay valid.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Group 0 together with POSIX_SPAWN_SETPGROUP gives the child a new group whose id equals its
  // pid, which is the group kill(-pid) targets below.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  pid_t pid = 0;
  const int started =
      posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), user_environment());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (started != 0) return os_error(started);

  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return exit_code_of(status);
    // A result of 0 means the child is still running, and EINTR only interrupted the check; both
    // cases poll again.
    if (done < 0 && errno != EINTR) return last_os_error();
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return os_error(ETIMEDOUT);
    }
    std::this_thread::sleep_for(kPollStep);
  }
}

}  // namespace olvane::platform

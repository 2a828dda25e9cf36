/*
 * Runs a program through posix_spawn and collects its standard output and error through two pipes.
 * The parent closes its copies of the write ends and makes the read ends non-blocking. It then
 * loops: waitpid checks for an exit without waiting, the deadline is checked, and poll waits up to
 * 20 ms before read_available drains whichever pipe is ready. Once the child has exited, what is
 * still buffered is read once, and the wait status becomes the exit code.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/captured_process.h"
#include "platform/user_environment.h"
#include "platform/wait_status.h"

namespace olvane::platform {
namespace {

constexpr int kPollStepMs = 20;

class Pipe {
 public:
  Pipe() = default;
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    close_read();
    close_write();
  }
  // O_CLOEXEC keeps both ends out of the child; only the copies that dup2 makes on 1 and 2 stay
  // open there.
  bool open() { return ::pipe2(fds_.data(), O_CLOEXEC) == 0; }
  int read_end() const { return fds_[0]; }
  int write_end() const { return fds_[1]; }
  void close_read() { close_end(0); }
  void close_write() { close_end(1); }

 private:
  void close_end(int index) {
    if (fds_[index] >= 0) ::close(fds_[index]);
    fds_[index] = -1;
  }
  std::array<int, 2> fds_{-1, -1};
};

class SpawnSetup {
 public:
  SpawnSetup() { posix_spawn_file_actions_init(&actions); }
  ~SpawnSetup() { posix_spawn_file_actions_destroy(&actions); }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  posix_spawn_file_actions_t actions;
};

// Reads what is there; false once the pipe is at its end (or broken).
bool read_available(int fd, std::string& into) {
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      into.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // EAGAIN means the non-blocking pipe is empty for now but still open.
    if (got < 0 && errno == EAGAIN) return true;
    return false;
  }
}

void reap(pid_t pid, int& status) {
  // Retries only on EINTR, so the child is collected even when a signal interrupts the wait.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

OsResult<CapturedRun> run_captured(const std::string& program, const std::vector<std::string>& args,
                                   std::chrono::milliseconds limit) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  Pipe out, err;
  if (!out.open() || !err.open()) return last_os_error();
  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, out.write_end(), 1);
  posix_spawn_file_actions_adddup2(&setup.actions, err.write_end(), 2);
  // Closes every descriptor from 3 up in the child, our own pipe ends among them.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
  pid_t pid = 0;
  const int started =
      posix_spawn(&pid, program.c_str(), &setup.actions, nullptr, argv.data(), user_environment());
  // posix_spawn reports its failure as its return value, not through errno.
  if (started != 0) return os_error(started);
  // With our write ends closed, a pipe reports end of file once every copy held by the program or
  // its children is closed.
  out.close_write();
  err.close_write();
  for (int fd : {out.read_end(), err.read_end()})
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

  CapturedRun run;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool out_open = true, err_open = true;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    // Past the deadline the program is killed and reaped before the return, so a timeout does not
    // leave it running.
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      reap(pid, status);
      return os_error(ETIMEDOUT);
    }
    // A closed pipe gets fd -1, which poll skips.
    std::array<pollfd, 2> watched{pollfd{out_open ? out.read_end() : -1, POLLIN, 0},
                                  pollfd{err_open ? err.read_end() : -1, POLLIN, 0}};
    // The 20 ms wait bounds how late an exit or the deadline is noticed when neither pipe has
    // output.
    if (::poll(watched.data(), watched.size(), kPollStepMs) < 0 && errno != EINTR) {
      const int saved = errno;
      ::kill(pid, SIGKILL);
      reap(pid, status);
      return os_error(saved);
    }
    // revents also reports hang-up and errors, so a closed pipe is drained once more and then
    // marked done.
    if (out_open && watched[0].revents != 0) out_open = read_available(out.read_end(), run.out);
    if (err_open && watched[1].revents != 0) err_open = read_available(err.read_end(), run.err);
  }
  // The program has ended: take what its pipes hold now, without waiting for
  // a daemon it started that may keep them open.
  if (out_open) read_available(out.read_end(), run.out);
  if (err_open) read_available(err.read_end(), run.err);
  run.exit_code = exit_code_of(status);
  return run;
}

bool is_executable_file(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return ::access(path.c_str(), X_OK) == 0;
}

}  // namespace olvane::platform

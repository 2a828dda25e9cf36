/*
 * Starts other programs without a shell. SpawnPlan builds the argv and file actions that point
 * stdin and stdout at /dev/null. start_detached forks a middle process that starts a new session,
 * spawns the program and exits with the spawn's errno; the parent reaps that process and turns its
 * status into the result. open_with_default_application spawns gio directly and waits for it.
 * open_terminal tries its candidates through start_detached in turn.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/launcher.h"
#include "platform/user_environment.h"

namespace olvane::platform {
namespace {

class LaunchCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "launch"; }
  std::string message(int value) const override {
    // Values outside LaunchError fall through to the generic message below.
    switch (static_cast<LaunchError>(value)) {
      case LaunchError::kNoApplication:
        return "No hay ninguna aplicación asociada para abrir este elemento";
      case LaunchError::kNoFileManager:
        return "Ningún administrador de archivos ofrece una ventana de propiedades";
    }
    return "Error desconocido al iniciar el programa";
  }
};

// Arguments and file actions are prepared before fork, so that the forked
// child of this multi-threaded process only calls setsid, posix_spawnp and
// _exit.
class SpawnPlan {
 public:
  SpawnPlan(std::vector<std::string> args, const std::string& working_folder)
      : args_(std::move(args)) {
    // argv_ points into the strings of args_, which must not change while the plan lives. Copying
    // is deleted so that no copy's argv_ points into another object's strings.
    for (std::string& arg : args_) argv_.push_back(arg.data());
    argv_.push_back(nullptr);
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (!working_folder.empty())
      posix_spawn_file_actions_addchdir_np(&actions_, working_folder.c_str());
  }
  ~SpawnPlan() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnPlan(const SpawnPlan&) = delete;
  SpawnPlan& operator=(const SpawnPlan&) = delete;

  // The errno of the start, 0 on success.
  int spawn(pid_t* pid) const {
    // posix_spawnp returns the error rather than setting errno, so the middle process can pass it
    // on as its exit status.
    return posix_spawnp(pid, argv_[0], &actions_, nullptr, argv_.data(), user_environment());
  }

 private:
  std::vector<std::string> args_;
  std::vector<char*> argv_;
  posix_spawn_file_actions_t actions_;
};

OsResult<int> wait_exit_status(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return last_os_error();
  }
  // A program killed by a signal gives 128 plus the signal number.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool is_absent_program(const std::error_code& error) {
  // EACCES counts as absent too, so a candidate that cannot be executed moves open_terminal on to
  // the next one.
  return error == std::errc::no_such_file_or_directory || error == std::errc::permission_denied;
}

bool has_scheme(const std::string& target) {
  const auto colon = target.find(':');
  // Example: "mailto:x" passes with scheme "mailto", while "1a:x" fails on its first character.
  if (colon == std::string::npos || colon < 2) return false;  // "C:" is a drive, not a scheme
  const auto is_alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!is_alpha(target[0])) return false;
  for (std::size_t at = 1; at < colon; ++at) {
    const char c = target[at];
    if (!is_alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

}  // namespace

const std::error_category& launch_category() {
  static const LaunchCategory category;
  return category;
}

std::error_code make_error_code(LaunchError error) {
  return {static_cast<int>(error), launch_category()};
}

OsResult<void> start_detached(const std::vector<std::string>& argv,
                              const std::string& working_folder) {
  if (argv.empty()) return os_error(EINVAL);
  const SpawnPlan plan(argv, working_folder);
  const pid_t middle = ::fork();
  if (middle < 0) return last_os_error();
  if (middle == 0) {
    ::setsid();
    pid_t program = 0;
    ::_exit(plan.spawn(&program));
  }
  auto status = wait_exit_status(middle);
  if (!status) return tl::unexpected(status.error());
  // Example: a missing program makes the spawn return ENOENT, the middle process exits with 2, and
  // 2 is returned as ENOENT.
  if (*status != 0) return os_error(*status);
  return {};
}

OsResult<void> open_with_default_application(const std::string& target) {
  if (!target.empty() && target[0] == '/') {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) return last_os_error();
  } else if (!has_scheme(target)) {
    return os_error(EINVAL);
  }
  const SpawnPlan plan({"gio", "open", target}, {});
  pid_t gio = 0;
  // gio is spawned without a middle process because it is waited for here. Any nonzero exit of gio
  // is reported as kNoApplication.
  if (const int error = plan.spawn(&gio); error != 0) return os_error(error);
  auto status = wait_exit_status(gio);
  if (!status) return tl::unexpected(status.error());
  if (*status != 0) return tl::unexpected(make_error_code(LaunchError::kNoApplication));
  return {};
}

OsResult<void> open_terminal(const std::string& posix_folder) {
  struct stat info {};
  if (::stat(posix_folder.c_str(), &info) != 0) return last_os_error();
  if (!S_ISDIR(info.st_mode)) return os_error(ENOTDIR);
  std::vector<std::string> candidates;
  if (const char* chosen = std::getenv("TERMINAL"); chosen && *chosen) candidates.push_back(chosen);
  for (const char* name : {"x-terminal-emulator", "gnome-terminal", "konsole", "xterm"})
    candidates.push_back(name);
  std::error_code last = std::make_error_code(std::errc::no_such_file_or_directory);
  for (const std::string& program : candidates) {
    auto started = start_detached({program}, posix_folder);
    if (started) return {};
    // ENOENT or EACCES moves on to the next candidate, and the last such error is returned if
    // every candidate fails. Any other failure stops the search at once.
    if (!is_absent_program(started.error())) return started;
    last = started.error();
  }
  return tl::unexpected(last);
}

OsResult<void> open_in_code(const std::string& posix_path) {
  // The path is not checked here; code receives it exactly as given.
  return start_detached({"code", posix_path});
}

}  // namespace olvane::platform

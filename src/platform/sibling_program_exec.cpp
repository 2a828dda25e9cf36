/*
 * Finds a program beside the running executable through /proc/self/exe, and replaces the process
 * with a program via execv, passing the caller's argument list.
 */
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/sibling_program.h"

namespace olvane::platform {

OsResult<std::string> sibling_program_path(std::string_view name) {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length < 0) return last_os_error();
  // readlink truncates silently without a terminator, so a result that fills the whole buffer may
  // be cut short and is refused.
  if (static_cast<std::size_t>(length) == sizeof buffer) return os_error(ENAMETOOLONG);
  std::string path(buffer, static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return os_error(ENOENT);
  // Keeps everything through the last slash: "/opt/x/bin/launcher" gives "/opt/x/bin/" plus
  // `name`.
  path.resize(slash + 1);
  path += name;
  return path;
}

std::error_code replace_process(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // execv does not modify its arguments; the null entry after the loop ends argv.
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  // execv returns only on failure.
  return {errno, std::generic_category()};
}

}  // namespace olvane::platform

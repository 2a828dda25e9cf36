/*
 * Answers whether a Windows-style path names an existing non-folder on this machine.
 * posix_location turns the path into a POSIX path, and is_existing_file stats the result. Absolute
 * paths go through the drive map. Plain relative paths become relative POSIX paths. A root without
 * a drive, or the working folder's own drive prefix, is first completed from the working folder's
 * Windows form. Any other prefix yields no location.
 */
#include "platform/file_probe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/windows_path.h"

namespace olvane::platform {
namespace {

// U+F05C, the stand-in for a "\" inside a POSIX name.
constexpr std::string_view kBackslashStandIn = "\xEF\x81\x9C";

std::optional<std::string> working_folder() {
  std::string buffer(256, '\0');
  // getcwd fails with ERANGE while the buffer is too small, so the buffer doubles (256, 512, 1024,
  // ...); any other error gives none.
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  return buffer;
}

// A relative Windows path as a POSIX path relative to the working folder.
std::string relative_posix(std::string_view path) {
  std::string out;
  for (const std::string_view name : winpath::components(path)) {
    if (!out.empty()) out += '/';
    std::size_t start = 0;
    for (std::size_t found; (found = name.find(kBackslashStandIn, start)) != std::string_view::npos;
         start = found + kBackslashStandIn.size()) {
      out.append(name.substr(start, found - start));
      out += '\\';
    }
    out.append(name.substr(start));
  }
  return out.empty() ? std::string(".") : out;
}

// Where a Windows path lies on this machine, if anywhere.
std::optional<std::string> posix_location(const PathMap& drives, std::string_view path) {
  if (winpath::is_absolute(path)) return drives.to_posix(path);
  // A NUL byte would cut the path short once it is passed on as a C string, so such a path gets no
  // location.
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  const winpath::Prefix prefix = winpath::prefix(path);
  if (prefix.kind == winpath::PrefixKind::kNone && winpath::root(path).empty()) {
    return relative_posix(path);
  }
  // "\docs" and "C:docs" depend on the working folder's drive.
  const auto cwd = working_folder();
  const auto cwd_windows = cwd ? drives.to_windows(*cwd) : std::nullopt;
  if (!cwd_windows) return std::nullopt;
  if (prefix.kind == winpath::PrefixKind::kNone) {
    // The working folder supplies the drive: "D:\work" and "\docs" give "D:\docs".
    return drives.to_posix(std::string(cwd_windows->substr(0, 2)) + std::string(path));
  }
  if (prefix.kind == winpath::PrefixKind::kDrive &&
      winpath::drive_letter(path) == winpath::drive_letter(*cwd_windows)) {
    return drives.to_posix(winpath::join(*cwd_windows, path.substr(2)));
  }
  return std::nullopt;
}

}  // namespace

bool is_existing_file(const PathMap& drives, std::string_view path) {
  const auto location = posix_location(drives, path);
  if (!location) return false;
  struct stat info {};
  if (stat(location->c_str(), &info) != 0) return false;
  // stat follows links, so a dangling link counts as missing.
  return !S_ISDIR(info.st_mode);
}

}  // namespace olvane::platform

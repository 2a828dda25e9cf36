#include "app/startup_args.h"

#include "platform/file_probe.h"
#include "platform/file_uri.h"
#include "platform/text_case.h"
#include "platform/windows_path.h"

namespace olvane::app {
namespace {

using platform::ascii_lower;
using platform::trim_unicode_whitespace;

constexpr std::string_view kThisPcClass = "{20D04FE0-3AEA-1069-A2D8-08002B30309D}";
constexpr std::string_view kHomeClass = "{F874310E-B6B7-47DC-BC84-B9E6B38F5903}";
constexpr std::string_view kComputerFolder = "SHELL:MYCOMPUTERFOLDER";

// What the scan of the arguments found: the path, if any, and whether a
// select switch came before it.
struct ScanResult {
  std::optional<std::string> path;
  bool select = false;
};

std::string_view strip_quotes(std::string_view text) {
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return text;
}

ScanResult scan_arguments(std::span<const std::string> args) {
  ScanResult found;
  for (std::size_t index = 1; index < args.size(); ++index) {
    const std::string_view item = trim_unicode_whitespace(args[index]);
    if (item.empty()) continue;
    const std::string lower = ascii_lower(item);
    if (lower == "/select" || lower == "/select,") {
      found.select = true;
      continue;
    }
    if (item.size() > 8 && (item.starts_with("/select,") || item.starts_with("/SELECT,"))) {
      found.select = true;
      const std::string_view rest = strip_quotes(trim_unicode_whitespace(item.substr(8)));
      if (rest.empty()) continue;
      found.path = std::string(rest);
      return found;
    }
    if (lower == "/e" || lower == "/n" || lower == "/separate") continue;
    // A lone character is always a path; longer items starting "--" are switches.
    if (item.starts_with("--")) continue;
    found.path = std::string(strip_quotes(item));
    return found;
  }
  return found;
}

bool is_shell_location(std::string_view path) {
  return path.starts_with("::") || ascii_lower(path.substr(0, 6)) == "shell:";
}

// "This PC" and "Home" are the program's own home page; other shell locations
// belong to the system's file manager.
bool is_home_location(std::string_view path) {
  const std::string upper = platform::ascii_upper(path);
  return upper == kComputerFolder || upper.find(kThisPcClass) != std::string::npos ||
         upper.find(kHomeClass) != std::string::npos;
}

// A POSIX path or file URI from a desktop launcher, in its Windows form; any
// other text, or a place outside every drive, stays as it is.
std::string windows_form(std::string_view path, const platform::PathMap& drives) {
  const std::optional<std::string> posix =
      path.starts_with('/') ? std::optional<std::string>(path) : platform::file_uri_path(path);
  if (posix) {
    if (std::optional<std::string> converted = drives.to_windows(*posix)) return *converted;
  }
  return std::string(path);
}

}  // namespace

StartupDecision parse_startup_args(std::span<const std::string> args,
                                   const platform::PathMap& drives,
                                   const std::function<bool(std::string_view)>& is_file) {
  ScanResult found = scan_arguments(args);
  if (!found.path) return StartupNone{};
  if (is_shell_location(*found.path)) {
    if (is_home_location(*found.path)) return OpenPath{{std::string(kHomePath), std::nullopt}};
    return PassToExplorer{std::move(*found.path)};
  }
  std::string path = windows_form(*found.path, drives);
  if (found.select || is_file(path)) {
    const auto parent = winpath::parent(path);
    std::string folder = parent && !parent->empty() ? std::string(*parent) : std::string(kHomePath);
    return OpenPath{{std::move(folder), std::move(path)}};
  }
  return OpenPath{{std::move(path), std::nullopt}};
}

StartupDecision parse_startup_args(std::span<const std::string> args,
                                   const platform::PathMap& drives) {
  return parse_startup_args(args, drives, [&drives](std::string_view path) {
    return platform::is_existing_file(drives, path);
  });
}

}  // namespace olvane::app

// Start-up command line: turns the argument list the program was started with
// (or the one a second launch handed over) into one decision: show the default
// page, hand a shell location to the system's file manager, or open a place.
//
// The program may be registered as the folder handler, so it receives command
// lines in the folder handler's own form ("/select,C:\a\b.txt", "/e",
// "shell:Downloads", "::{CLSID}"). Desktop launchers on Linux may also pass a
// POSIX path ("/home/me/a.txt") or a file URI ("file:///home/me/a%20b.txt");
// such a path is turned into its Windows form through the drive map.
//
// Parsing is text work apart from at most one existence test of the path,
// which blocks briefly on the file system.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/path_map.h"

namespace olvane::app {

// The home page's virtual path.
inline constexpr std::string_view kHomePath = "olvane://home";

// The place the window is to open.
struct StartupPath {
  std::string path;                        // folder to show, or kHomePath
  std::optional<std::string> select_path;  // entry to select in it
  bool operator==(const StartupPath&) const = default;
};

// No argument names a path: the window shows its default page.
struct StartupNone {
  bool operator==(const StartupNone&) const = default;
};

// A shell location the program does not show itself, passed on unchanged.
struct PassToExplorer {
  std::string location;
  bool operator==(const PassToExplorer&) const = default;
};

// A place to open, with or without an entry to select.
struct OpenPath {
  StartupPath target;
  bool operator==(const OpenPath&) const = default;
};

using StartupDecision = std::variant<StartupNone, PassToExplorer, OpenPath>;

// `args[0]` is the program's own path and is skipped. `is_file` answers
// whether a Windows path names an existing file (not a folder); it is asked at
// most once, and only when no select switch came before the path.
[[nodiscard]] StartupDecision parse_startup_args(
    std::span<const std::string> args, const platform::PathMap& drives,
    const std::function<bool(std::string_view)>& is_file);

// The same, testing the path on the file system (platform::is_existing_file).
[[nodiscard]] StartupDecision parse_startup_args(std::span<const std::string> args,
                                                 const platform::PathMap& drives);

}  // namespace olvane::app

// Files on the desktop's shared clipboard, so that copying or cutting in the
// explorer and pasting in the desktop's file manager (or the reverse) works.
//
// Written as x-special/gnome-copied-files ("copy" or "cut", then one file URI
// a line), text/uri-list and the paths as text, plus
// application/x-kde-cutselection when cut. Read from
// x-special/gnome-copied-files, else text/uri-list with
// application/x-kde-cutselection for a cut. Paths cross the drive map both
// ways: a Windows path on no mapped drive, a URI outside every drive and any
// URI that is not a local file are left out.
//
// The calls run on the UI thread, as the Desktop's clipboard calls must.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/writer.h"
#include "platform/path_map.h"
#include "platform/result.h"
#include "shellint/desktop.h"

namespace olvane::shellint {

inline constexpr std::string_view kGnomeCopiedFiles = "x-special/gnome-copied-files";
inline constexpr std::string_view kUriList = "text/uri-list";
inline constexpr std::string_view kKdeCutSelection = "application/x-kde-cutselection";
inline constexpr std::string_view kPlainText = "text/plain";

// The reply of clipboard_get_files: {"paths": [...], "cut": boolean}.
struct ClipboardFiles {
  std::vector<std::string> paths;
  bool cut = false;
  bool operator==(const ClipboardFiles&) const = default;
};

// The targets that put `windows_paths` on the clipboard; empty when none of
// them maps to a local path.
[[nodiscard]] std::vector<ClipboardTarget> clipboard_targets_for(
    const platform::PathMap& drives, const std::vector<std::string>& windows_paths, bool cut);

// The files of a clipboard that holds the given targets (none: absent).
[[nodiscard]] ClipboardFiles clipboard_files_from(const platform::PathMap& drives,
                                                  const std::optional<std::string>& gnome_files,
                                                  const std::optional<std::string>& uri_list,
                                                  const std::optional<std::string>& kde_cut);

// An empty list (or one that maps to nothing) leaves the clipboard as it is.
[[nodiscard]] Result<void> clipboard_copy_files(Desktop& desktop, const platform::PathMap& drives,
                                                const std::vector<std::string>& paths, bool cut);

// Never fails: no clipboard, no file list, or an owner that does not answer
// within a second give an empty list and cut false.
[[nodiscard]] ClipboardFiles clipboard_get_files(Desktop& desktop, const platform::PathMap& drives);

void write_clipboard_files(json::Writer& writer, const ClipboardFiles& files);

}  // namespace olvane::shellint

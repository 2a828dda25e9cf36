/*
 * Converts between the drive map's Windows paths and the desktop clipboard's file targets, both
 * ways. clipboard_targets_for and clipboard_files_from are pure conversions; clipboard_copy_files
 * offers the built targets through the Desktop. clipboard_get_files first lists what the owner
 * holds, then reads only those targets under one shared deadline and hands their text to
 * clipboard_files_from. The GNOME list is preferred and the URI list is the fallback.
 */
#include "shellint/clipboard.h"

#include <algorithm>
#include <chrono>

#include "platform/file_uri.h"

namespace olvane::shellint {
namespace {

// How long a read waits for the clipboard's owner, in all.
constexpr std::chrono::seconds kReadLimit{1};

// Splits on newlines and drops one trailing carriage return per line, so "a\r\nb\n" gives
// ["a","b"]: a final newline adds no empty line, but "a\n\nb" keeps the empty middle line.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// URIs that are not local files or lie outside every mapped drive are skipped, not treated as a
// failure of the whole list.
void add_windows_path(const platform::PathMap& drives, std::string_view uri,
                      std::vector<std::string>& paths) {
  const auto posix = platform::file_uri_path(uri);
  if (!posix) return;
  if (auto windows = drives.to_windows(*posix)) paths.push_back(std::move(*windows));
}

// The separator goes between parts and the terminator only after a non-empty list: {u1,u2} with
// "\r\n","\r\n" gives "u1\r\nu2\r\n", and an empty list gives "".
template <class T>
std::string joined(const std::vector<T>& parts, std::string_view separator,
                   std::string_view terminator = {}) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += separator;
    out += part;
  }
  if (!parts.empty()) out += terminator;
  return out;
}

}  // namespace

std::vector<ClipboardTarget> clipboard_targets_for(const platform::PathMap& drives,
                                                   const std::vector<std::string>& windows_paths,
                                                   bool cut) {
  std::vector<std::string> posix_paths;
  std::vector<std::string> uris;
  // Windows paths on no mapped drive are dropped; the URI and POSIX lists keep the same length and
  // order.
  for (const std::string& path : windows_paths) {
    auto posix = drives.to_posix(path);
    if (!posix) continue;
    uris.push_back(platform::file_uri(*posix));
    posix_paths.push_back(std::move(*posix));
  }
  // When nothing mapped, no targets are returned, which clipboard_copy_files takes as leaving the
  // clipboard alone.
  if (uris.empty()) return {};
  std::vector<ClipboardTarget> targets;
  targets.push_back({std::string(kGnomeCopiedFiles),
                     std::string(cut ? "cut" : "copy") + "\n" + joined(uris, "\n")});
  // The URI list ends every line, the last included, with CRLF, as text/uri-list lines are
  // CRLF-terminated.
  targets.push_back({std::string(kUriList), joined(uris, "\r\n", "\r\n")});
  // The KDE marker is offered only for a cut; its absence reads as copy.
  if (cut) targets.push_back({std::string(kKdeCutSelection), "1"});
  targets.push_back({std::string(kPlainText), joined(posix_paths, "\n")});
  return targets;
}

ClipboardFiles clipboard_files_from(const platform::PathMap& drives,
                                    const std::optional<std::string>& gnome_files,
                                    const std::optional<std::string>& uri_list,
                                    const std::optional<std::string>& kde_cut) {
  ClipboardFiles files;
  if (gnome_files) {
    const auto lines = lines_of(*gnome_files);
    // A GNOME body whose first line is neither copy nor cut is ignored and the URI list is tried
    // instead; a valid one returns here even when no path maps.
    if (!lines.empty() && (lines.front() == "copy" || lines.front() == "cut")) {
      files.cut = lines.front() == "cut";
      for (std::size_t i = 1; i < lines.size(); ++i)
        add_windows_path(drives, lines[i], files.paths);
      return files;
    }
  }
  if (!uri_list) return files;
  for (const std::string_view line : lines_of(*uri_list))
    if (!line.empty() && !line.starts_with('#')) add_windows_path(drives, line, files.paths);
  // Cut needs at least one kept path and a KDE body starting with 1; an absent marker means copy.
  files.cut = !files.paths.empty() && kde_cut && kde_cut->starts_with('1');
  return files;
}

Result<void> clipboard_copy_files(Desktop& desktop, const platform::PathMap& drives,
                                  const std::vector<std::string>& paths, bool cut) {
  std::vector<ClipboardTarget> targets = clipboard_targets_for(drives, paths, cut);
  // Nothing mapped: success without offering anything, so the previous clipboard contents stay.
  if (targets.empty()) return {};
  if (!desktop.offer_clipboard(std::move(targets))) return fail("SetClipboardData CF_HDROP falló");
  return {};
}

ClipboardFiles clipboard_get_files(Desktop& desktop, const platform::PathMap& drives) {
  // One deadline covers the target listing and every read, so the whole call waits about a second
  // at most, however many targets it reads.
  const Deadline deadline = std::chrono::steady_clock::now() + kReadLimit;
  const std::vector<std::string> held = desktop.clipboard_targets(deadline);
  const auto holds = [&held](std::string_view target) {
    return std::find(held.begin(), held.end(), target) != held.end();
  };
  // Only targets the owner listed are read, so an absent target costs no request.
  const auto read = [&](std::string_view target) -> std::optional<std::string> {
    if (!holds(target)) return std::nullopt;
    return desktop.clipboard_contents(target, deadline);
  };
  if (auto gnome = read(kGnomeCopiedFiles)) {
    ClipboardFiles files = clipboard_files_from(drives, gnome, std::nullopt, std::nullopt);
    // A GNOME list that maps to no path falls through to the URI list rather than returning empty.
    if (!files.paths.empty()) return files;
  }
  const auto uri_list = read(kUriList);
  if (!uri_list) return {};
  // The KDE marker is read only once a URI list exists.
  return clipboard_files_from(drives, std::nullopt, uri_list, read(kKdeCutSelection));
}

// Writes {"paths":[...],"cut":bool} in that key order.
void write_clipboard_files(json::Writer& writer, const ClipboardFiles& files) {
  writer.begin_object();
  writer.key("paths");
  writer.string_list(files.paths);
  writer.key("cut");
  writer.boolean(files.cut);
  writer.end_object();
}

}  // namespace olvane::shellint

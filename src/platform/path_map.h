// Drive letters -> POSIX folders: how the Windows paths used above the platform
// layer reach the Linux file system, in the manner of Wine.
//
// C: is "/" unless told otherwise; more letters come from the environment
// variable OLVANE_DRIVES, e.g. "D:=/mnt/data;E:=/media/usb". Mapping is pure
// text work: it never touches the disk, never blocks, and a const PathMap may
// be used from any thread.
//
// A POSIX name may hold "\" and bytes that are not UTF-8, which Windows paths
// cannot carry. In a path such a name is written losslessly: "\" as U+F05C,
// each byte of an ill-formed sequence as U+F000 + the byte (U+F080..U+F0FF),
// and a real U+F05C or U+F080..U+F0FF of the name as its three bytes written
// the same way, so that every path maps back to the exact name it came from.
// Names shown to the user (display_name) keep U+FFFD for bad bytes instead.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace olvane::platform {

// A raw POSIX name as a lossless Windows path component (see above).
[[nodiscard]] std::string windows_name(std::string_view posix_name);

// The raw POSIX name of a Windows path component: the inverse of windows_name.
[[nodiscard]] std::string posix_name(std::string_view windows_component);

// A raw POSIX name as shown: "\" as U+F05C and every ill-formed UTF-8
// sequence as U+FFFD.
[[nodiscard]] std::string display_name(std::string_view posix_name);

// `name` inside the POSIX folder `folder`: "/a" and "b" give "/a/b", and so
// does "/a/" with "b".
[[nodiscard]] std::string join_posix(std::string_view folder, std::string_view name);

class PathMap {
 public:
  // Only C: = "/".
  PathMap();

  // The default map with the entries of OLVANE_DRIVES applied.
  [[nodiscard]] static PathMap from_environment();

  // The default map with the entries of `drives` applied: "X:=/posix/dir"
  // separated by ";". Letters are case-insensitive; an entry whose letter is
  // not A-Z or whose folder is not absolute is ignored; C: may be overridden.
  [[nodiscard]] static PathMap from_drives_text(std::string_view drives);

  // "C:\home\me\a.txt" -> "/home/me/a.txt". Only absolute paths on a mapped
  // drive map (UNC, verbatim and relative paths give none). "." and ".." are
  // resolved on the text as Windows does (".." at the root stays there), so
  // the result never leaves the drive's folder.
  [[nodiscard]] std::optional<std::string> to_posix(std::string_view windows_path) const;

  // "/home/me/a.txt" -> "C:\home\me\a.txt", through the drive whose folder
  // holds the path most closely (compared by whole components: "/data2" is
  // not inside "/data"). Relative paths and paths outside every drive give none.
  [[nodiscard]] std::optional<std::string> to_windows(std::string_view posix_path) const;

  // The mapped letters, upper-case, in order.
  [[nodiscard]] std::vector<char> letters() const;

  // The POSIX folder of a letter (either case), if mapped.
  [[nodiscard]] std::optional<std::string> root(char letter) const;

 private:
  std::map<char, std::string> roots_;
};

}  // namespace olvane::platform

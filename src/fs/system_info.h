// SystemInfo: the drives, quick-access places, elevation and home folder the
// sidebar shows; also read by the PC share and MCP servers.
//
// `system_info` and `list_drives` ask the system anew on every call (the
// mount table is read again only after it changed) and block (blocking pool). Any thread; nothing
// is shared between calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/writer.h"
#include "platform/path_map.h"
#include "platform/volumes.h"

namespace olvane::fs {

struct DriveInfo {
  std::string letter;      // "C:"
  std::string path;        // "C:\"
  std::string label;       // empty when none
  std::string fs_type;     // empty when the volume cannot be read
  std::string drive_type;  // "removable", "fixed", "network", "cdrom", "ramdisk", "unknown"
  std::uint64_t total_bytes = 0;
  std::uint64_t free_bytes = 0;
  std::uint64_t used_bytes = 0;  // total - free, 0 when free is larger
};

struct QuickAccessItem {
  std::string id;
  std::string name;
  std::string path;
  std::string icon;  // always equal to id
};

struct SystemInfo {
  std::vector<DriveInfo> drives;
  std::vector<QuickAccessItem> quick_access;  // home first, then existing known folders
  bool is_elevated = false;
  std::string home_dir;  // "C:\" when unknown or outside every drive
};

// One drive per mapped letter, in letter order; a letter whose folder lies on
// a pseudo file system (proc, sysfs, ...) is not a drive.
[[nodiscard]] std::vector<DriveInfo> list_drives(const platform::PathMap& drives);

// The drive of one letter (upper-case) as list_drives would give it, with
// `detail` of its volume; none for a letter that is not mapped or not a drive.
[[nodiscard]] std::optional<DriveInfo> drive_info(
    const platform::PathMap& drives, char letter,
    platform::VolumeDetail detail = platform::VolumeDetail::kAll);

[[nodiscard]] SystemInfo system_info(const platform::PathMap& drives);

void write_system_info(json::Writer& writer, const SystemInfo& info);

}  // namespace olvane::fs

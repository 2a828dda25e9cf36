/*
 * Gathers what the sidebar shows: one DriveInfo per mapped drive letter, read from the current
 * mount table; the quick-access places that exist; whether the process is elevated; and the home
 * folder. Every path is turned into a Windows path through the drive map. drive_on is the shared
 * step that turns one letter into a DriveInfo or nothing. list_drives reads the mount table once
 * and reuses it for every letter, while drive_info reads it for a single letter. write_system_info
 * then streams the record as one JSON object.
 */
#include "fs/system_info.h"

#include "platform/elevation.h"
#include "platform/file_stat.h"
#include "platform/known_folders.h"
#include "platform/volumes.h"

namespace olvane::fs {
namespace {

using platform::KnownFolder;

// A quick-access place: its id, which also serves as its icon, its Spanish display name and the
// known folder it resolves to.
struct Place {
  const char* id;
  const char* name;
  KnownFolder folder;
};

constexpr Place kPlaces[] = {
    {"desktop", "Escritorio", KnownFolder::kDesktop},
    {"downloads", "Descargas", KnownFolder::kDownloads},
    {"documents", "Documentos", KnownFolder::kDocuments},
    {"pictures", "Imágenes", KnownFolder::kPictures},
    {"videos", "Videos", KnownFolder::kVideos},
    {"music", "Música", KnownFolder::kMusic},
};

// kUnknown breaks out to the shared "unknown" return, which also covers any value outside the
// enumerators.
std::string drive_type_text(platform::DriveKind kind) {
  switch (kind) {
    case platform::DriveKind::kRemovable:
      return "removable";
    case platform::DriveKind::kFixed:
      return "fixed";
    case platform::DriveKind::kNetwork:
      return "network";
    case platform::DriveKind::kCdrom:
      return "cdrom";
    case platform::DriveKind::kRamdisk:
      return "ramdisk";
    case platform::DriveKind::kUnknown:
      break;
  }
  return "unknown";
}

}  // namespace

namespace {

std::optional<DriveInfo> drive_on(const platform::PathMap& drives, char letter,
                                  const std::vector<platform::MountInfo>& mounts,
                                  platform::VolumeDetail detail) {
  const auto root = drives.root(letter);
  // A letter without a root in the drive map is not a drive.
  if (!root) return std::nullopt;
  const platform::VolumeInfo volume = platform::volume_info(mounts, *root, detail);
  // A letter whose volume has a pseudo file system is dropped and not listed as a drive.
  if (platform::is_pseudo_file_system(volume.fs_type)) return std::nullopt;
  DriveInfo drive;
  // The braces choose the initializer-list constructor, so this builds the two characters of "C:"
  // and not a repeated character.
  drive.letter = std::string{letter, ':'};
  drive.path = drive.letter + '\\';
  drive.label = volume.label;
  drive.fs_type = volume.fs_type;
  drive.drive_type = drive_type_text(volume.kind);
  drive.total_bytes = volume.total_bytes;
  drive.free_bytes = volume.free_bytes;
  // Guarded subtraction: when free exceeds total, used is 0 instead of wrapping around as an
  // unsigned value.
  drive.used_bytes =
      volume.total_bytes >= volume.free_bytes ? volume.total_bytes - volume.free_bytes : 0;
  return drive;
}

}  // namespace

std::vector<DriveInfo> list_drives(const platform::PathMap& drives) {
  const platform::MountList mounts = platform::current_mounts();
  std::vector<DriveInfo> out;
  // Every letter uses the one mount list taken above; drives.letters() decides the order.
  for (const char letter : drives.letters())
    if (auto drive = drive_on(drives, letter, *mounts, platform::VolumeDetail::kAll))
      out.push_back(std::move(*drive));
  return out;
}

std::optional<DriveInfo> drive_info(const platform::PathMap& drives, char letter,
                                    platform::VolumeDetail detail) {
  return drive_on(drives, letter, *platform::current_mounts(), detail);
}

SystemInfo system_info(const platform::PathMap& drives) {
  SystemInfo info;
  const auto profile = platform::known_folder_path(KnownFolder::kProfile);
  // A profile folder that is missing, or that no drive maps, leaves home_dir at "C:\".
  const auto home = profile ? drives.to_windows(*profile) : std::nullopt;
  info.home_dir = home.value_or("C:\\");
  // Home always comes first and unconditionally, with a virtual path instead of a disk path.
  info.quick_access.push_back({"home", "Inicio", "olvane://home", "home"});
  for (const Place& place : kPlaces) {
    const auto posix = platform::known_folder_path(place.folder);
    // A known folder is listed only when it resolves, its target exists after following links, and
    // a drive maps it to a Windows path.
    if (!posix || !platform::stat_path(*posix, platform::FollowLinks::kYes)) continue;
    const auto path = drives.to_windows(*posix);
    if (!path) continue;
    info.quick_access.push_back({place.id, place.name, *path, place.id});
  }
  info.drives = list_drives(drives);
  info.is_elevated = platform::is_elevated();
  return info;
}

void write_system_info(json::Writer& writer, const SystemInfo& info) {
  writer.begin_object().key("drives").begin_array();
  for (const DriveInfo& drive : info.drives) {
    writer.begin_object().key("letter").string(drive.letter);
    writer.key("path").string(drive.path);
    writer.key("label").string(drive.label);
    writer.key("fs_type").string(drive.fs_type);
    writer.key("drive_type").string(drive.drive_type);
    writer.key("total_bytes").u64(drive.total_bytes);
    writer.key("free_bytes").u64(drive.free_bytes);
    writer.key("used_bytes").u64(drive.used_bytes);
    writer.end_object();
  }
  writer.end_array().key("quick_access").begin_array();
  for (const QuickAccessItem& item : info.quick_access) {
    writer.begin_object().key("id").string(item.id);
    writer.key("name").string(item.name);
    writer.key("path").string(item.path);
    writer.key("icon").string(item.icon).end_object();
  }
  writer.end_array();
  writer.key("is_elevated").boolean(info.is_elevated);
  writer.key("home_dir").string(info.home_dir);
  writer.end_object();
}

}  // namespace olvane::fs

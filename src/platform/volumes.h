// What the drive list shows about the volume that holds a folder: the Linux
// stand-in for GetDriveTypeW, GetVolumeInformationW and GetDiskFreeSpaceExW.
// The mount comes from /proc/self/mountinfo (the deepest mount point holding
// the folder; statfs names the type when no entry holds it), the label from /dev/disk/by-label,
// removability from /sys/dev/block, the sizes from statvfs.
//
// Calls read the file system and block (blocking pool). Any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace olvane::platform {

enum class DriveKind { kRemovable, kFixed, kNetwork, kCdrom, kRamdisk, kUnknown };

struct MountInfo {
  std::string mount_point;  // unescaped
  std::string fs_type;      // "ext4", "fuse.sshfs", ...
  std::string source;       // "/dev/sda1", "server:/export", ...
  unsigned major = 0;
  unsigned minor = 0;
};

struct VolumeInfo {
  std::string label;    // empty when the volume has none
  std::string fs_type;  // empty when no mount was found
  DriveKind kind = DriveKind::kUnknown;
  std::uint64_t total_bytes = 0;  // 0 when statvfs fails
  std::uint64_t free_bytes = 0;   // all free blocks, not only those the user may fill
};

// The mounts listed in a mountinfo text (the format of /proc/self/mountinfo).
[[nodiscard]] std::vector<MountInfo> parse_mountinfo(std::string_view text);

// The deepest mount whose mount point holds `posix_path` (compared by whole
// components), if any.
[[nodiscard]] std::optional<MountInfo> mount_holding(const std::vector<MountInfo>& mounts,
                                                     std::string_view posix_path);

// True for kernel file systems that are not storage (proc, sysfs, devtmpfs,
// cgroup, ...): such mounts are never shown as drives.
[[nodiscard]] bool is_pseudo_file_system(std::string_view fs_type);

// The kind of a mount from its file-system type and, for block devices, the
// removable flag of the device.
[[nodiscard]] DriveKind drive_kind(const MountInfo& mount);

// The file-system type name for a statfs f_type ("ext4" for ext2/3/4,
// "xfs", "tmpfs", "overlay", "fuse", ...), or empty when it is not known.
[[nodiscard]] std::string_view fs_type_from_magic(std::uint64_t magic);

// The mounts of this process's namespace; empty when mountinfo cannot be read.
[[nodiscard]] std::vector<MountInfo> read_mounts();

using MountList = std::shared_ptr<const std::vector<MountInfo>>;

// The mounts of the namespace this process had when the watch was made, read
// again only after the kernel reports a mount or unmount there (mountinfo
// signals POLLPRI on every change), so a request that checks paths does not
// read and parse the whole table each time. Thread-safe.
class MountWatch {
 public:
  MountWatch();
  ~MountWatch();
  MountWatch(const MountWatch&) = delete;
  MountWatch& operator=(const MountWatch&) = delete;

  // The table as it stands now; read anew on every call when mountinfo
  // could not be kept open.
  [[nodiscard]] MountList mounts();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The process's own watch: `MountWatch::mounts` of one shared watch.
[[nodiscard]] MountList current_mounts();

// How much `volume_info` finds out: everything, or only the type and the
// sizes (no label, and kind kUnknown: those read sysfs and /dev/disk).
enum class VolumeDetail { kAll, kTypeAndSize };

// Everything above for the volume holding `posix_path`.
[[nodiscard]] VolumeInfo volume_info(const std::vector<MountInfo>& mounts,
                                     const std::string& posix_path,
                                     VolumeDetail detail = VolumeDetail::kAll);

// The bytes an unprivileged user may still write on the volume that holds
// `posix_path`, or would hold it: for a path that does not exist yet, the
// nearest folder above it that does is asked (GetDiskFreeSpaceExW's
// FreeBytesAvailable). Fails with the errno of statvfs.
[[nodiscard]] OsResult<std::uint64_t> available_bytes(const std::string& posix_path);

}  // namespace olvane::platform

/*
 * Reads the mount table and answers questions about volumes from it: mountinfo lines become
 * MountInfo records, the deepest mount holding a path is picked by whole components, and its type,
 * label and removability are looked up in fixed lists, /dev/disk/by-label and /sys/dev/block.
 * MountWatch keeps /proc/self/mountinfo open and parses it again only after the kernel flags a
 * change with POLLPRI, under one mutex, handing out each parsed table as a shared immutable list.
 * volume_info combines a mount with statfs and statvfs; available_bytes climbs to the nearest
 * existing folder.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/unique_fd.h"
#include "platform/volumes.h"

namespace olvane::platform {
namespace {

namespace stdfs = std::filesystem;

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// Undoes the octal escapes of mountinfo ("\040" is a space).
std::string unescape_octal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs four bytes from i, the backslash and three octal digits; a trailing or
    // malformed backslash is copied as it is.
    if (text[i] == '\\' && i + 3 < text.size() && is_octal(text[i + 1]) && is_octal(text[i + 2]) &&
        is_octal(text[i + 3])) {
      // Example: "\040" gives 0*64 + 4*8 + 0 = 32, a space.
      out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                               (text[i + 3] - '0'));
      // Together with the loop's ++i this moves past all four bytes of the escape.
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Undoes the "\x20" escapes of /dev/disk/by-label names.
std::string unescape_hex(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
      // Example: "\x20" parses "20" in base 16 to 32, a space; two hex digits stay within one
      // byte.
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Compares whole components: mount point /mnt holds /mnt and /mnt/a but not /mntx, and "/" holds
// every absolute path.
bool holds(std::string_view mount_point, std::string_view path) {
  if (mount_point == "/") return !path.empty() && path.front() == '/';
  if (path.substr(0, mount_point.size()) != mount_point) return false;
  return path.size() == mount_point.size() || path[mount_point.size()] == '/';
}

bool is_one_of(std::string_view value, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool is_removable_device(unsigned major, unsigned minor) {
  std::error_code error;
  // canonical resolves the sysfs link for "major:minor" to the device's folder, whose parent is
  // the whole disk when the device is a partition.
  const stdfs::path device = stdfs::canonical(
      "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor), error);
  if (error) return false;
  // A partition has no flag of its own; its disk (the parent folder) has.
  for (const stdfs::path& folder : {device, device.parent_path()}) {
    std::ifstream flag(folder / "removable");
    char value = 0;
    // The first readable flag decides, '1' meaning removable; when neither folder has one the
    // device counts as not removable.
    if (flag >> value) return value == '1';
  }
  return false;
}

// Matches a label link either by the block device number it points to or by its canonical path
// equalling the mount's source; the first matching link wins.
std::string label_of(const MountInfo& mount) {
  std::error_code error;
  stdfs::directory_iterator labels("/dev/disk/by-label", error);
  if (error) return {};
  const stdfs::path source = stdfs::weakly_canonical(mount.source, error);
  for (const auto& link : labels) {
    struct stat target {};
    // stat follows the link, so target describes the block device the label points to.
    const bool same_device = stat(link.path().c_str(), &target) == 0 && S_ISBLK(target.st_mode) &&
                             major(target.st_rdev) == mount.major &&
                             minor(target.st_rdev) == mount.minor;
    std::error_code ignored;
    // The source is compared only when the mount has one and canonical succeeded for the link.
    const bool same_source =
        !mount.source.empty() && stdfs::canonical(link.path(), ignored) == source && !ignored;
    if (same_device || same_source) return unescape_hex(link.path().filename().string());
  }
  return {};
}

}  // namespace

// Each line has five leading fields (id, parent, major:minor, root, mount point), optional fields
// ended by a lone "-", then the type and the source; lines that cannot supply a type are skipped.
std::vector<MountInfo> parse_mountinfo(std::string_view text) {
  std::vector<MountInfo> mounts;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, mount_point;
    if (!(fields >> id >> parent >> device >> root >> mount_point)) continue;
    std::string field;
    // When no "-" appears the stream runs out, so reading the type below fails and the line is
    // dropped.
    while (fields >> field && field != "-") {
    }
    MountInfo mount;
    if (!(fields >> mount.fs_type)) continue;
    // A missing source leaves it empty instead of dropping the mount.
    fields >> mount.source;
    mount.mount_point = unescape_octal(mount_point);
    mount.source = unescape_octal(mount.source);
    // Example: "8:1" gives major 8 and minor 1; without a colon both stay 0.
    const std::size_t colon = device.find(':');
    if (colon != std::string::npos) {
      mount.major = static_cast<unsigned>(std::strtoul(device.c_str(), nullptr, 10));
      mount.minor = static_cast<unsigned>(std::strtoul(device.c_str() + colon + 1, nullptr, 10));
    }
    mounts.push_back(std::move(mount));
  }
  return mounts;
}

std::optional<MountInfo> mount_holding(const std::vector<MountInfo>& mounts,
                                       std::string_view posix_path) {
  const MountInfo* best = nullptr;
  // The longest holding mount point wins: for /home/a with mounts / and /home, /home is chosen.
  for (const MountInfo& mount : mounts) {
    if (!holds(mount.mount_point, posix_path)) continue;
    // A later mount on the same point hides the earlier one.
    if (best == nullptr || mount.mount_point.size() >= best->mount_point.size()) best = &mount;
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

bool is_pseudo_file_system(std::string_view fs_type) {
  return is_one_of(
      fs_type,
      {"proc",       "sysfs",      "devtmpfs",  "devpts",          "cgroup",      "cgroup2",
       "securityfs", "debugfs",    "tracefs",   "configfs",        "pstore",      "bpf",
       "mqueue",     "hugetlbfs",  "fusectl",   "autofs",          "binfmt_misc", "efivarfs",
       "nsfs",       "rpc_pipefs", "selinuxfs", "fuse.gvfsd-fuse", "fuse.portal"});
}

// Checks in order pseudo, network, optical and memory types; only then does a mount with a nonzero
// major ask sysfs for the removable flag, and anything left is fixed.
DriveKind drive_kind(const MountInfo& mount) {
  const std::string_view type = mount.fs_type;
  if (is_pseudo_file_system(type)) return DriveKind::kUnknown;
  if (is_one_of(type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs",
                       "9p", "fuse.sshfs", "fuse.rclone", "davfs", "fuse.davfs2"})) {
    return DriveKind::kNetwork;
  }
  if (is_one_of(type, {"iso9660", "udf"})) return DriveKind::kCdrom;
  if (is_one_of(type, {"tmpfs", "ramfs"})) return DriveKind::kRamdisk;
  if (mount.major != 0 && is_removable_device(mount.major, mount.minor)) {
    return DriveKind::kRemovable;
  }
  return DriveKind::kFixed;
}

std::string_view fs_type_from_magic(std::uint64_t magic) {
  struct Known {
    std::uint64_t magic;
    std::string_view name;
  };
  // The names are string literals, so the returned view stays valid for the whole program; an
  // unlisted magic gives an empty view.
  static constexpr Known kKnown[] = {
      {0xEF53, "ext4"},         {0x58465342, "xfs"},        {0x9123683E, "btrfs"},
      {0x01021994, "tmpfs"},    {0x858458F6, "ramfs"},      {0x794C7630, "overlay"},
      {0x2FC12FC1, "zfs"},      {0xF2F52010, "f2fs"},       {0x6969, "nfs"},
      {0xFF534D42, "cifs"},     {0xFE534D42, "smb3"},       {0x65735546, "fuse"},
      {0x4D44, "vfat"},         {0x2011BAB0, "exfat"},      {0x5346544E, "ntfs"},
      {0x9660, "iso9660"},      {0x15013346, "udf"},        {0x73717368, "squashfs"},
      {0x01021997, "9p"},       {0x00C36400, "ceph"},       {0x9FA0, "proc"},
      {0x62656572, "sysfs"},    {0x1CD1, "devpts"},         {0x63677270, "cgroup2"},
      {0x27E0EB, "cgroup"},     {0x3153464A, "jfs"},        {0x52654973, "reiserfs"},
      {0xCA451A4E, "bcachefs"}, {0x42494E4D, "binfmt_misc"}};
  for (const Known& known : kKnown) {
    if (known.magic == magic) return known.name;
  }
  return {};
}

// A file that cannot be opened gives an empty list, the same as a table with no lines.
std::vector<MountInfo> read_mounts() {
  std::ifstream file("/proc/self/mountinfo");
  if (!file) return {};
  std::stringstream text;
  text << file.rdbuf();
  return parse_mountinfo(text.str());
}

// Shared by all callers of one watch and guarded by its mutex: opened_by is the process that
// opened the kept descriptor, and mounts is the last parsed table, null until the first read.
struct MountWatch::State {
  std::mutex mutex;
  pid_t opened_by = 0;
  UniqueFd mountinfo;
  MountList mounts;

  // The kernel reports each change once per open file, to the first poll
  // after it; the mutex makes that poll and the read that follows one step.
  bool changed_since_read() const {
    pollfd watched{mountinfo.get(), POLLPRI, 0};
    // The zero timeout makes the poll only check, never wait; POLLERR counts as a change as well.
    return ::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLPRI | POLLERR)) != 0;
  }

  // The whole table from the kept descriptor; none when it cannot be read.
  std::optional<std::string> read_text() const {
    // Each read must start at the beginning of the table; a failed seek makes the caller fall back
    // to read_mounts.
    if (::lseek(mountinfo.get(), 0, SEEK_SET) != 0) return std::nullopt;
    std::string text;
    char chunk[8192];
    while (true) {
      const ssize_t got = ::read(mountinfo.get(), chunk, sizeof chunk);
      // Reads interrupted by a signal are retried; any other error drops the whole text.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return std::nullopt;
      if (got == 0) return text;
      text.append(chunk, static_cast<std::size_t>(got));
    }
  }
};

MountWatch::MountWatch() : state_(std::make_unique<State>()) {}

MountWatch::~MountWatch() = default;

// Callers share the cached table while no change is flagged; a new table replaces the pointer, so
// earlier holders keep the list they got unchanged.
MountList MountWatch::mounts() {
  const std::lock_guard lock(state_->mutex);
  // A forked child (which may have entered a namespace of its own) must not
  // share the parent's descriptor and its position: it opens its own.
  if (const pid_t pid = ::getpid(); pid != state_->opened_by) {
    state_->opened_by = pid;
    // A failed open leaves the descriptor invalid, and every later call in this process then
    // parses the file anew through read_mounts.
    state_->mountinfo = UniqueFd(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    // Dropping the table forces a read on the first call in the new process.
    state_->mounts.reset();
  }
  // This fallback table is not cached.
  if (!state_->mountinfo.valid()) return std::make_shared<std::vector<MountInfo>>(read_mounts());
  // Polled before reading: a change during the read is reported next time.
  if (state_->changed_since_read() || !state_->mounts) {
    const auto text = state_->read_text();
    if (!text) return std::make_shared<std::vector<MountInfo>>(read_mounts());
    state_->mounts = std::make_shared<std::vector<MountInfo>>(parse_mountinfo(*text));
  }
  return state_->mounts;
}

MountList current_mounts() {
  // Built on first call; its mutex serialises concurrent callers.
  static MountWatch watch;
  return watch.mounts();
}

VolumeInfo volume_info(const std::vector<MountInfo>& mounts, const std::string& posix_path,
                       VolumeDetail detail) {
  VolumeInfo info;
  std::error_code error;
  // Resolving symlinks lets a link into another mount match the mount of its target; when
  // canonical fails, as for a path that does not exist, the path is matched as given.
  const stdfs::path real = stdfs::canonical(posix_path, error);
  if (const auto mount = mount_holding(mounts, error ? posix_path : real.string())) {
    info.fs_type = mount->fs_type;
    if (detail == VolumeDetail::kAll) {
      info.kind = drive_kind(*mount);
      info.label = label_of(*mount);
    }
  } else if (struct statfs kind{}; statfs(posix_path.c_str(), &kind) == 0) {
    // No mount entry holds the path (a chroot, some containers): the kernel
    // still knows the file system.
    MountInfo unlisted;
    // An unknown magic leaves fs_type empty, and kind then stays kUnknown.
    unlisted.fs_type = fs_type_from_magic(static_cast<std::uint64_t>(kind.f_type));
    info.fs_type = unlisted.fs_type;
    // drive_kind sees major 0 here, so it never asks sysfs: the kind comes from the type alone,
    // otherwise it is fixed.
    if (detail == VolumeDetail::kAll && !unlisted.fs_type.empty()) info.kind = drive_kind(unlisted);
  }
  struct statvfs sizes {};
  if (statvfs(posix_path.c_str(), &sizes) == 0) {
    // Counts are in fragment units: 1000 blocks with f_frsize 4096 give 4,096,000 bytes; a failed
    // statvfs leaves both at 0.
    info.total_bytes = static_cast<std::uint64_t>(sizes.f_blocks) * sizes.f_frsize;
    info.free_bytes = static_cast<std::uint64_t>(sizes.f_bfree) * sizes.f_frsize;
  }
  return info;
}

OsResult<std::uint64_t> available_bytes(const std::string& posix_path) {
  std::string path = posix_path;
  struct statvfs sizes {};
  // On ENOENT the path loses its last component and is tried again: /data/new/file, then
  // /data/new, then /data, until one exists.
  while (::statvfs(path.c_str(), &sizes) != 0) {
    const auto slash = path.find_last_of('/');
    // Any other errno, a relative path with no slash left, or a root that fails returns the error
    // of the last statvfs.
    if (errno != ENOENT || slash == std::string::npos || path == "/") return last_os_error();
    // A slash at position 0 keeps "/", so /new is followed by /, the last path asked.
    path.resize(slash == 0 ? 1 : slash);
  }
  // f_bavail counts only the blocks an unprivileged user may fill, unlike the f_bfree used by
  // volume_info.
  return static_cast<std::uint64_t>(sizes.f_bavail) * sizes.f_frsize;
}

}  // namespace olvane::platform

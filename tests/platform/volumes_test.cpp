/*
 * Tests the mount-table helpers: parsing mountinfo text, finding the mount that holds a path,
 * mapping file-system types to drive kinds, describing a volume with or without a matching mount
 * line, and naming types from their magic numbers. It also tests MountWatch, which keeps its
 * parsed table until the mounts change. Most cases use the fixed kMountinfo text. The volume and
 * watch tests also read this process's real mounts.
 */
#include "platform/volumes.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>

#include <filesystem>

#include "platform/private_mounts.h"

namespace olvane::platform {
namespace {

// Nine lines in mountinfo field order: id, parent, major:minor, root, mount point, options,
// optional fields, a dash, type, source and super options. The USB mount point writes its space as
// the octal escape \040, and /data is mounted twice.
constexpr const char* kMountinfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
    "24 22 0:5 / /dev rw shared:2 - devtmpfs udev rw,size=10k\n"
    "25 22 0:30 / /tmp rw - tmpfs tmpfs rw\n"
    "26 22 8:17 / /media/ana/USB\\040STICK rw master:3 - vfat /dev/sdb1 rw\n"
    "27 22 0:40 / /mnt/share rw - cifs //server/share rw\n"
    "28 22 11:0 / /media/cd ro - iso9660 /dev/sr0 ro\n"
    "29 22 0:50 / /data rw - tmpfs tmpfs rw\n"
    "30 22 8:2 / /data rw - ext4 /dev/sda2 rw\n";

TEST(Volumes, ParsesMountinfoWithEscapes) {
  const auto mounts = parse_mountinfo(kMountinfo);
  ASSERT_EQ(mounts.size(), 9u);
  EXPECT_EQ(mounts[0].mount_point, "/");
  EXPECT_EQ(mounts[0].fs_type, "ext4");
  EXPECT_EQ(mounts[0].source, "/dev/sda1");
  EXPECT_EQ(mounts[0].major, 8u);
  EXPECT_EQ(mounts[0].minor, 1u);
  // Index 4 is the USB line, whose \040 escape must decode to a real space.
  EXPECT_EQ(mounts[4].mount_point, "/media/ana/USB STICK");
  EXPECT_EQ(mounts[5].source, "//server/share");
}

TEST(Volumes, FindsTheDeepestMountHoldingAPath) {
  const auto mounts = parse_mountinfo(kMountinfo);
  struct Case {
    std::string path, mount_point, fs_type;
  };
  // A path matches a mount point only at a whole component, so /tmp2/x falls back to / rather than
  // /tmp. With two mounts on /data, the later one in the list (ext4) must win.
  const Case cases[] = {
      {"/home/ana", "/", "ext4"},   {"/tmp", "/tmp", "tmpfs"},
      {"/tmp2/x", "/", "ext4"},     {"/media/ana/USB STICK/fotos", "/media/ana/USB STICK", "vfat"},
      {"/data/x", "/data", "ext4"},  // the later mount hides the earlier
      {"/proc/1", "/proc", "proc"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto mount = mount_holding(mounts, c.path);
    ASSERT_TRUE(mount);
    EXPECT_EQ(mount->mount_point, c.mount_point);
    EXPECT_EQ(mount->fs_type, c.fs_type);
  }
  // An empty table yields no mount at all rather than a default root.
  EXPECT_FALSE(mount_holding({}, "/x"));
}

TEST(Volumes, KindsFromFileSystemTypes) {
  struct Case {
    std::string fs_type;
    DriveKind kind;
    bool pseudo;
  };
  // Pseudo types give kUnknown, tmpfs is a ramdisk, nfs4 and fuse.sshfs count as network, and
  // overlay counts as fixed.
  const Case cases[] = {
      {"proc", DriveKind::kUnknown, true},    {"sysfs", DriveKind::kUnknown, true},
      {"cgroup2", DriveKind::kUnknown, true}, {"tmpfs", DriveKind::kRamdisk, false},
      {"nfs4", DriveKind::kNetwork, false},   {"fuse.sshfs", DriveKind::kNetwork, false},
      {"iso9660", DriveKind::kCdrom, false},  {"overlay", DriveKind::kFixed, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fs_type);
    MountInfo mount;
    mount.fs_type = c.fs_type;
    EXPECT_EQ(drive_kind(mount), c.kind);
    EXPECT_EQ(is_pseudo_file_system(c.fs_type), c.pseudo);
  }
}

TEST(Volumes, DescribesTheRootVolumeWithOrWithoutItsOwnMountEntry) {
  // A chroot or a container may list no mount for "/": the type then comes
  // from the kernel, so the system drive never looks unformatted.
  struct Case {
    const char* name;
    std::vector<MountInfo> mounts;
  };
  // In every case the root must get a non-empty type, a nonzero total, free space no greater than
  // total, and a known kind. This holds even when the table has no line for / or is empty.
  const Case cases[] = {
      {"this process's mounts", read_mounts()},
      {"a root entry", parse_mountinfo(kMountinfo)},
      {"no root entry", parse_mountinfo("23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
                                        "25 22 0:30 / /tmp rw - tmpfs tmpfs rw\n")},
      {"no mounts at all", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VolumeInfo root = volume_info(c.mounts, "/");
    EXPECT_FALSE(root.fs_type.empty());
    EXPECT_GT(root.total_bytes, 0u);
    EXPECT_LE(root.free_bytes, root.total_bytes);
    EXPECT_NE(root.kind, DriveKind::kUnknown);
  }
  // With no table at all, /proc/self is still expected to report proc with kind kUnknown, so the
  // type does not depend on the list.
  const VolumeInfo proc = volume_info(read_mounts(), "/proc/self");
  EXPECT_TRUE(is_pseudo_file_system(proc.fs_type));
  const VolumeInfo unlisted_proc = volume_info({}, "/proc/self");
  EXPECT_EQ(unlisted_proc.fs_type, "proc");
  EXPECT_EQ(unlisted_proc.kind, DriveKind::kUnknown);
}

TEST(Volumes, NamesFileSystemsFromTheirMagicNumbers) {
  struct Case {
    std::uint64_t magic;
    std::string_view name;
  };
  // Each row maps a magic number to a type name. A number missing from the table must give an
  // empty name.
  const Case cases[] = {{0xEF53, "ext4"},      {0x58465342, "xfs"},     {0x9123683E, "btrfs"},
                        {0x01021994, "tmpfs"}, {0x794C7630, "overlay"}, {0x2FC12FC1, "zfs"},
                        {0x6969, "nfs"},       {0xFF534D42, "cifs"},    {0x65735546, "fuse"},
                        {0x9FA0, "proc"},      {0x12345678, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.magic);
    EXPECT_EQ(fs_type_from_magic(c.magic), c.name);
  }
}

// The table is kept between calls, but never past a mount or unmount.
TEST(MountWatch, ReadsTheTableAgainOnlyAfterItChanged) {
  // The folder is built under the canonical temp path because its mount point is compared to this
  // string. A symlinked temp folder would otherwise never match.
  std::string folder =
      (std::filesystem::canonical(std::filesystem::temp_directory_path()) / "olvane-mounts-XXXXXX")
          .string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  // The mount and unmount run in a private mount namespace. The lambda returns 0, or the number of
  // the first step that failed. An empty outcome means such namespaces are unavailable, and the
  // test is skipped.
  const auto outcome = testing::in_private_mount_namespace([&] {
    MountWatch watch;
    const MountList first = watch.mounts();
    // A second read with nothing changed must equal the first list, and that list must not be
    // empty.
    if (first->empty() || watch.mounts() != first) return 1;
    if (::mount("none", folder.c_str(), "tmpfs", 0, nullptr) != 0) return 2;
    const auto mounted = mount_holding(*watch.mounts(), folder);
    if (!mounted || mounted->mount_point != folder || mounted->fs_type != "tmpfs") return 3;
    if (::umount(folder.c_str()) != 0) return 4;
    // After the unmount, the folder must belong to an enclosing mount again, which shows the watch
    // read the table anew.
    const auto unmounted = mount_holding(*watch.mounts(), folder);
    if (!unmounted || unmounted->mount_point == folder) return 5;
    return 0;
  });
  std::filesystem::remove(folder);
  if (!outcome) GTEST_SKIP() << "no user and mount namespaces here";
  EXPECT_EQ(*outcome, 0);
}

}  // namespace
}  // namespace olvane::platform

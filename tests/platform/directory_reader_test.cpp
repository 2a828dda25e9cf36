/*
 * Tests read_directory on real temporary folders. The cases cover entry types and link flags under
 * both detail levels, metadata under kFull, leaving out dot names, errno on failures to open, both
 * policies for entries whose metadata cannot be read, and folders large enough to cross the
 * batching and parallel statx thresholds.
 */
#include "platform/directory_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "fs/temp_tree.h"

namespace olvane::platform {
namespace {

using olvane::testing::TempTree;

// Entries are keyed by name, so the count checks rely on every name being unique.
std::map<std::string, DirEntry> by_name(const std::vector<DirEntry>& entries) {
  std::map<std::string, DirEntry> out;
  for (const DirEntry& entry : entries) out[entry.name] = entry;
  return out;
}

TEST(DirectoryReader, ReportsTypesLinksAndMetadata) {
  TempTree tree;
  tree.file("file.txt", "hello");
  tree.file(".hidden", "x");
  tree.folder("sub");
  const auto readonly = tree.file("readonly.txt", "abc");
  chmod(readonly.c_str(), 0444);
  std::filesystem::create_symlink(tree.root() / "sub", tree.root() / "link-to-sub");
  std::filesystem::create_symlink(tree.root() / "file.txt", tree.root() / "link-to-file");
  // A dangling link is reported as a link but not as a folder, since it has no target to describe.
  std::filesystem::create_symlink(tree.root() / "gone", tree.root() / "dangling");
  // The name holds a byte that is not valid UTF-8; it must still be listed unchanged.
  const std::string odd_name = std::string("bad\xFF") + "name";
  tree.file(odd_name, "");

  for (const EntryDetail detail : {EntryDetail::kFull, EntryDetail::kTypes}) {
    SCOPED_TRACE(detail == EntryDetail::kFull ? "full" : "types");
    ReadOptions options;
    options.detail = detail;
    const auto entries = read_directory(tree.root().string(), options);
    ASSERT_TRUE(entries);
    auto found = by_name(*entries);
    // Eight entries: "." and ".." are not reported, and hidden names are included by default.
    ASSERT_EQ(found.size(), 8u);
    struct Case {
      std::string name;
      bool is_dir, is_symlink;
    };
    const Case cases[] = {{"file.txt", false, false},  {".hidden", false, false},
                          {"sub", true, false},        {"readonly.txt", false, false},
                          {"link-to-sub", true, true}, {"link-to-file", false, true},
                          {"dangling", false, true},   {odd_name, false, false}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_TRUE(found.count(c.name));
      EXPECT_EQ(found[c.name].is_dir, c.is_dir);
      EXPECT_EQ(found[c.name].is_symlink, c.is_symlink);
      // With kTypes the type and link flags are still filled, but no metadata is.
      EXPECT_EQ(found[c.name].has_metadata, detail == EntryDetail::kFull);
    }
    if (detail == EntryDetail::kFull) {
      EXPECT_EQ(found["file.txt"].stat.size, 5u);
      EXPECT_TRUE(found["file.txt"].stat.is_owner_writable());
      EXPECT_FALSE(found["readonly.txt"].stat.is_owner_writable());
      // A link describes itself: its size is the length of its target text.
      EXPECT_EQ(found["link-to-file"].stat.size, (tree.root() / "file.txt").string().size());
      EXPECT_GT(found["file.txt"].stat.modified_ms, 0);
      EXPECT_GT(found["file.txt"].stat.created_ms, 0);
    }
  }
}

TEST(DirectoryReader, LeavesOutDotNamesWhenAsked) {
  TempTree tree;
  tree.file(".hidden");
  tree.folder(".config");
  tree.file("shown");
  ReadOptions options;
  options.include_hidden = false;
  const auto entries = read_directory(tree.root().string(), options);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ(entries->front().name, "shown");
}

TEST(DirectoryReader, OpeningFailuresCarryTheErrno) {
  TempTree tree;
  const auto file = tree.file("plain.txt");
  const auto locked = tree.folder("locked");
  // Mode 000 makes the folder unreadable to anyone but root.
  chmod(locked.c_str(), 0);
  struct Case {
    std::string path;
    int error;
  };
  // root reads a mode 000 folder all the same.
  const Case cases[] = {{(tree.root() / "missing").string(), ENOENT},
                        {file.string(), ENOTDIR},
                        {locked.string(), geteuid() == 0 ? 0 : EACCES}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto entries = read_directory(c.path, {});
    if (c.error == 0) {
      EXPECT_TRUE(entries);
    } else {
      ASSERT_FALSE(entries);
      // The error is the errno value from the failed open.
      EXPECT_EQ(entries.error().value(), c.error);
    }
  }
}

// A folder with read but no search permission: the names can be read, the
// metadata cannot. Root is never denied, so as root the reading runs in a
// child process that has given up root for "nobody".
TEST(DirectoryReader, UnreadableEntriesFollowThePolicy) {
  TempTree tree;
  // The tree root is opened up to 0755 so that an unprivileged child can still reach the folder
  // below it.
  chmod(tree.root().c_str(), 0755);
  const auto folder = tree.folder("names-only");
  tree.file("names-only/a.txt", "abc");
  tree.folder("names-only/sub");
  // 0444 allows listing the names but not the search needed to stat the entries.
  chmod(folder.c_str(), 0444);
  const auto check = [&]() -> bool {
    const auto kept = read_directory(folder.string(), {});
    if (!kept || kept->size() != 2) return false;
    for (const DirEntry& entry : *kept) {
      // By default such entries are kept without metadata and with size 0. is_dir still comes from
      // the type the listing itself gives.
      if (entry.has_metadata || entry.is_dir != (entry.name == "sub") || entry.stat.size != 0) {
        return false;
      }
    }
    ReadOptions skip;
    skip.unreadable = UnreadableEntries::kSkip;
    const auto skipped = read_directory(folder.string(), skip);
    return skipped && skipped->empty();
  };
  if (geteuid() != 0) {
    EXPECT_TRUE(check());
    return;
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // setgid must come before setuid: once the user id is dropped, the process can no longer
    // change its group.
    const bool ok = setgid(65534) == 0 && setuid(65534) == 0 && check();
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(DirectoryReader, ReadsLargeFoldersCompletely) {
  TempTree tree;
  // Each file's content is its own number, so its size equals the digit count taken from the name
  // between "f" and ".dat".
  constexpr int kCount = 5000;  // past the batch size and the parallel statx threshold
  for (int i = 0; i < kCount; ++i) tree.file("f" + std::to_string(i) + ".dat", std::to_string(i));
  const auto entries = read_directory(tree.root().string(), {});
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), static_cast<std::size_t>(kCount));
  for (const DirEntry& entry : *entries) {
    const std::string number = entry.name.substr(1, entry.name.size() - 5);
    ASSERT_EQ(entry.stat.size, number.size()) << entry.name;
  }
}

}  // namespace
}  // namespace olvane::platform

/*
 * Checks the copy machinery. copy_new_file_at copies one named file between two OpenFolders in
 * chunks, reporting each chunk to a callback that can stop the copy. ReplacingFile writes into a
 * temporary and then commits it under the final name, either replacing what is there or only where
 * the name is free. remove_stale_temporaries clears temporaries left behind by killed copies, and
 * lies_within compares paths by what they resolve to. Failed copies report a CopyStage, and the
 * failure cases check that the target folder is left with no temporary.
 */
#include "platform/file_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace olvane::platform {
namespace {

using olvane::testing::read_file;
using olvane::testing::TempDir;
using olvane::testing::write_file;
namespace stdfs = std::filesystem;

// The chunk size passed to every copy. The "several chunks" case uses two chunks plus 7 bytes, so
// its last chunk is short.
constexpr std::size_t kChunk = 1024 * 1024;

// The names are sorted so that comparisons with expected lists do not depend on the folder's
// listing order.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : stdfs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class FileCopyAt : public ::testing::Test {
 protected:
  FileCopyAt() {
    stdfs::create_directory(dir_ / "from");
    stdfs::create_directory(dir_ / "to");
  }

  // Both folders are opened fresh for each call. ASSERT cannot be used in a function that returns
  // a value, hence EXPECT.
  tl::expected<void, CopyFailure> copy(const std::string& name, std::uint64_t size,
                                       const ChunkCopied& on_chunk) {
    auto from = OpenFolder::open(dir_ / "from");
    auto to = OpenFolder::open(dir_ / "to");
    EXPECT_TRUE(from && to);
    return copy_new_file_at(*from, *to, name, size, kChunk, on_chunk);
  }

  TempDir dir_;
};

TEST_F(FileCopyAt, CopiesUpToTheKnownLengthOrTheEndWhenThereIsNone) {
  struct Case {
    const char* label;
    std::size_t length;
    std::uint64_t told_size;  // what the caller read before opening
    std::size_t copied;
  };
  // told_size is only a hint. With 0, the copy reads to end of file, copying 300 bytes. If the
  // file shrank to 10 bytes after the caller saw 4000, only 10 are copied. If it grew from 10 to
  // 4000, all 4000 are copied.
  const Case cases[] = {
      {"empty", 0, 0, 0},
      {"small", 5000, 5000, 5000},
      {"several chunks", 2 * kChunk + 7, 2 * kChunk + 7, 2 * kChunk + 7},
      {"no length known, as in /proc", 300, 0, 300},
      {"shrank after the look", 10, 4000, 10},
      {"grew after the look", 4000, 10, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string content(c.length, 'x');
    write_file(dir_ / "from/f.bin", content);
    // The previous case's target is removed because the copy only makes new files, and would
    // otherwise fail with the name taken.
    stdfs::remove(dir_ / "to/f.bin");
    std::uint64_t reported = 0;
    auto copied = copy("f.bin", c.told_size, [&](std::uint64_t bytes) {
      reported += bytes;
      return true;
    });
    ASSERT_TRUE(copied) << copied.error().error.message();
    EXPECT_EQ(read_file(dir_ / "to/f.bin"), content.substr(0, c.copied));
    // The sum of the byte counts passed to the callback must equal the bytes written.
    EXPECT_EQ(reported, c.copied);
    // f.bin must be the only name in the folder, so no temporary is left beside it.
    EXPECT_EQ(names_in(dir_ / "to"), std::vector<std::string>{"f.bin"});
  }
}

TEST_F(FileCopyAt, FailuresLeaveNoTemporaryFileAndKeepTheTarget) {
  write_file(dir_ / "from/f.txt", "new");
  stdfs::create_symlink("f.txt", dir_ / "from/link");
  struct Case {
    const char* label;
    std::string name;
    bool target_taken;
    bool stop;
    CopyStage stage;
  };
  // A link in the source folder is not followed: it fails at kOpenSource, just like a missing
  // source. With stop set, the callback returns false and the copy ends at kStopped.
  const Case cases[] = {
      {"name taken meanwhile", "f.txt", true, false, CopyStage::kTargetTaken},
      {"stopped by the callback", "f.txt", false, true, CopyStage::kStopped},
      {"a link is not followed", "link", false, false, CopyStage::kOpenSource},
      {"missing source", "gone", false, false, CopyStage::kOpenSource},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The target folder is recreated empty for each case, so a leftover from one case cannot show
    // up in the next.
    stdfs::remove_all(dir_ / "to");
    stdfs::create_directory(dir_ / "to");
    if (c.target_taken) write_file(dir_ / ("to/" + c.name), "old");
    auto copied = copy(c.name, 3, [&](std::uint64_t) { return !c.stop; });
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error().stage, c.stage);
    // With the name taken, the old content and the single name must survive. The copy neither
    // overwrote the file nor left a temporary.
    if (c.target_taken) {
      EXPECT_EQ(read_file(dir_ / ("to/" + c.name)), "old");
      EXPECT_EQ(names_in(dir_ / "to"), std::vector<std::string>{c.name});
    } else {
      EXPECT_TRUE(names_in(dir_ / "to").empty());
    }
  }
}

// Whether files in `folder` can be made without a name.
bool has_unnamed_files(const std::string& folder) {
  // O_TMPFILE asks for a file with no name in the folder. Failure means this file system cannot
  // give one, so temporaries there carry names.
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

TEST(ReplacingFile, AKilledCopyLeavesNothingBehind) {
  TempDir dir;
  const std::string target = dir / "big.bin";
  // The copy runs in a child that is killed with SIGKILL after a write, so no destructor or
  // cleanup code runs.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto file = ReplacingFile::create(target);
    const std::string chunk(1 << 20, 'x');
    // The child kills itself only after a successful create and write. Otherwise it calls
    // _exit(1), and the WIFSIGNALED check below reports that.
    if (file && file->write(chunk)) ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not write its file";
  // An unnamed temporary disappears once the killed process's descriptors close, leaving nothing.
  // Otherwise exactly one named temporary stays.
  if (has_unnamed_files(dir.path()))
    EXPECT_TRUE(names_in(dir.path()).empty());
  else
    EXPECT_EQ(names_in(dir.path()).size(), 1u);
  // The next copy into the folder clears what a file system without unnamed files kept.
  auto folder = OpenFolder::open(dir.path());
  ASSERT_TRUE(folder);
  remove_stale_temporaries(*folder);
  EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(ReplacingFile, CommitsReplacingOrOnlyWhereFree) {
  TempDir dir;
  write_file(dir / "taken", "old");
  auto folder = OpenFolder::open(dir.path());
  ASSERT_TRUE(folder);
  struct Case {
    const char* name;
    bool only_if_free;
    std::error_code error;
    const char* content_after;
  };
  // commit_if_free on the taken name fails with file_exists and keeps "old", while plain commit
  // replaces it. Either form creates a free name.
  const Case cases[] = {
      {"taken", true, std::make_error_code(std::errc::file_exists), "old"},
      {"taken", false, {}, "new"},
      {"free", true, {}, "new"},
      {"free2", false, {}, "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.only_if_free ? " if free" : " replacing"));
    auto file = ReplacingFile::create_at(*folder, c.name);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write(std::string("new")));
    // A successful commit is mapped to an empty error_code, so both outcomes compare against one
    // field.
    const auto committed = c.only_if_free ? file->commit_if_free() : file->commit();
    EXPECT_EQ(committed ? std::error_code() : committed.error(), c.error);
    EXPECT_EQ(read_file(dir / c.name), c.content_after);
  }
  // Only the three committed names exist. No temporary is left after any commit, including the
  // refused one.
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"free", "free2", "taken"}));
}

TEST(StaleTemporaries, OnlyUnlockedFilesOfTheExactNameMarkedAsOursGo) {
  TempDir dir;
  // The mark a copy sets on its temporary once it holds the lock.
  const auto mark = [&](const std::string& name) {
    return ::setxattr((dir / name).c_str(), "user.olvane.leftover", "1", 1, 0) == 0;
  };
  struct Case {
    std::string name;
    bool marked;
    bool removed;
  };
  // Only the marked name with 16 lowercase hex digits is removed. Uppercase digits, one digit
  // short, an added extension, no leading dot, another token, or a missing mark each keep the
  // file.
  const Case cases[] = {
      {".olvane-0123456789abcdef.part", true, true},
      {".olvane-3333333333333333.part", false, false},  // a user's file of that shape
      {".olvane-0123456789ABCDEF.part", true, false},
      {".olvane-0123456789abcde.part", true, false},
      {".olvane-0123456789abcdef.part.txt", true, false},
      {"olvane-0123456789abcdef.part", true, false},
      {".olvane-notatokenatall.part", true, false},
  };
  for (const Case& c : cases) {
    write_file(dir / c.name, "x");
    // If the file system refuses the attribute, the whole test is skipped, since removal depends
    // on the mark.
    if (c.marked && !mark(c.name)) GTEST_SKIP() << "this file system keeps no extended attributes";
  }
  // One being written by a running copy, which holds its lock.
  const std::string busy = ".olvane-fedcba9876543210.part";
  write_file(dir / busy, "x");
  ASSERT_TRUE(mark(busy));
  // An exclusive flock held on this descriptor acts as a running copy. The file matches the name
  // and is marked, yet must stay.
  const int held = ::open((dir / busy).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // Folders and links of that name are never ours.
  stdfs::create_directory(dir / ".olvane-1111111111111111.part");
  // The link points at the busy file, so both the link and the file behind it must remain.
  stdfs::create_symlink(dir / busy, dir / ".olvane-2222222222222222.part");

  auto folder = OpenFolder::open(dir.path());
  ASSERT_TRUE(folder);
  remove_stale_temporaries(*folder);
  ::close(held);
  for (const Case& c : cases) EXPECT_EQ(stdfs::exists(dir / c.name), !c.removed) << c.name;
  EXPECT_TRUE(stdfs::exists(dir / busy));
  EXPECT_TRUE(stdfs::is_directory(dir / ".olvane-1111111111111111.part"));
  EXPECT_TRUE(stdfs::is_symlink(dir / ".olvane-2222222222222222.part"));
}

TEST(LiesWithin, ComparesWhatPathsAreNotHowTheyAreWritten) {
  TempDir dir;
  stdfs::create_directories(dir / "x/src/sub");
  stdfs::create_directories(dir / "x/src2");
  stdfs::create_directory_symlink(dir / "x/src", dir / "x/into-src");
  stdfs::create_directory_symlink(dir / "x", dir / "x/src/up");
  // The source is resolved with links followed, so lies_within compares against the real folder.
  const auto source = stat_path(dir / "x/src", FollowLinks::kYes);
  ASSERT_TRUE(source);
  struct Case {
    std::string path;
    bool within;
  };
  // A trailing slash, "./" and a path through into-src still count as inside, even below levels
  // that do not exist yet. up is a link from src back to x, so src/up/src2 is outside. src2 shares
  // the text prefix of src but is outside too.
  const Case cases[] = {
      {dir / "x/src", true},          {dir / "x/src/", true},
      {dir / "x/./src/sub", true},    {dir / "x/src/sub/new/deeper", true},
      {dir / "x/into-src/new", true}, {dir / "x/src/up/src2", false},
      {dir / "x/src2", false},        {dir / "x", false},
      {dir / "x/src2/new", false},    {"/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(lies_within(c.path, *source), c.within) << c.path;
}

}  // namespace
}  // namespace olvane::platform

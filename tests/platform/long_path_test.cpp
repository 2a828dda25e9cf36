/*
 * Tests open_long_path, which opens a path below a folder descriptor or AT_FDCWD however long the
 * whole path is. It runs against a tree 1500 folders deep. open_and_read turns each answer into
 * either the file's first bytes or "errno N", so every case compares a single string.
 */
#include "platform/long_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/deep_tree.h"
#include "platform/temp_dir.h"

namespace olvane::platform {
namespace {

using olvane::testing::DeepTree;
using olvane::testing::TempDir;

// What open_long_path answers: the first bytes of the file, or the errno.
std::string open_and_read(int base_fd, const std::string& path, int flags) {
  auto opened = open_long_path(base_fd, path, flags);
  if (!opened) return "errno " + std::to_string(opened.error().value());
  char buffer[16] = {};
  const ssize_t got = ::read(opened->get(), buffer, sizeof buffer);
  // When the descriptor opened but read fails, the answer is "opened", so a success with no
  // readable bytes is still told apart from an errno.
  return got < 0 ? "opened" : std::string(buffer, static_cast<std::size_t>(got));
}

std::string doubled(const std::string& path) {
  std::string out;
  // Every slash becomes two, so "ddd/ddd" becomes "ddd//ddd". This checks that empty pieces
  // between slashes are skipped.
  for (const char c : path) out.append(c == '/' ? "//" : std::string(1, c));
  return out;
}

TEST(LongPath, OpensPathsOfAnyLength) {
  TempDir dir;
  olvane::testing::write_file(dir.path() / "near.txt", "near");
  // 1500 levels of "ddd/" make about 6000 bytes, past Linux's PATH_MAX of 4096, so a single plain
  // open could not take the whole path.
  const DeepTree deep(dir.path(), 1500, "ddd", "leaf.txt", "leaf");
  const std::string top = dir.path().string();
  const std::string below = deep.deepest_below("", '/').substr(1);  // "ddd/ddd/.../ddd"
  const int top_fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(top_fd, 0);
  struct Case {
    std::string what;
    int base;
    std::string path;
    int flags;
    std::string answer;
  };
  // The cases cover these failures. A missing folder partway fails with ENOENT. O_DIRECTORY on the
  // leaf file fails with ENOTDIR. A single 5000-byte name is longer than any one name the file
  // system allows, so no splitting helps and ENAMETOOLONG comes back.
  const Case cases[] = {
      {"a short path", AT_FDCWD, top + "/near.txt", O_RDONLY, "near"},
      {"a long absolute path", AT_FDCWD, top + "/" + below + "/leaf.txt", O_RDONLY, "leaf"},
      {"a long path below an open folder", top_fd, below + "/leaf.txt", O_RDONLY, "leaf"},
      {"doubled slashes", top_fd, doubled(below) + "//leaf.txt", O_RDONLY, "leaf"},
      {"a missing folder on the way", top_fd, "ddd/missing/" + below + "/leaf.txt", O_RDONLY,
       "errno " + std::to_string(ENOENT)},
      {"a file where the last piece wants a folder", top_fd, below + "/leaf.txt",
       O_RDONLY | O_DIRECTORY, "errno " + std::to_string(ENOTDIR)},
      {"a name longer than any piece", top_fd, std::string(5000, 'n'), O_RDONLY,
       "errno " + std::to_string(ENAMETOOLONG)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(open_and_read(c.base, c.path, c.flags), c.answer);
  }
  ::close(top_fd);
}

}  // namespace
}  // namespace olvane::platform

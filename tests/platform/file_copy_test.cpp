#include "platform/file_copy.h"

#include <gtest/gtest.h>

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

constexpr std::size_t kChunk = 1024 * 1024;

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
    stdfs::remove(dir_ / "to/f.bin");
    std::uint64_t reported = 0;
    auto copied = copy("f.bin", c.told_size, [&](std::uint64_t bytes) {
      reported += bytes;
      return true;
    });
    ASSERT_TRUE(copied) << copied.error().error.message();
    EXPECT_EQ(read_file(dir_ / "to/f.bin"), content.substr(0, c.copied));
    EXPECT_EQ(reported, c.copied);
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
  const Case cases[] = {
      {"name taken meanwhile", "f.txt", true, false, CopyStage::kTargetTaken},
      {"stopped by the callback", "f.txt", false, true, CopyStage::kStopped},
      {"a link is not followed", "link", false, false, CopyStage::kOpenSource},
      {"missing source", "gone", false, false, CopyStage::kOpenSource},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    stdfs::remove_all(dir_ / "to");
    stdfs::create_directory(dir_ / "to");
    if (c.target_taken) write_file(dir_ / ("to/" + c.name), "old");
    auto copied = copy(c.name, 3, [&](std::uint64_t) { return !c.stop; });
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error().stage, c.stage);
    if (c.target_taken) {
      EXPECT_EQ(read_file(dir_ / ("to/" + c.name)), "old");
      EXPECT_EQ(names_in(dir_ / "to"), std::vector<std::string>{c.name});
    } else {
      EXPECT_TRUE(names_in(dir_ / "to").empty());
    }
  }
}

}  // namespace
}  // namespace olvane::platform

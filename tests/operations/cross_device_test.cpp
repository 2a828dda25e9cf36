// Copies and moves that leave the file system of the source: E: is a folder
// on the tmpfs at /dev/shm, P: is /proc/self, whose mem file fails to read.
#include <stdlib.h>
#include <sys/stat.h>

#include "operations_fixture.h"

namespace olvane::operations {
namespace {

using olvane::testing::OperationsTest;
using olvane::testing::read_file;
namespace stdfs = std::filesystem;

// One folder on /dev/shm for the whole run (empty when there is none); each
// test empties it when it ends.
const std::string& shm_folder() {
  static const std::string folder = [] {
    std::string pattern = "/dev/shm/olvane-ops-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
  }();
  return folder;
}

class CrossDevice : public OperationsTest {
 protected:
  CrossDevice() : OperationsTest(";E:=" + shm_folder() + ";P:=/proc/self") {}
  ~CrossDevice() override {
    std::error_code ignored;
    if (shm_.empty()) return;
    for (const auto& entry : stdfs::directory_iterator(shm_, ignored))
      stdfs::remove_all(entry.path(), ignored);
  }
  bool has_second_file_system() const {
    struct stat a {};
    struct stat b {};
    return !shm_.empty() && ::stat(shm_.c_str(), &a) == 0 &&
           ::stat(root_.path().c_str(), &b) == 0 && a.st_dev != b.st_dev;
  }

  const std::string shm_ = shm_folder();
};

TEST_F(CrossDevice, MoveCopiesThenRemovesTheSource) {
  if (!has_second_file_system()) GTEST_SKIP() << "no second file system at /dev/shm";
  put("src/tree/a.txt", "a");
  put("src/tree/deep/b.txt", std::string(2 * 1024 * 1024 + 3, 'b'));
  stdfs::create_symlink("a.txt", on_disk("src/tree/link"));
  put("src/single.txt", "s");
  const auto final_event =
      run("move", {d("src/tree"), d("src/single.txt")}, "E:\\moved", "overwrite");
  ASSERT_EQ(final_event["status"], "completed") << final_event.dump();
  EXPECT_EQ(final_event["bytes_done"], final_event["bytes_total"]);
  EXPECT_EQ(read_file(shm_ + "/moved/tree/a.txt"), "a");
  EXPECT_EQ(read_file(shm_ + "/moved/tree/deep/b.txt"), std::string(2 * 1024 * 1024 + 3, 'b'));
  EXPECT_EQ(stdfs::read_symlink(shm_ + "/moved/tree/link"), "a.txt");
  EXPECT_EQ(read_file(shm_ + "/moved/single.txt"), "s");
  EXPECT_TRUE(stdfs::is_empty(on_disk("src")));
}

TEST_F(CrossDevice, FailedOverwriteKeepsTheTargetAndTheSource) {
  put("out/mem", "the old target");
  for (const std::string kind : {"copy", "move"}) {
    SCOPED_TRACE(kind);
    const auto final_event = run(kind, {"P:\\mem"}, d("out"), "overwrite");
    EXPECT_EQ(final_event["status"], "error");
    EXPECT_TRUE(final_event["error"].get<std::string>().starts_with("Error leyendo 'P:\\mem': "))
        << final_event.dump();
    EXPECT_EQ(read_file(on_disk("out/mem")), "the old target");
    EXPECT_EQ(std::distance(stdfs::directory_iterator(on_disk("out")), stdfs::directory_iterator()),
              1);
    EXPECT_TRUE(stdfs::exists("/proc/self/mem"));
  }
}

}  // namespace
}  // namespace olvane::operations

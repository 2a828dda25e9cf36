// Copies and moves that leave the file system of the source: E: is a folder
// on the tmpfs at /dev/shm, P: is /proc/self, whose mem file fails to read.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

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

// Another program writing to a file: appends until stopped, and counts what
// it wrote.
class Appender {
 public:
  explicit Appender(const stdfs::path& file)
      : fd_(::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)), thread_([this] { run(); }) {}
  ~Appender() { stop(); }
  Appender(const Appender&) = delete;
  Appender& operator=(const Appender&) = delete;

  // Stops appending; the number of bytes appended.
  std::uint64_t stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    return appended_;
  }

 private:
  void run() {
    const std::string line(512, 'x');
    while (!stopping_ && fd_ >= 0) {
      if (::write(fd_, line.data(), line.size()) > 0) appended_ += line.size();
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  }

  int fd_;
  std::atomic<bool> stopping_ = false;
  std::uint64_t appended_ = 0;
  std::thread thread_;
};

TEST_F(CrossDevice, MoveKeepsASourceWrittenToAfterItsCopy) {
  if (!has_second_file_system()) GTEST_SKIP() << "no second file system at /dev/shm";
  const std::string start(4 * 1024 * 1024, 'l');
  struct Case {
    const char* moved;    // the source, below src/
    const char* growing;  // the file being written to, below src/
    const char* other;    // a file moved with it, below src/, or none
  };
  const Case cases[] = {
      {"single.log", "single.log", nullptr},
      {"tree", "tree/deep/growing.log", "tree/still.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moved);
    // The other program's writes must fall between the copy's reading and
    // the removal; a loaded machine may not run it then, and the move then
    // rightly completes: that round is tried again.
    nlohmann::json final_event;
    std::uint64_t appended = 0;
    for (int round = 0; round < 5; ++round) {
      put(std::string("src/") + c.growing, start);
      if (c.other) put(std::string("src/") + c.other, "still");
      Appender appender(on_disk(std::string("src/") + c.growing));
      final_event = run("move", {d(std::string("src/") + c.moved)}, "E:\\moved");
      appended = appender.stop();
      if (final_event["status"] == "error") break;
      stdfs::remove_all(on_disk("src"));
      stdfs::remove_all(shm_ + "/moved");
    }
    ASSERT_GT(appended, 0u);

    ASSERT_EQ(final_event["status"], "error") << final_event.dump();
    EXPECT_TRUE(final_event["error"].get<std::string>().starts_with(
        "No se eliminó '" + d(std::string("src/") + c.growing) + "' del origen: "))
        << final_event.dump();
    // Nothing written is lost: the source keeps it all, the copy what was read.
    EXPECT_EQ(stdfs::file_size(on_disk(std::string("src/") + c.growing)), start.size() + appended);
    const std::string copied = read_file(shm_ + "/moved/" + c.growing);
    EXPECT_GE(copied.size(), start.size());
    if (c.other) {
      EXPECT_FALSE(stdfs::exists(on_disk(std::string("src/") + c.other)));
      EXPECT_EQ(read_file(shm_ + "/moved/" + c.other), "still");
    }
    stdfs::remove_all(on_disk("src"));
    stdfs::remove_all(shm_ + "/moved");
  }
}

}  // namespace
}  // namespace olvane::operations

// Copies and moves that leave the file system of the source: E: is a folder
// on the tmpfs at /dev/shm, P: is /proc/self, whose mem file fails to read.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "bridge/arg_value.h"
#include "bridge/reply.h"
#include "operations_fixture.h"

namespace olvane::operations {
namespace {

using olvane::testing::OperationsTest;
using olvane::testing::read_file;
using olvane::testing::write_file;
namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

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

  // Pauses an operation at its first event that `due` accepts, where the
  // event is delivered (on the UI thread the pause command runs at once, as
  // the window's does), so that it stops at its next chunk; `paused` tells
  // whether it was. Ended by hold_ends().
  void pause_at(const std::function<bool(const nlohmann::json&)>& due, bool& paused) {
    paused = false;
    log_.on_event([this, due, &paused](const nlohmann::json& event) {
      if (paused || !due(event)) return;
      bridge::Payload args =
          *bridge::parse_arg_value(R"({"id":")" + event["id"].get<std::string>() + R"("})");
      bridge::ReplyHandle reply([](const bridge::Reply&) {});
      paused = app_.app().dispatcher().dispatch("pause_operation", args, reply);
    });
  }
  void hold_ends() { log_.on_event(nullptr); }

  // A file of `size` zero bytes that takes the copy long enough to report its
  // first MiB while it copies the rest.
  static void make_held_file(const stdfs::path& file, std::uintmax_t size) {
    stdfs::create_directories(file.parent_path());
    write_file(file, "");
    stdfs::resize_file(file, size);
  }
  static bool copying_first_mib_of(const nlohmann::json& event, const std::string& name) {
    return event["current_file"] == name && event["bytes_done"] >= 1024 * 1024;
  }

  static constexpr std::uintmax_t kHeld = 256ull << 20;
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
  std::uint64_t appended() const { return appended_; }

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
  std::atomic<std::uint64_t> appended_ = 0;
  std::thread thread_;
};

TEST_F(CrossDevice, MoveKeepsASourceWrittenToAfterItsCopy) {
  if (!has_second_file_system()) GTEST_SKIP() << "no second file system at /dev/shm";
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
    const stdfs::path growing = on_disk(std::string("src/") + c.growing);
    const std::string copied = shm_ + "/moved/" + c.growing;
    // The other program's writes must fall between the copy's opening of the
    // file and its removal: the move is held while it copies the file until
    // the program has written more. A hold that came once the file was in
    // place is too late: that round is made again.
    nlohmann::json final_event;
    std::uint64_t appended = 0;
    for (int round = 0; round < 5 && final_event.is_null(); ++round) {
      make_held_file(growing, kHeld);
      if (c.other) put(std::string("src/") + c.other, "still");
      Appender appender(growing);
      bool paused = false;
      pause_at([&](const auto& event) { return copying_first_mib_of(event, growing.filename()); },
               paused);
      const std::string id = enqueue("move", {d(std::string("src/") + c.moved)}, "E:\\moved");
      const bool reached = log_.wait_until([&](const auto& events) {
        return std::any_of(events.begin(), events.end(), [&](const nlohmann::json& event) {
          return event["id"] == id && copying_first_mib_of(event, growing.filename());
        });
      });
      hold_ends();
      const bool held = reached && paused && !stdfs::exists(copied);
      if (held) {
        const std::uint64_t before = appender.appended();
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (appender.appended() == before && std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(1ms);
        EXPECT_GT(appender.appended(), before);
      }
      call_ok("resume_operation", R"({"id":")" + id + R"("})");
      auto outcome = log_.wait_final(id, 120s);
      appended = appender.stop();
      if (held)
        final_event = std::move(outcome);
      else {
        stdfs::remove_all(on_disk("src"));
        stdfs::remove_all(shm_ + "/moved");
      }
    }
    ASSERT_FALSE(final_event.is_null()) << "the move was never held while it copied the file";

    ASSERT_EQ(final_event["status"], "error") << final_event.dump();
    EXPECT_TRUE(final_event["error"].get<std::string>().starts_with(
        "No se eliminó '" + d(std::string("src/") + c.growing) + "' del origen: "))
        << final_event.dump();
    // Nothing written is lost: the source keeps it all, the copy what was read.
    EXPECT_EQ(stdfs::file_size(growing), kHeld + appended);
    EXPECT_GE(stdfs::file_size(copied), kHeld);
    if (c.other) {
      EXPECT_FALSE(stdfs::exists(on_disk(std::string("src/") + c.other)));
      EXPECT_EQ(read_file(shm_ + "/moved/" + c.other), "still");
    }
    stdfs::remove_all(on_disk("src"));
    stdfs::remove_all(shm_ + "/moved");
  }
}

// Every path below `folder`, relative to it, with "/" between names.
std::set<std::string> tree_of(const stdfs::path& folder) {
  std::set<std::string> paths;
  std::error_code ignored;
  for (const auto& entry : stdfs::recursive_directory_iterator(folder, ignored))
    paths.insert(stdfs::relative(entry.path(), folder).generic_string());
  return paths;
}

// A source on the tmpfs, E:\src\tree holding sub1\b.txt, a large sparse
// file and the first the move copies, so the first MiB of it is reported;
// the move is held while it copies b.txt and the source changes then. The listing of b.txt's folder
// has been read by then, so nothing added since is carried, and b.txt is copied as it was when
// opened.
class MoveWhileChanged : public CrossDevice {
 protected:
  // Moves E:\src\<moved> into D:\out: once the move reports the first MiB of
  // b.txt copied it is paused (where the event is delivered, so the pause
  // comes as soon as it can), `change` runs, and it is resumed. A pause that came
  // after b.txt was in place at `copied_b` is too late: that round is made
  // again. The final event, or null when no round was held in time.
  nlohmann::json move_changing(const std::string& moved, const std::string& copied_b,
                               const std::function<void()>& change) {
    const auto copying_b = [](const nlohmann::json& event) {
      return copying_first_mib_of(event, "b.txt");
    };
    for (int round = 0; round < 5; ++round) {
      make_held_file(b_, kHeld);
      bool paused = false;
      pause_at(copying_b, paused);
      const std::string id = enqueue("move", {"E:\\src\\" + moved}, d("out"));
      const bool reached = log_.wait_until([&](const auto& events) {
        return std::any_of(events.begin(), events.end(), [&](const nlohmann::json& event) {
          return event["id"] == id && copying_b(event);
        });
      });
      hold_ends();
      // Paused before b.txt is in place, the move stops at its next chunk.
      const bool held = reached && paused && !stdfs::exists(on_disk(copied_b));
      if (held) change();
      call_ok("resume_operation", R"({"id":")" + id + R"("})");
      auto final_event = log_.wait_final(id, 120s);
      if (held) return final_event;
      stdfs::remove_all(src_);
      stdfs::remove_all(on_disk("out"));
    }
    return {};
  }

  void replace_b() const {
    write_file(b_.parent_path() / "b.new", "nuevo");
    stdfs::rename(b_.parent_path() / "b.new", b_);
  }

  const stdfs::path src_ = shm_ + "/src";
  const stdfs::path b_ = src_ / "tree/sub1/b.txt";
};

TEST_F(MoveWhileChanged, EachSourceEntryIsRemovedOnlyWhileItIsTheOneCopied) {
  if (!has_second_file_system()) GTEST_SKIP() << "no second file system at /dev/shm";
  const std::set<std::string> whole_tree = {"tree", "tree/sub1", "tree/sub1/b.txt"};
  const std::string changed = "cambió después de copiarse";
  const std::string added = "se añadió después de copiarse su carpeta";
  struct Case {
    std::string name;
    std::string moved;  // below E:\src
    std::function<void()> change;
    std::string kept;    // the entry named in the failure, below E:\src; empty: the move completes
    std::string reason;  // what the failure says of it
    std::set<std::string> left;    // what stays below E:\src
    std::set<std::string> copied;  // what D:\out holds
  };
  const Case cases[] = {
      {"nothing changes", "tree", [] {}, "", "", {}, whole_tree},
      {"b.txt replaced by a rename",
       "tree",
       [&] { replace_b(); },
       "tree\\sub1\\b.txt",
       changed,
       {"tree", "tree/sub1", "tree/sub1/b.txt"},
       whole_tree},
      {"b.txt written to in place",
       "tree",
       [&] { std::ofstream(b_, std::ios::app) << " y más"; },
       "tree\\sub1\\b.txt",
       changed,
       {"tree", "tree/sub1", "tree/sub1/b.txt"},
       whole_tree},
      {"a file added",
       "tree",
       [&] { write_file(b_.parent_path() / "nuevo.txt", "nuevo"); },
       "tree\\sub1\\nuevo.txt",
       added,
       {"tree", "tree/sub1", "tree/sub1/nuevo.txt"},
       whole_tree},
      {"a folder added",
       "tree",
       [&] {
         stdfs::create_directory(b_.parent_path() / "nueva");
         write_file(b_.parent_path() / "nueva/x.txt", "x");
       },
       "tree\\sub1\\nueva",
       added,
       {"tree", "tree/sub1", "tree/sub1/nueva", "tree/sub1/nueva/x.txt"},
       whole_tree},
      {"a moved file replaced by a rename",
       "tree\\sub1\\b.txt",
       [&] { replace_b(); },
       "tree\\sub1\\b.txt",
       changed,
       whole_tree,
       {"b.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string copied_b = c.copied.size() == 1 ? "out/b.txt" : "out/tree/sub1/b.txt";
    const auto final_event = move_changing(c.moved, copied_b, c.change);
    ASSERT_FALSE(final_event.is_null()) << "the move was never held while it copied b.txt";

    EXPECT_EQ(final_event["status"], c.kept.empty() ? "completed" : "error") << final_event.dump();
    if (!c.kept.empty() && final_event["error"].is_string()) {
      EXPECT_TRUE(final_event["error"].get<std::string>().starts_with(
          "No se eliminó 'E:\\src\\" + c.kept + "' del origen: " + c.reason))
          << final_event.dump();
    }
    EXPECT_EQ(tree_of(src_), c.left);
    EXPECT_EQ(tree_of(on_disk("out")), c.copied);
    // The destination holds b.txt as it was copied.
    EXPECT_EQ(stdfs::file_size(on_disk(copied_b)), kHeld);
    stdfs::remove_all(src_);
    stdfs::remove_all(on_disk("out"));
  }
}

}  // namespace
}  // namespace olvane::operations

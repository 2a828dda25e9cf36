// The operation queue through the command bridge: records, enumerations,
// event order, pause, resume and cancel, on real temporary trees.
#include <fcntl.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <future>

#include "operations/operation_manager.h"
#include "operations_fixture.h"
#include "runtime/async_semaphore.h"
#include "runtime/runtime.h"

namespace olvane::operations {
namespace {

using olvane::testing::json_list;
using olvane::testing::OperationsTest;
using olvane::testing::read_file;
namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

class OperationQueue : public OperationsTest {};

// The sources do not exist, so the workers write nothing. The returned record counts three files
// but no bytes yet, and its id is 36 characters long.
TEST_F(OperationQueue, EnqueueRecordsAQueuedOperationNewestFirst) {
  // Sources that do not exist keep the workers from writing anything.
  const auto reply = app_.call("enqueue_operation",
                               R"({"kind":"copy","sources":["D:\\none1","D:\\none2","D:\\none3"],)"
                               R"("destination":"D:\\out","conflictStrategy":{"skip":null}})");
  ASSERT_TRUE(reply && reply->ok);
  const auto first = nlohmann::json::parse(reply->body);
  EXPECT_EQ(first["status"], "queued");
  EXPECT_EQ(first["files_total"], 3);
  EXPECT_EQ(first["bytes_total"], 0);
  EXPECT_EQ(first["current_file"], "");
  EXPECT_EQ(first["eta_secs"], 0.0);
  EXPECT_TRUE(first["error"].is_null());
  EXPECT_EQ(first["conflict_strategy"], "skip");
  EXPECT_EQ(first["id"].get<std::string>().size(), 36u);
  std::size_t previous = 0;
  // Each key is searched in the raw reply text, and its position must not come before the previous
  // key's. This checks that the record's fields are serialized in exactly this order.
  for (const char* key :
       {"id", "kind", "sources", "destination", "status", "bytes_done", "bytes_total", "files_done",
        "files_total", "current_file", "speed_bps", "eta_secs", "conflict_strategy", "error"}) {
    SCOPED_TRACE(key);
    const auto at = reply->body.find("\"" + std::string(key) + "\":");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GE(at, previous);
    previous = at;
  }
  const auto second = enqueue("move", {d("none")}, d("out"));
  log_.wait_final(first["id"]);
  log_.wait_final(second);
  // list_operations returns the newest operation first.
  const auto listed = call_ok("list_operations", "{}");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["id"], second);
  EXPECT_EQ(listed[1]["id"], first["id"]);
}

TEST_F(OperationQueue, RejectsBadArgumentsAndEmptySources) {
  struct Case {
    std::string args;
    std::string text;
  };
  const std::string tail = R"(,"sources":["D:\\a"],"destination":"D:\\b"})";
  // An empty source list gets its own message. A conflictStrategy object whose value is not null,
  // or that has two keys, fails the bridge's argument check. None of them records an operation.
  const Case cases[] = {
      {R"({"kind":"copy","sources":[],"destination":"D:\\","conflictStrategy":"skip"})",
       "No hay archivos seleccionados"},
      {R"({"kind":"copy","sources":["D:\\a"],"destination":"D:\\","conflictStrategy":{"skip":1}})",
       "invalid args `conflictStrategy` for command `enqueue_operation`"},
      {R"({"kind":"copy","sources":["D:\\a"],"destination":"D:\\",)"
       R"("conflictStrategy":{"skip":null,"rename":null}})",
       "invalid args `conflictStrategy` for command `enqueue_operation`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const auto reply = app_.call("enqueue_operation", c.args);
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->ok);
    EXPECT_TRUE(reply->body.starts_with(c.text)) << reply->body;
  }
  EXPECT_EQ(call_ok("list_operations", "{}").size(), 0u);
}

TEST_F(OperationQueue, CopyAppliesTheConflictStrategies) {
  struct Case {
    std::string strategy;
    std::vector<std::pair<std::string, std::string>> expected;  // file under out/, content
  };
  // rename renames the whole clashing folder to dir (1) instead of merging it. overwrite merges
  // into dir, replacing x.txt and keeping keep.txt. skip leaves both old files alone yet still
  // reports two files done.
  const Case cases[] = {
      {"rename",
       {{"a.txt", "old"}, {"a (1).txt", "new"}, {"dir/keep.txt", "k"}, {"dir (1)/x.txt", "new x"}}},
      {"overwrite", {{"a.txt", "new"}, {"dir/keep.txt", "k"}, {"dir/x.txt", "new x"}}},
      {"skip", {{"a.txt", "old"}, {"dir/keep.txt", "k"}, {"dir/x.txt", "old x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strategy);
    // Both trees are rebuilt for each strategy, so every case starts from the same files.
    stdfs::remove_all(on_disk("src"));
    stdfs::remove_all(on_disk("out"));
    stdfs::create_directories(on_disk("src/dir"));
    stdfs::create_directories(on_disk("out/dir"));
    put("src/a.txt", "new");
    put("src/dir/x.txt", "new x");
    put("out/a.txt", "old");
    put("out/dir/x.txt", "old x");
    put("out/dir/keep.txt", "k");
    const auto final_event = run("copy", {d("src/a.txt"), d("src/dir")}, d("out"), c.strategy);
    EXPECT_EQ(final_event["status"], "completed") << final_event.dump();
    EXPECT_EQ(final_event["files_done"], 2);
    for (const auto& [file, content] : c.expected) {
      SCOPED_TRACE(file);
      EXPECT_EQ(read_file(on_disk("out/" + file)), content);
    }
  }
}

TEST_F(OperationQueue, CopyOntoItselfWithOverwriteKeepsTheFile) {
  put("a.txt", "precious");
  // The destination is the root itself, so the copy targets the same file. The file keeps its
  // content, and the root still holds exactly one entry.
  const auto final_event = run("copy", {d("a.txt")}, d(""), "overwrite");
  EXPECT_EQ(final_event["status"], "completed");
  EXPECT_EQ(read_file(on_disk("a.txt")), "precious");
  EXPECT_EQ(std::distance(stdfs::directory_iterator(root_.path()), stdfs::directory_iterator()), 1);
}

TEST_F(OperationQueue, FolderIntoItselfFails) {
  stdfs::create_directories(on_disk("x/sub"));
  const auto final_event = run("copy", {d("x")}, d("x/sub"));
  EXPECT_EQ(final_event["status"], "error");
  EXPECT_EQ(final_event["error"], "No se puede copiar una carpeta dentro de sí misma");
}

// The inner symlink points back to x. It is copied as a link with the same relative target, "..",
// and is not followed into its loop.
TEST_F(OperationQueue, SymlinkLoopIsCopiedAsALink) {
  stdfs::create_directories(on_disk("x/inner"));
  put("x/inner/f.txt", "f");
  stdfs::create_directory_symlink("..", on_disk("x/inner/up"));
  const auto final_event = run("copy", {d("x")}, d("out"));
  ASSERT_EQ(final_event["status"], "completed") << final_event.dump();
  EXPECT_TRUE(stdfs::is_symlink(on_disk("out/x/inner/up")));
  EXPECT_EQ(stdfs::read_symlink(on_disk("out/x/inner/up")), "..");
  EXPECT_EQ(read_file(on_disk("out/x/inner/f.txt")), "f");
}

TEST_F(OperationQueue, MoveWithinOneFileSystemRenames) {
  stdfs::create_directories(on_disk("src/empty"));
  put("src/a.txt", "a");
  put("src/b.txt", "b");
  put("out/b.txt", "old");
  // Within one file system each entry is moved, including the empty folder. That folder counts
  // toward files_done, which is 3, and overwrite replaces out/b.txt. src is left empty.
  const auto final_event =
      run("move", {d("src/empty"), d("src/a.txt"), d("src/b.txt")}, d("out"), "overwrite");
  EXPECT_EQ(final_event["status"], "completed");
  EXPECT_EQ(final_event["files_done"], 3);
  EXPECT_TRUE(stdfs::is_directory(on_disk("out/empty")));
  EXPECT_EQ(read_file(on_disk("out/a.txt")), "a");
  EXPECT_EQ(read_file(on_disk("out/b.txt")), "b");
  EXPECT_TRUE(stdfs::is_empty(on_disk("src")));
}

// Operations run one at a time. All of the first one's running reports and its completed event
// arrive before any event of the second. The completed event carries the full 3 MiB and a speed of
// 0.
TEST_F(OperationQueue, EventsComeInOrderAndTheNextOperationWaitsForTheFinalOne) {
  put("src/a.txt", std::string(3 * 1024 * 1024, 'a'));
  const std::string first = enqueue("copy", {d("src/a.txt")}, d("one"));
  const std::string second = enqueue("copy", {d("src/a.txt")}, d("two"));
  ASSERT_FALSE(log_.wait_final(second).is_null());
  const auto events = log_.all();
  std::vector<std::string> statuses;
  for (const auto& event : events)
    statuses.push_back(event["id"].get<std::string>().substr(0, 8) + ":" +
                       event["status"].get<std::string>());
  SCOPED_TRACE(::testing::PrintToString(statuses));
  ASSERT_GE(events.size(), 4u);
  std::size_t index = 0;
  // The first operation: running reports, then its final event, before any of the second.
  EXPECT_EQ(events[index]["id"], first);
  EXPECT_EQ(events[index]["status"], "running");
  EXPECT_EQ(events[index]["bytes_total"], 3 * 1024 * 1024);
  while (index < events.size() && events[index]["id"] == first &&
         events[index]["status"] == "running")
    ++index;
  ASSERT_LT(index, events.size());
  EXPECT_EQ(events[index]["id"], first);
  EXPECT_EQ(events[index]["status"], "completed");
  EXPECT_EQ(events[index]["bytes_done"], 3 * 1024 * 1024);
  EXPECT_EQ(events[index]["speed_bps"], 0);
  ++index;
  // Everything after the first operation's final event belongs to the second one.
  for (; index < events.size(); ++index) EXPECT_EQ(events[index]["id"], second);
  EXPECT_EQ(events.back()["status"], "completed");
}

TEST_F(OperationQueue, PauseResumeAndCancelALargeCopy) {
  const auto big = on_disk("big.bin");
  {
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate makes a 1.5 GiB sparse file without writing data. It is big enough that the copy
    // is still running when it is paused.
    ASSERT_EQ(::ftruncate(fd, 1536ll * 1024 * 1024), 0);
    ::close(fd);
  }
  const std::string id = enqueue("copy", {d("big.bin")}, d("out"));
  // bytes_done above zero shows the worker is copying, so the pause hits a running operation.
  ASSERT_TRUE(log_.wait_until([&](const auto& events) {
    for (const auto& event : events)
      if (event["id"] == id && event["bytes_done"] != 0) return true;
    return false;
  }));
  call_ok("pause_operation", R"({"id":")" + id + R"("})");
  ASSERT_TRUE(log_.wait_status(id, "paused"));
  const auto events_of_id = [&](const auto& events) {
    return static_cast<std::size_t>(std::count_if(
        events.begin(), events.end(), [&](const auto& event) { return event["id"] == id; }));
  };
  // The pause command's own event shows no speed.
  for (const auto& event : log_.of(id)) {
    if (event["status"] != "paused") continue;
    EXPECT_EQ(event["speed_bps"], 0) << event.dump();
    break;
  }
  // A report of the chunk in flight may still come; after it the executor
  // reports nothing more while paused.
  const auto settled = [&] {
    for (std::size_t seen = log_.of(id).size();;) {
      if (!log_.wait_until([&](const auto& events) { return events_of_id(events) > seen; }, 300ms))
        return seen;
      seen = log_.of(id).size();
    }
  };
  const auto frozen = settled();
  // Once paused and settled, a further 300 ms brings no new event.
  EXPECT_FALSE(
      log_.wait_until([&](const auto& events) { return events_of_id(events) > frozen; }, 300ms));
  call_ok("resume_operation", R"({"id":")" + id + R"("})");
  ASSERT_TRUE(log_.wait_until([&](const auto& events) {
    return events.back()["id"] == id && events.back()["status"] == "running";
  }));
  // Cancellation is checked only through the events and the files left on disk.
  call_ok("cancel_operation", R"({"id":")" + id + R"("})");
  // The worker sends its final event before it gives the permit back, so
  // once the next operation has finished the cancelled one has had its last
  // word.
  put("next.txt", "n");
  const std::string next = enqueue("copy", {d("next.txt")}, d("later"));
  ASSERT_FALSE(log_.wait_final(next).is_null());
  const auto last = log_.of(id).back();
  EXPECT_EQ(last["status"], "cancelled");
  EXPECT_TRUE(last["error"].is_null());
  EXPECT_EQ(last["speed_bps"], 0);
  EXPECT_EQ(last["eta_secs"], 0.0);
  EXPECT_FALSE(stdfs::exists(on_disk("out/big.bin")));
  // The cancelled copy leaves no partial file, whether or not out was created.
  EXPECT_TRUE(!stdfs::exists(on_disk("out")) || stdfs::is_empty(on_disk("out")));
}

TEST_F(OperationQueue, CancellingAQueuedOperationSendsOneEvent) {
  put("a.txt", "a");
  // The test holds the run permit, so the operation stays queued until it is
  // cancelled.
  const auto ops = app_.app().states().find<OperationManager>();
  ASSERT_NE(ops, nullptr);
  std::promise<runtime::AsyncSemaphore::Permit> taken;
  auto held = taken.get_future();
  boost::asio::co_spawn(
      app_.app().runtime().executor(),
      [&]() -> runtime::Task<void> { taken.set_value(co_await ops->run_permit->acquire()); },
      boost::asio::detached);
  auto permit = held.get();
  const std::string queued = enqueue("copy", {d("a.txt")}, d("two"));
  call_ok("cancel_operation", R"({"id":")" + queued + R"("})");
  // A queued operation cancelled before it ever ran sends a single cancelled event.
  ASSERT_TRUE(log_.wait_status(queued, "cancelled"));
  // Releasing the permit lets the next operation run. Its completion shows the queue kept working
  // after the cancellation and that two was never written.
  permit.release();
  const std::string after = enqueue("copy", {d("a.txt")}, d("three"));
  ASSERT_FALSE(log_.wait_final(after).is_null());
  EXPECT_EQ(log_.of(queued).size(), 1u);
  EXPECT_FALSE(stdfs::exists(on_disk("two")));
  EXPECT_EQ(read_file(on_disk("three/a.txt")), "a");
  // Clearing finished operations removes every record here, since all of them have ended.
  call_ok("clear_finished_operations", "{}");
  EXPECT_EQ(call_ok("list_operations", "{}").size(), 0u);
}

TEST_F(OperationQueue, DeleteSendsOnlyItsFinalEvent) {
  // A delete operation sends its entries to the desktop Trash, so it is pointed at data inside the
  // temporary tree only for the duration of the run.
  const std::string data_home = (root_.path() / "data").string();
  ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) put(name, name);
  const auto final_event = run("delete", {d("a.txt"), d("b.txt"), d("c.txt")}, "");
  ::unsetenv("XDG_DATA_HOME");
  // A delete reports no running progress: its only event is the final one, with files_done 0,
  // files_total 3 and no bytes.
  EXPECT_EQ(final_event["status"], "completed") << final_event.dump();
  EXPECT_EQ(final_event["files_done"], 0);
  EXPECT_EQ(final_event["files_total"], 3);
  EXPECT_EQ(final_event["bytes_total"], 0);
  EXPECT_EQ(log_.of(final_event["id"]).size(), 1u);
  EXPECT_FALSE(stdfs::exists(on_disk("a.txt")));
  EXPECT_TRUE(stdfs::exists(on_disk("data/Trash/files/a.txt")));
}

TEST_F(OperationQueue, EmptyFilesDoNotSendOneEventEach) {
  // Files without data give the copy loop no chunk to pace its reports by.
  for (int i = 0; i < 3000; ++i) put("empty/e" + std::to_string(i), "");
  const auto started = std::chrono::steady_clock::now();
  const auto final_event = run("copy", {d("empty")}, d("out"));
  const auto elapsed = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(final_event["status"], "completed") << final_event.dump();
  EXPECT_EQ(final_event["files_done"], 3000);
  // One report per 80 ms at most, besides the forced first and last ones
  // and the final event.
  EXPECT_LE(log_.of(final_event["id"]).size(), 4 + static_cast<std::size_t>(elapsed / 80ms));
}

}  // namespace
}  // namespace olvane::operations

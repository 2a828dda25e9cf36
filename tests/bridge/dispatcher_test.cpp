/*
 * Exercises the bridge dispatcher end to end. Commands are registered as sync or blocking
 * (pool-run coroutine) handlers, run on a UI thread the test owns, look up typed state in a
 * registry, and answer through a ReplyHandle. The fixture posts each dispatch to that UI thread
 * and waits on two promises: first whether the name was recognised, then the reply itself. Further
 * tests show that a ReplyHandle answers only once, and that a dropped unanswered handle sends
 * kNoReplyText. They also show that EventHub delivers events on the UI thread in emission order
 * and skips deliveries still queued when the hub is destroyed.
 */
#include "bridge/dispatcher.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

#include "bridge/state_registry.h"
#include "runtime/ui_thread.h"

namespace olvane::bridge {
namespace {

// Managed in the fixture's registry. The string given to call.state names the field in error
// texts, as the needs_unmanaged case shows.
struct Counter {
  int value = 0;
};
// Never passed to manage, so call.state fails for it and the reply is the "state not managed"
// text.
struct Unmanaged {};

void add(Call& call) {
  auto& counter = call.state<Counter>("counter");
  // "by" is read as a u64 and narrowed to int. A missing "by" fails with "missing required key
  // by", while extra keys such as "extra" are ignored.
  counter.value += static_cast<int>(call.args().unsigned_int("by", UnsignedWidth::kU64));
  call.reply_json(std::to_string(counter.value));
}

void needs_unmanaged(Call& call) {
  (void)call.state<Unmanaged>("unmanaged");
  call.reply_null();
}

// Returns without replying; the expected answer for it is the failure kNoReplyText.
void forgets_to_reply(Call&) {}

void throws(Call&) { throw std::runtime_error("boom"); }

// Throws a value that is not an exception, which the cases expect to be reported as "causa
// desconocida".
void throws_no_exception(Call&) { throw 7; }

// The argument is read before the suspension and copied into the lambda, so the pool thread works
// only on its own copy. The result is written as a JSON string, so "hola" replies "\"hola\"".
runtime::Task<void> echo_on_pool(Call& call) {
  const std::string text = call.args().text("text");
  auto echo = [text] { return text; };
  const std::string echoed = co_await runtime::run_blocking(std::move(echo));
  json::Writer writer;
  writer.string(echoed);
  call.reply_json(std::move(writer));
}

runtime::Task<void> fails_on_pool(Call&) {
  // The exception thrown on the pool comes back through co_await, and its what() text reaches the
  // reply.
  co_await runtime::run_blocking([]() -> int { throw std::runtime_error("disk gone"); });
}

class DispatcherTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so ui_, runtime_, events_ and states_ all exist before
  // dispatcher_ is given an AppHandle over them.
  DispatcherTest()
      : events_(ui_),
        dispatcher_(
            AppHandle(runtime_, ui_, events_, states_),
            {sync_command("add_to_counter", add), sync_command("needs_unmanaged", needs_unmanaged),
             sync_command("forgets_to_reply", forgets_to_reply),
             sync_command("throws_inside", throws),
             sync_command("throws_no_exception", throws_no_exception),
             blocking_command("echo_on_pool", echo_on_pool),
             blocking_command("fails_on_pool", fails_on_pool)}) {
    // The counter starts at 0, so the two add cases below answer 2 and then 2 + 3 = 5.
    states_.manage(std::make_shared<Counter>());
  }

  // Dispatches on the UI thread as a host does; nullopt when not recognised.
  std::optional<Reply> call(std::string_view command, std::string_view args) {
    // Shared: the UI thread may still hold them after this call has returned.
    auto replied = std::make_shared<std::promise<Reply>>();
    auto recognised = std::make_shared<std::promise<bool>>();
    auto reply_future = replied->get_future();
    auto recognised_future = recognised->get_future();
    // The command and args are copied into the task because the caller's string_views may not
    // outlive the posted work.
    ui_.post([this, command = std::string(command), args = std::string(args), replied, recognised] {
      Payload payload = *parse_arg_value(args);
      ReplyHandle reply([replied](Reply r) { replied->set_value(std::move(r)); });
      const bool found = dispatcher_.dispatch(command, payload, reply);
      // For an unrecognised name the handle is replaced by an empty one here, on the UI thread,
      // before recognised is set.
      if (!found) reply = ReplyHandle();
      recognised->set_value(found);
    });
    // Recognition is awaited first; for an unrecognised name reply_future is never waited on, so
    // the call cannot block there.
    if (!recognised_future.get()) return std::nullopt;
    return reply_future.get();
  }

  runtime::OwnUiThread ui_;
  runtime::Runtime runtime_{2, 2};
  EventHub events_;
  StateRegistry states_;
  Dispatcher dispatcher_;
};

// The cases share one fixture and run in order, so the counter's value carries from one add case
// to the next.
TEST_F(DispatcherTest, AnswersEachCallOnceWithTheRightText) {
  struct Case {
    std::string command;
    std::string args;
    bool ok;
    std::string body;
  };
  const Case cases[] = {
      {"add_to_counter", R"({"by":2})", true, "2"},
      {"add_to_counter", R"({"by":3,"extra":[1]})", true, "5"},
      {"add_to_counter", "{}", false,
       "invalid args `by` for command `add_to_counter`: command add_to_counter missing required "
       "key by"},
      {"needs_unmanaged", "{}", false,
       "state not managed for field `unmanaged` on command `needs_unmanaged`. You must call "
       "`.manage()` before using this command"},
      {"forgets_to_reply", "{}", false, kNoReplyText},
      {"throws_inside", "{}", false, "La tarea terminó de forma anormal: boom"},
      {"throws_no_exception", "{}", false, "La tarea terminó de forma anormal: causa desconocida"},
      {"echo_on_pool", R"({"text":"hola"})", true, R"("hola")"},
      {"echo_on_pool", R"({"text":5})", false,
       "invalid args `text` for command `echo_on_pool`: invalid type: integer `5`, expected a "
       "string"},
      {"fails_on_pool", "{}", false, "La tarea terminó de forma anormal: disk gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args);
    const auto reply = call(c.command, c.args);
    // Every name in the table is registered, so each must be recognised before its reply is
    // compared.
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->ok, c.ok);
    EXPECT_EQ(reply->body, c.body);
  }
}

TEST_F(DispatcherTest, DeclinesNamesThatAreNotExactlyACommand) {
  // Matching is exact: a case change, an extra or missing letter, the empty name, a shorter
  // registered-looking name and the 33- and 200-character names are all declined.
  for (const std::string& name :
       std::vector<std::string>{"ADD_TO_COUNTER", "add_to_counters", "add_to_counte", "", "echo",
                                std::string(33, 'a'), std::string(200, 'x')}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(call(name, "{}"));
  }
  EXPECT_EQ(command_not_found_text("LIST_DIRECTORY"), "Command LIST_DIRECTORY not found");
}

// In the first block the ok_json answer is kept, the later failure is ignored, and moving and then
// destroying both handles adds nothing. In the second block the dropped handle records a failure
// with kNoReplyText. That gives exactly two replies.
TEST(ReplyHandle, AnswersExactlyOnce) {
  std::vector<Reply> replies;
  {
    ReplyHandle reply([&](Reply r) { replies.push_back(std::move(r)); });
    reply.ok_json("1");
    reply.failure("ignored");
    ReplyHandle moved = std::move(reply);
  }
  {
    ReplyHandle dropped([&](Reply r) { replies.push_back(std::move(r)); });
  }
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_TRUE(replies[0].ok);
  EXPECT_EQ(replies[0].body, "1");
  EXPECT_FALSE(replies[1].ok);
  EXPECT_EQ(replies[1].body, kNoReplyText);
}

// Four threads each emit 200 events. The mutex makes each push to emitted and its emit one step,
// so emitted holds the true global order. drain runs the queued deliveries, and the sink checks
// that every delivery ran on the UI thread.
TEST(EventHub, DeliversEventsFromManyThreadsInEmissionOrderOnTheUiThread) {
  runtime::OwnUiThread ui;
  EventHub hub(ui);
  std::vector<std::string> seen;
  bool on_ui = true;
  hub.add_sink([&](const Event& e) {
    seen.push_back(e.name + e.payload);
    on_ui = on_ui && ui.is_current();
  });
  std::mutex order_mutex;
  std::vector<std::string> emitted;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        std::lock_guard lock(order_mutex);  // fixes one global emission order
        emitted.push_back("e" + std::to_string(t) + "-" + std::to_string(i));
        hub.emit("e" + std::to_string(t), "-" + std::to_string(i));
      }
    });
  for (auto& thread : threads) thread.join();
  ui.drain();
  // Each seen item is name plus payload, so thread 2's event 17 is "e2" + "-17" = "e2-17",
  // matching emitted.
  EXPECT_EQ(seen, emitted);
  EXPECT_TRUE(on_ui);
}

TEST(EventHub, ADeliveryQueuedPastTheHubsEndDoesNothing) {
  runtime::OwnUiThread ui;
  std::promise<void> release;
  // The UI thread is held busy while the hub emits and is destroyed.
  ui.post([held = release.get_future().share()] { held.wait(); });
  int delivered = 0;
  {
    EventHub hub(ui);
    hub.add_sink([&](const Event&) { ++delivered; });
    hub.emit("fs-changed", R"("C:\\a")");
  }
  release.set_value();
  ui.drain();
  // After the UI thread is released and drained, the queued delivery found the hub gone and never
  // reached the sink.
  EXPECT_EQ(delivered, 0);
}

}  // namespace
}  // namespace olvane::bridge

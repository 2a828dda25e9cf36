/*
 * Tests the open-in-app MCP tool against a main-window control that records each request and
 * whether it arrived on the UI thread. With no application handle stored, the tool fails and
 * neither emits an event nor touches the window. With one stored, it returns a confirmation and
 * emits an open-external-path event. It also asks the window to unminimize, show and focus, in
 * that order.
 */
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <mutex>

#include "app/test_app.h"
#include "bridge/main_window.h"
#include "mcp/mcp_fixture.h"
#include "mcp/mcp_tools.h"

namespace olvane::mcp {
namespace {

using nlohmann::json;

// Records the requests it gets and whether each came on the UI thread.
class RecordingWindow final : public bridge::MainWindowControl {
 public:
  explicit RecordingWindow(const runtime::UiThread& ui) : ui_(ui) {}
  void unminimize() override { record("unminimize"); }
  void show() override { record("show"); }
  void focus() override { record("focus"); }
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  // Tags any request made off the UI thread, so the exact-order check also proves each window call
  // ran on that thread.
  void record(std::string request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(ui_.is_current() ? request : request + " off the UI thread");
  }
  const runtime::UiThread& ui_;
  // Mutable so the const requests() can lock. Requests may be recorded from the UI thread while
  // the test thread reads them.
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

class McpOpenInApp : public ::testing::Test {
 protected:
  // The application handle is stored only by the tests that want it, as the
  // setup hook would.
  McpOpenInApp() { app_.app().states().manage<bridge::MainWindowControl>(window_); }
  McpServer& server() { return *app_.app().states().find<McpServer>(); }
  tl::expected<json, std::string> open(const char* arguments) {
    return boost::asio::co_spawn(app_.app().runtime().executor(),
                                 call_tool("olvane_open_in_app", json::parse(arguments), server()),
                                 boost::asio::use_future)
        .get();
  }

  testing::ScopedHome home_;
  testing::TestApp app_;
  // Declared after app_, so app_.ui() already exists when the window is built.
  std::shared_ptr<RecordingWindow> window_ = std::make_shared<RecordingWindow>(app_.ui());
  // Counts open-external-path events from the application's event stream.
  testing::EventLog opened_{app_.app().events(), "open-external-path"};
};

TEST_F(McpOpenInApp, WithoutTheWindowNothingIsEmitted) {
  EXPECT_EQ(open(R"({"path":"C:\\"})").error(), "La ventana gráfica de Olvane no está activa");
  // Draining the UI thread runs any posted work first, so the zero counts below cannot be a timing
  // accident.
  app_.ui().drain();
  EXPECT_EQ(opened_.count(), 0u);
  EXPECT_TRUE(window_->requests().empty());
}

TEST_F(McpOpenInApp, EmitsThePlaceThenBringsTheWindowForwardInOrder) {
  {
    std::unique_lock lock(server().app_handle->mutex);
    // Storing the handle in the server state, under its lock, is what lets the tool reach the
    // window and emit events.
    server().app_handle->value.emplace(app_.app().handle());
  }
  const auto opened = open(R"({"path":"C:\\","select_path":" C:\\tmp "})");
  ASSERT_TRUE(opened) << opened.error();
  // select_path arrives padded and is trimmed in both the reply and the event payload.
  EXPECT_EQ(opened->dump(), R"({"opened":true,"path":"C:\\","select_path":"C:\\tmp"})");
  // Window requests and the event arrive asynchronously, so the test polls with eventually rather
  // than asserting right after the call.
  ASSERT_TRUE(testing::eventually([&] { return window_->requests().size() == 3; }));
  EXPECT_EQ(window_->requests(), (std::vector<std::string>{"unminimize", "show", "focus"}));
  ASSERT_TRUE(testing::eventually([&] { return opened_.count() == 1; }));
  EXPECT_EQ(opened_.payloads()[0], R"({"path":"C:\\","select_path":"C:\\tmp"})");
}

}  // namespace
}  // namespace olvane::mcp

// An application over temporary drives for the operation tests: D: is a
// fresh folder, and the "operation-progress" events it sends are collected
// for the tests to wait on with deadlines.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/test_app.h"
#include "bridge/events.h"
#include "json/writer.h"
#include "platform/temp_dir.h"

namespace olvane::testing {

using namespace std::chrono_literals;

class ProgressLog {
 public:
  // The sink shares the log's state, so an operation a failed test left
  // running can still report after the log is gone.
  explicit ProgressLog(bridge::EventHub& events) {
    events.add_sink([state = state_](const bridge::Event& event) {
      if (event.name != bridge::event_name::kOperationProgress) return;
      std::lock_guard lock(state->mutex);
      state->events.push_back(nlohmann::json::parse(event.payload));
      state->arrived.notify_all();
      if (state->on_event) state->on_event(state->events.back());
    });
  }
  ~ProgressLog() {
    std::lock_guard lock(state_->mutex);
    state_->on_event = nullptr;
  }
  ProgressLog(const ProgressLog&) = delete;
  ProgressLog& operator=(const ProgressLog&) = delete;

  // Waits until `done` holds for the events so far; false after the deadline.
  bool wait_until(const std::function<bool(const std::vector<nlohmann::json>&)>& done,
                  std::chrono::milliseconds deadline = 20s) {
    std::unique_lock lock(state_->mutex);
    return state_->arrived.wait_for(lock, deadline, [&] { return done(state_->events); });
  }

  // Waits for `count` events of `id` with `status`.
  bool wait_status(const std::string& id, const std::string& status, std::size_t count = 1,
                   std::chrono::milliseconds deadline = 20s) {
    return wait_until(
        [&](const auto& events) {
          std::size_t seen = 0;
          for (const auto& event : events)
            if (event["id"] == id && event["status"] == status) ++seen;
          return seen >= count;
        },
        deadline);
  }

  // The final event of `id` (completed or error), or null.
  nlohmann::json wait_final(const std::string& id, std::chrono::milliseconds deadline = 20s) {
    nlohmann::json found;
    wait_until(
        [&](const auto& events) {
          for (const auto& event : events)
            if (event["id"] == id && is_final(event)) found = event;
          return !found.is_null();
        },
        deadline);
    return found;
  }

  std::vector<nlohmann::json> of(const std::string& id) {
    std::lock_guard lock(state_->mutex);
    std::vector<nlohmann::json> picked;
    for (const auto& event : state_->events)
      if (event["id"] == id) picked.push_back(event);
    return picked;
  }
  std::vector<nlohmann::json> all() {
    std::lock_guard lock(state_->mutex);
    return state_->events;
  }
  // Runs on the UI thread for every event, under the log's lock.
  void on_event(std::function<void(const nlohmann::json&)> callback) {
    std::lock_guard lock(state_->mutex);
    state_->on_event = std::move(callback);
  }

  static bool is_final(const nlohmann::json& event) {
    const auto status = event["status"].get<std::string>();
    return status == "completed" || status == "error";
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<nlohmann::json> events;
    std::function<void(const nlohmann::json&)> on_event;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

inline std::string json_text(const std::string& text) {
  json::Writer writer;
  writer.string(text);
  return writer.take();
}

inline std::string json_list(const std::vector<std::string>& texts) {
  json::Writer writer;
  writer.string_list(texts);
  return writer.take();
}

inline int run_quietly(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

class OperationsTest : public ::testing::Test {
 protected:
  explicit OperationsTest(std::string extra_drives = "")
      : app_(std::nullopt,
             platform::PathMap::from_drives_text("D:=" + root_.path().string() + extra_drives)) {}

  // D:\relative for a path below the temporary root.
  static std::string d(const std::string& relative) {
    std::string path = "D:\\" + relative;
    for (auto& c : path)
      if (c == '/') c = '\\';
    return path;
  }
  std::filesystem::path on_disk(const std::string& relative) const {
    return root_.path() / relative;
  }
  // Writes a file below the root, creating its folders.
  void put(const std::string& relative, const std::string& content) const {
    std::filesystem::create_directories(on_disk(relative).parent_path());
    write_file(on_disk(relative), content);
  }

  // The names in a folder below the root.
  std::set<std::string> names_in(const std::string& relative) const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(on_disk(relative)))
      names.insert(entry.path().filename().string());
    return names;
  }

  nlohmann::json call_ok(const std::string& command, const std::string& args) {
    const auto reply = app_.call(command, args);
    EXPECT_TRUE(reply && reply->ok) << command << ": " << (reply ? reply->body : "no reply");
    return reply && reply->ok ? nlohmann::json::parse(reply->body) : nlohmann::json();
  }

  std::string enqueue(const std::string& kind, const std::vector<std::string>& sources,
                      const std::string& destination, const std::string& strategy = "rename") {
    const auto record = call_ok("enqueue_operation",
                                R"({"kind":")" + kind + R"(","sources":)" + json_list(sources) +
                                    R"(,"destination":)" + json_text(destination) +
                                    R"(,"conflictStrategy":")" + strategy + R"("})");
    return record.is_null() ? "" : record["id"].get<std::string>();
  }

  // Enqueues and waits for the final event.
  nlohmann::json run(const std::string& kind, const std::vector<std::string>& sources,
                     const std::string& destination, const std::string& strategy = "rename",
                     std::chrono::milliseconds deadline = 20s) {
    return log_.wait_final(enqueue(kind, sources, destination, strategy), deadline);
  }

  TempDir root_;
  TestApp app_;
  ProgressLog log_{app_.app().events()};
};

}  // namespace olvane::testing

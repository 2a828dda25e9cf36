// A private HOME and XDG_DATA_HOME for one test, so settings and the outside
// client's file are read and written in a temporary folder; an Application
// built inside sees them. The variables are restored afterwards.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bridge/events.h"
#include "fs/temp_tree.h"
#include "platform/temp_dir.h"

namespace olvane::testing {

// Saves HOME, XDG_DATA_HOME and XDG_CONFIG_HOME, then points them into a fresh TempTree. The
// destructor puts back each saved value, or unsets the variable if it had none. Copying is deleted
// so the restore happens exactly once.
class ScopedHome {
 public:
  // tree_ is declared before data_, so the tree already exists when data_ is built from its root.
  ScopedHome() : data_(tree_.root() / "data") {
    save("HOME");
    save("XDG_DATA_HOME");
    save("XDG_CONFIG_HOME");
    setenv("HOME", tree_.root().c_str(), 1);
    setenv("XDG_DATA_HOME", data_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (tree_.root() / "config").c_str(), 1);
  }
  ~ScopedHome() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  ScopedHome(const ScopedHome&) = delete;
  ScopedHome& operator=(const ScopedHome&) = delete;

  const std::filesystem::path& home() const { return tree_.root(); }
  // The settings file lives under the XDG_DATA_HOME folder, and the client file lives under HOME.
  std::filesystem::path settings_file() const { return data_ / "Olvane" / "mcp_settings.json"; }
  std::filesystem::path client_file() const {
    return tree_.root() / ".gemini" / "config" / "mcp_config.json";
  }
  void write(const std::filesystem::path& path, const std::string& text) const {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

 private:
  void save(const char* name) {
    const char* value = getenv(name);
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }

  TempTree tree_;
  std::filesystem::path data_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Keeps only the permission bits and drops the file type bits. The result is 0 when stat fails,
// which cannot be told apart from a file with no permissions.
inline unsigned mode_of(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// Waits up to 10 s for `done`, polling.
inline bool eventually(const std::function<bool()>& done) {
  // done is tried every 5 ms. The function gives up only when a failed try is followed by a clock
  // reading past the 10 s deadline.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Collects the payloads of one event name.
class EventLog {
 public:
  EventLog(bridge::EventHub& hub, std::string name) : hub_(hub) {
    // Payloads are appended under mutex_, the same lock that payloads() takes to read them. Events
    // with any other name are dropped.
    id_ = hub.add_sink([this, name = std::move(name)](const bridge::Event& event) {
      if (event.name != name) return;
      std::lock_guard lock(mutex_);
      payloads_.push_back(event.payload);
    });
  }
  // The sink captures this, so it has to leave the hub before the log is destroyed.
  ~EventLog() { hub_.remove_sink(id_); }
  // Returns a copy so the caller can inspect it without holding the lock. count() makes such a
  // copy too.
  std::vector<std::string> payloads() const {
    std::lock_guard lock(mutex_);
    return payloads_;
  }
  std::size_t count() const { return payloads().size(); }

 private:
  bridge::EventHub& hub_;
  std::size_t id_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> payloads_;
};

}  // namespace olvane::testing

// The command dispatcher: finds a command by its exact name and runs it in its
// mode. sync: on the UI thread, replying before dispatch returns. async: as a
// task on the runtime. async+blocking: as a task whose work goes to the
// blocking pool (the handler does that with run_blocking). A name that is not
// in the table is declined; the host answers "Command {} not found".
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/call.h"
#include "runtime/runtime.h"

namespace olvane::bridge {

enum class Mode { kSync, kAsync, kAsyncBlocking };

using SyncHandler = void (*)(Call&);
using AsyncHandler = runtime::Task<void> (*)(Call&);

struct CommandSpec {
  std::string_view name;
  Mode mode;
  SyncHandler sync = nullptr;    // kSync
  AsyncHandler async = nullptr;  // kAsync, kAsyncBlocking
};

inline CommandSpec sync_command(std::string_view name, SyncHandler handler) {
  return {name, Mode::kSync, handler, nullptr};
}
inline CommandSpec async_command(std::string_view name, AsyncHandler handler) {
  return {name, Mode::kAsync, nullptr, handler};
}
inline CommandSpec blocking_command(std::string_view name, AsyncHandler handler) {
  return {name, Mode::kAsyncBlocking, nullptr, handler};
}

// The text a host answers for a name the dispatcher declined.
std::string command_not_found_text(std::string_view command);

// The text of a command whose work failed with an exception instead of
// returning: "La tarea terminó de forma anormal: " and the exception's text.
std::string failed_task_text(std::string_view what);

class Dispatcher {
 public:
  Dispatcher(AppHandle app, std::vector<CommandSpec> commands);

  // Called on the UI thread. Returns false, without touching `reply`, when the
  // name is not a command.
  bool dispatch(std::string_view command, Payload& args, ReplyHandle& reply);

  const CommandSpec* find(std::string_view command) const;
  std::span<const CommandSpec> commands() const { return commands_; }

 private:
  static constexpr std::size_t kMaxNameLength = 32;

  AppHandle app_;
  std::vector<CommandSpec> commands_;
  // Indices into commands_, by name length.
  std::array<std::vector<std::size_t>, kMaxNameLength + 1> by_length_;
};

}  // namespace olvane::bridge

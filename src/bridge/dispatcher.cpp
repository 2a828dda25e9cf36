/*
 * Looks up commands in a table that the constructor checks and buckets by name length. dispatch
 * moves the arguments and the reply into a Call. A sync command runs at once inside a try block.
 * An async one is spawned detached on the runtime's executor, with the Call moved into its
 * coroutine frame. Both paths turn an ArgumentRejected into its text and any other exception into
 * failed_task_text; a failure after an earlier answer is dropped, since a ReplyHandle answers only
 * once.
 */
#include "bridge/dispatcher.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <exception>
#include <memory>
#include <stdexcept>

namespace olvane::bridge {
namespace {

// Rethrows only to recover the what() text; an exception not derived from std::exception gets the
// fixed text instead.
std::string describe(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "causa desconocida";
  }
}

void run_sync(const CommandSpec& spec, Call& call) {
  try {
    spec.sync(call);
  } catch (const ArgumentRejected& rejected) {
    call.reply_failure(rejected.text);
  } catch (...) {
    call.reply_failure(failed_task_text(describe(std::current_exception())));
  }
}

// The Call is taken by value, so it lives in the coroutine frame until the task ends; the handler
// only borrows it.
runtime::Task<void> run_async(AsyncHandler handler, Call call) {
  std::string failure;
  try {
    co_await handler(call);
    co_return;
  } catch (const ArgumentRejected& rejected) {
    failure = rejected.text;
  } catch (...) {
    failure = failed_task_text(describe(std::current_exception()));
  }
  call.reply_failure(std::move(failure));
}

}  // namespace

std::string command_not_found_text(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

std::string failed_task_text(std::string_view what) {
  return "La tarea terminó de forma anormal: " + std::string(what);
}

// Both checks throw at start-up, so a bad table never serves a call: a name of 33 characters, or a
// kAsync spec with a sync handler set, is refused.
Dispatcher::Dispatcher(AppHandle app, std::vector<CommandSpec> commands)
    : app_(app), commands_(std::move(commands)) {
  for (std::size_t i = 0; i < commands_.size(); ++i) {
    const CommandSpec& spec = commands_[i];
    if (spec.name.size() > kMaxNameLength)
      throw std::logic_error("command name too long: " + std::string(spec.name));
    if ((spec.mode == Mode::kSync) != (spec.sync != nullptr))
      throw std::logic_error("command handler does not match its mode: " + std::string(spec.name));
    by_length_[spec.name.size()].push_back(i);
  }
}

const CommandSpec* Dispatcher::find(std::string_view command) const {
  // Besides declining long names, this keeps the index inside by_length_.
  if (command.size() > kMaxNameLength) return nullptr;
  // Only names of the same length are compared; with duplicate names, the first registered wins.
  for (std::size_t index : by_length_[command.size()])
    if (commands_[index].name == command) return &commands_[index];
  return nullptr;
}

bool Dispatcher::dispatch(std::string_view command, Payload& args, ReplyHandle& reply) {
  const CommandSpec* spec = find(command);
  // Declining happens before args and reply are moved, which is why the caller's handle stays
  // untouched.
  if (!spec) return false;
  Call call(spec->name, std::move(args), app_, std::move(reply));
  if (spec->mode == Mode::kSync) {
    run_sync(*spec, call);
    return true;
  }
  boost::asio::co_spawn(app_.runtime().executor(), run_async(spec->async, std::move(call)),
                        boost::asio::detached);
  return true;
}

}  // namespace olvane::bridge

// One command call as its handler sees it: the arguments, the managed states,
// the application handle and the reply. Reading an argument or a state that
// cannot be read throws ArgumentRejected, which the dispatcher answers with
// its text; the handler's remaining steps never run.
#pragma once

#include <string>
#include <string_view>

#include "bridge/app_handle.h"
#include "bridge/arg_reader.h"
#include "bridge/reply.h"
#include "json/writer.h"
#include "platform/result.h"

namespace olvane::bridge {

class Call {
 public:
  Call(std::string_view command, Payload payload, AppHandle app, ReplyHandle reply)
      : command_(command), payload_(std::move(payload)), app_(app), reply_(std::move(reply)) {}
  Call(Call&&) = default;

  std::string_view command() const { return command_; }
  ArgReader args() const { return ArgReader(std::string(command_), payload_); }
  const AppHandle& app() const { return app_; }

  template <class State>
  State& state(std::string_view parameter_name) const {
    auto found = app_.states().find<State>();
    if (!found) throw ArgumentRejected{missing_state_text(parameter_name, command_)};
    return *found;
  }

  void reply_null() { reply_.ok_null(); }
  void reply_json(std::string json) { reply_.ok_json(std::move(json)); }
  // A large reply, with what it keeps until it has left the process.
  void reply_json(std::string json, std::shared_ptr<const void> hold) {
    reply_.ok_json(std::move(json), std::move(hold));
  }
  void reply_json(json::Writer&& writer) { reply_.ok_json(writer.take()); }
  void reply_failure(std::string text) { reply_.failure(std::move(text)); }

  // Replies the result written by `write(json::Writer&, const T&)`, or the
  // failure text unchanged.
  template <class T, class WriteFn>
  void reply(const Result<T>& result, WriteFn&& write) {
    if (!result) return reply_failure(result.error().text);
    json::Writer writer;
    write(writer, *result);
    reply_json(std::move(writer));
  }

  void reply(const Result<void>& result) {
    if (!result) return reply_failure(result.error().text);
    reply_null();
  }

  bool answered() const { return reply_.answered(); }

 private:
  std::string_view command_;
  Payload payload_;
  AppHandle app_;
  ReplyHandle reply_;
};

}  // namespace olvane::bridge

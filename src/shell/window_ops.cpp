/*
 * Maps a bridge command name onto one WindowOps call and shapes the reply: the operation is
 * whatever follows the reserved prefix, actions answer the JSON literal null, the maximized query
 * answers true or false, and only the resize drag reads its argument object. Unknown operations
 * fail with the same refusal text as names outside the prefix.
 */
#include "shell/window_ops.h"

#include <nlohmann/json.hpp>

namespace olvane::shell {
namespace {

constexpr std::string_view kWindowPrefix = "plugin:window|";

std::string refused_text(std::string_view command) {
  return "Command " + std::string(command) + " not allowed";
}

}  // namespace

// True for every name beginning plugin:, the window operations included, so it marks the whole
// reserved space, not only the names run_window_op accepts.
bool is_shell_plugin_command(std::string_view command) { return command.starts_with("plugin:"); }

WindowOpReply run_window_op(WindowOps& window, std::string_view command,
                            std::string_view args_json) {
  if (!command.starts_with(kWindowPrefix)) return {false, refused_text(command)};
  const std::string_view op = command.substr(kWindowPrefix.size());
  if (op == "minimize") {
    window.minimize();
  } else if (op == "toggle_maximize") {
    window.toggle_maximize();
  } else if (op == "close") {
    window.close();
  } else if (op == "is_maximized") {
    return {true, window.is_maximized() ? "true" : "false"};
  } else if (op == "start_dragging") {
    window.start_move_drag();
  } else if (op == "start_resize_dragging") {
    // Parsing with no callback and exceptions off turns bad JSON into a discarded value, which is
    // not an object and so gets the same failure as a missing or non-string direction;
    // {"direction":"NorthEast"} reaches start_resize_drag.
    const auto args = nlohmann::json::parse(args_json, nullptr, false);
    const auto direction = args.is_object() ? args.find("direction") : args.end();
    if (!args.is_object() || direction == args.end() || !direction->is_string() ||
        !window.start_resize_drag(direction->get<std::string>()))
      return {false, "invalid resize direction"};
  } else {
    return {false, refused_text(command)};
  }
  return {true, "null"};
}

}  // namespace olvane::shell

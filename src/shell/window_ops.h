// The window operations the page's own title bar and resize borders use. The
// page reaches them through the native bridge under the reserved names
// "plugin:window|<operation>"; any other "plugin:" name is refused.
#pragma once

#include <string>
#include <string_view>

namespace olvane::shell {

// The event the page hears when the window's size changes:
// {"width": logical pixels, "height": logical pixels}.
inline constexpr const char* kWindowResizedEvent = "window-resized";

class WindowOps {
 public:
  virtual ~WindowOps() = default;
  virtual void minimize() = 0;
  virtual void toggle_maximize() = 0;
  virtual void close() = 0;
  virtual bool is_maximized() const = 0;
  // Both start from the pointer's current position with the primary button.
  virtual void start_move_drag() = 0;
  // "North", "South", "East", "West", "NorthEast", "NorthWest", "SouthEast",
  // "SouthWest"; false for anything else.
  virtual bool start_resize_drag(std::string_view direction) = 0;
};

// What a reserved name answers: the JSON result, or the failure text.
struct WindowOpReply {
  bool ok;
  std::string body;
};

// Runs the operation named after "plugin:window|"; `args_json` is the call's
// argument object. Call on the UI thread.
[[nodiscard]] WindowOpReply run_window_op(WindowOps& window, std::string_view command,
                                          std::string_view args_json);

[[nodiscard]] bool is_shell_plugin_command(std::string_view command);

}  // namespace olvane::shell

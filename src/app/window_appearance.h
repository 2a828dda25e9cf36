// The main window's frame: dark or light mode, corner rounding, border and
// caption colours and the backdrop behind the page. The service works out the
// values from the page's theme; the host that owns the window applies them
// through WindowFrame (the desktop shell on the UI thread: GTK honours dark or
// light and accepts the rest without effect). Nothing here blocks.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/result.h"

namespace olvane::app {

// Colours are 0x00BBGGRR (red in the lowest byte).
struct WindowAppearance {
  bool dark = true;
  std::uint32_t corner_preference = 0;  // 2: round
  std::uint32_t border_color = 0;
  std::uint32_t caption_color = 0;
  std::uint32_t backdrop = 0;  // 1 none, 2 main window, 3 transient, 4 tabbed
  bool operator==(const WindowAppearance&) const = default;
};

// "mica", "acrylic", "tabbed" and "mica-alt" are compared exactly; anything
// else is no backdrop.
[[nodiscard]] WindowAppearance window_appearance_for(bool dark, std::string_view backdrop);

// Implemented by the host that owns the main window; called on the UI thread.
class WindowFrame {
 public:
  virtual ~WindowFrame() = default;
  // Fails only when the window has no native window to apply the values to.
  virtual Result<void> apply(const WindowAppearance& appearance) = 0;
};

// `frame` is null on hosts without a window of their own (the loopback
// bridge, tests): there is nothing to apply and the call succeeds.
[[nodiscard]] Result<void> set_window_appearance(WindowFrame* frame, bool dark,
                                                 std::string_view backdrop);

}  // namespace olvane::app

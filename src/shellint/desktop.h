// What the desktop integration needs of the desktop itself: the shared
// clipboard, a popup menu at the pointer and the system's file chooser. The
// host that owns the window implements it (the desktop shell with GTK); the
// loopback bridge and the tests use InProcessDesktop. The services above it
// (clipboard formats, the menu's entries, the pickers' replies) stay free of
// any toolkit.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace olvane::shellint {

using Deadline = std::chrono::steady_clock::time_point;

// One form of the clipboard's contents: a target name ("text/uri-list") and
// its bytes. The target "text/plain" stands for every text form the desktop
// knows.
struct ClipboardTarget {
  std::string name;
  std::string data;
};

// One entry of a popup menu: a command, or a submenu when `submenu` is not
// empty. `activate` runs on the UI thread when the user picks the entry.
struct MenuItem {
  std::string label;
  std::function<void()> activate;
  std::vector<MenuItem> submenu;
};

enum class PickerKind { kFolder, kFile };

class Desktop {
 public:
  virtual ~Desktop() = default;

  // UI thread. Replaces the clipboard's contents with `targets`, which stay
  // served after the call returns. False when the desktop refused them.
  [[nodiscard]] virtual bool offer_clipboard(std::vector<ClipboardTarget> targets) = 0;
  // UI thread. The target names the clipboard holds; empty when it holds
  // nothing or its owner has not answered by `deadline`.
  [[nodiscard]] virtual std::vector<std::string> clipboard_targets(Deadline deadline) = 0;
  // UI thread. The bytes of one target; none when the clipboard does not
  // hold it or its owner has not answered by `deadline`.
  [[nodiscard]] virtual std::optional<std::string> clipboard_contents(std::string_view target,
                                                                      Deadline deadline) = 0;

  // UI thread; returns at once. Shows `items` as a popup menu at the pointer
  // over the main window; dismissing it runs nothing.
  virtual void show_menu(std::vector<MenuItem> items) = 0;

  // Never on the UI thread: blocks until the user has answered the file
  // chooser, which is modal to the main window. The chosen POSIX path, none
  // when the user cancelled, or the failure's description when the chooser
  // could not be shown.
  [[nodiscard]] virtual Result<std::optional<std::string>> pick(PickerKind kind) = 0;
};

}  // namespace olvane::shellint

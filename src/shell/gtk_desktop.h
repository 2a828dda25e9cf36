// The desktop of the window program: the GTK clipboard (which GTK keeps
// serving after a copy, and hands to a clipboard manager at exit), popup
// menus at the pointer, and GtkFileChooserNative (the desktop portal where
// one runs) over the main window.
//
// Everything but pick() runs on the UI thread. pick() runs on another thread:
// it posts the chooser to the UI thread and waits there for the answer, so
// the UI thread never waits on anyone.
#pragma once

#include <gtk/gtk.h>

#include "runtime/ui_thread.h"
#include "shellint/desktop.h"

namespace olvane::shell {

class GtkDesktop final : public shellint::Desktop {
 public:
  // `parent` (the main window) and `ui` outlive the desktop.
  GtkDesktop(GtkWindow* parent, runtime::UiThread& ui);
  GtkDesktop(const GtkDesktop&) = delete;
  GtkDesktop& operator=(const GtkDesktop&) = delete;

  bool offer_clipboard(std::vector<shellint::ClipboardTarget> targets) override;
  std::vector<std::string> clipboard_targets(shellint::Deadline deadline) override;
  std::optional<std::string> clipboard_contents(std::string_view target,
                                                shellint::Deadline deadline) override;
  void show_menu(std::vector<shellint::MenuItem> items) override;
  Result<std::optional<std::string>> pick(shellint::PickerKind kind) override;

 private:
  GtkWindow* parent_;
  runtime::UiThread& ui_;
};

}  // namespace olvane::shell

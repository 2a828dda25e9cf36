// The desktop of hosts without a toolkit (the loopback bridge, tests): a
// clipboard held in this process, menus that are dropped, and file choosers
// whose answers are queued beforehand. Safe to use from any thread.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shellint/desktop.h"

namespace olvane::shellint {

class InProcessDesktop final : public Desktop {
 public:
  bool offer_clipboard(std::vector<ClipboardTarget> targets) override;
  std::vector<std::string> clipboard_targets(Deadline deadline) override;
  std::optional<std::string> clipboard_contents(std::string_view target,
                                                Deadline deadline) override;
  void show_menu(std::vector<MenuItem> items) override;
  // The oldest queued answer; a cancel when none is queued.
  Result<std::optional<std::string>> pick(PickerKind kind) override;

  // Queues the answer of the next chooser: a POSIX path, or none for a cancel.
  void queue_pick_answer(std::optional<std::string> posix_path);
  // The labels of the last menu shown, submenu entries as "parent/entry".
  std::vector<std::string> last_menu_labels() const;

 private:
  mutable std::mutex mutex_;
  std::vector<ClipboardTarget> clipboard_;
  std::deque<std::optional<std::string>> pick_answers_;
  std::vector<std::string> last_menu_;
};

}  // namespace olvane::shellint

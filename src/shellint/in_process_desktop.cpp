/*
 * Serves the Desktop interface from state kept in this object. The clipboard is a vector of
 * targets that each offer replaces whole, a menu is recorded as flat labels and never shown, and
 * each chooser takes the next answer from a queue filled by queue_pick_answer. Every method takes
 * mutex_ before it touches shared state, and the deadlines are ignored because no other owner is
 * ever waited on.
 */
#include "shellint/in_process_desktop.h"

namespace olvane::shellint {

bool InProcessDesktop::offer_clipboard(std::vector<ClipboardTarget> targets) {
  std::lock_guard lock(mutex_);
  clipboard_ = std::move(targets);
  // Always accepted, so callers' refusal paths are never taken here.
  return true;
}

std::vector<std::string> InProcessDesktop::clipboard_targets(Deadline) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const ClipboardTarget& target : clipboard_) names.push_back(target.name);
  return names;
}

std::optional<std::string> InProcessDesktop::clipboard_contents(std::string_view target, Deadline) {
  std::lock_guard lock(mutex_);
  // Exact-name linear search; if two targets share a name, the first offered one is returned.
  for (const ClipboardTarget& held : clipboard_)
    if (held.name == target) return held.data;
  return std::nullopt;
}

void InProcessDesktop::show_menu(std::vector<MenuItem> items) {
  std::vector<std::string> labels;
  for (const MenuItem& item : items) {
    labels.push_back(item.label);
    // Only one level is flattened and activate is never run: for File with child Open the labels
    // are "File", "File/Open", and any grandchildren are left out.
    for (const MenuItem& child : item.submenu) labels.push_back(item.label + "/" + child.label);
  }
  // The labels are built before locking, so the lock only guards the swap into last_menu_.
  std::lock_guard lock(mutex_);
  last_menu_ = std::move(labels);
}

Result<std::optional<std::string>> InProcessDesktop::pick(PickerKind) {
  std::lock_guard lock(mutex_);
  // An empty queue answers a cancel, not a failure.
  if (pick_answers_.empty()) return std::optional<std::string>();
  std::optional<std::string> answer = std::move(pick_answers_.front());
  pick_answers_.pop_front();
  return answer;
}

void InProcessDesktop::queue_pick_answer(std::optional<std::string> posix_path) {
  std::lock_guard lock(mutex_);
  pick_answers_.push_back(std::move(posix_path));
}

std::vector<std::string> InProcessDesktop::last_menu_labels() const {
  std::lock_guard lock(mutex_);
  return last_menu_;
}

}  // namespace olvane::shellint

// The clipboard half of GtkDesktop.
#include <chrono>
#include <memory>

#include "shell/gtk_desktop.h"
#include "shellint/clipboard.h"

namespace olvane::shell {
namespace {

using Clock = std::chrono::steady_clock;

// What the clipboard serves until another owner takes it; the text target
// stands for every text form GTK knows.
struct Offer {
  // A target's position in this vector is the info number GTK hands back to serve.
  std::vector<shellint::ClipboardTarget> targets;
  // SIZE_MAX marks that no plain-text target was offered, so it never equals a real info number.
  std::size_t text_index = SIZE_MAX;
};

// For a text request, gtk_selection_data_set_text lets GTK produce whichever text form was asked
// for. Any other target is copied as 8-bit raw bytes under the requested atom. An out-of-range
// info leaves the selection unset.
void serve(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
  const auto& offer = *static_cast<Offer*>(data);
  if (info >= offer.targets.size()) return;
  const std::string& bytes = offer.targets[info].data;
  if (info == offer.text_index) {
    gtk_selection_data_set_text(selection, bytes.data(), static_cast<gint>(bytes.size()));
    return;
  }
  gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                         reinterpret_cast<const guchar*>(bytes.data()),
                         static_cast<gint>(bytes.size()));
}

// This is the only place the Offer handed over in offer_clipboard is freed.
void release(GtkClipboard*, gpointer data) { delete static_cast<Offer*>(data); }

GtkClipboard* system_clipboard() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

// One clipboard request that may outlive the wait for it: the callback finds
// the state through its own reference.
template <class T>
struct Pending {
  bool done = false;
  T value{};
};

// Runs the main context until `pending` is done or the deadline passes; a
// timer wakes the loop at the deadline so it never sleeps past it.
template <class T>
bool wait_for(const std::shared_ptr<Pending<T>>& pending, shellint::Deadline deadline) {
  // Example: a deadline 250 ms away arms a 250 ms timer; a deadline already passed skips the loop
  // and reports only what has already arrived.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return pending->done;
  const guint timer = g_timeout_add(
      static_cast<guint>(left.count()), [](gpointer) { return G_SOURCE_REMOVE; }, nullptr);
  while (!pending->done && Clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  // The timer may already have fired and removed itself, so it is looked up before being
  // destroyed.
  if (GSource* source = g_main_context_find_source_by_id(nullptr, timer)) g_source_destroy(source);
  return pending->done;
}

}  // namespace

bool GtkDesktop::offer_clipboard(std::vector<shellint::ClipboardTarget> targets) {
  auto offer = std::make_unique<Offer>();
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  // Plain text registers every GTK text target under one info, so any text form reaches the text
  // branch in serve.
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (targets[i].name == shellint::kPlainText) {
      offer->text_index = i;
      gtk_target_list_add_text_targets(list, static_cast<guint>(i));
    } else {
      gtk_target_list_add(list, gdk_atom_intern(targets[i].name.c_str(), FALSE), 0,
                          static_cast<guint>(i));
    }
  }
  offer->targets = std::move(targets);
  gint count = 0;
  GtkTargetEntry* entries = gtk_target_table_new_from_list(list, &count);
  gtk_target_list_unref(list);
  Offer* served = offer.get();
  const bool taken = gtk_clipboard_set_with_data(system_clipboard(), entries, count, serve, release,
                                                 served) != FALSE;
  gtk_target_table_free(entries, count);
  // On failure the unique_ptr still owns the offer and frees it on return.
  if (!taken) return false;
  offer.release();  // the clipboard frees it through release()
  // A clipboard manager may keep every form after the program quits.
  gtk_clipboard_set_can_store(system_clipboard(), nullptr, 0);
  return true;
}

std::vector<std::string> GtkDesktop::clipboard_targets(shellint::Deadline deadline) {
  using Names = Pending<std::vector<std::string>>;
  // The callback may run after wait_for gives up and this returns; the heap-allocated shared_ptr
  // passed as user data keeps the Pending alive until then.
  auto pending = std::make_shared<Names>();
  gtk_clipboard_request_targets(
      system_clipboard(),
      [](GtkClipboard*, GdkAtom* atoms, gint count, gpointer data) {
        // Wrapping the heap shared_ptr in a unique_ptr deletes it when the callback ends.
        std::unique_ptr<std::shared_ptr<Names>> state(static_cast<std::shared_ptr<Names>*>(data));
        for (gint i = 0; atoms != nullptr && i < count; ++i) {
          gchar* name = gdk_atom_name(atoms[i]);
          (*state)->value.emplace_back(name);
          g_free(name);
        }
        (*state)->done = true;
      },
      new std::shared_ptr<Names>(pending));
  if (!wait_for(pending, deadline)) return {};
  return std::move(pending->value);
}

std::optional<std::string> GtkDesktop::clipboard_contents(std::string_view target,
                                                          shellint::Deadline deadline) {
  using Bytes = Pending<std::optional<std::string>>;
  auto pending = std::make_shared<Bytes>();
  gtk_clipboard_request_contents(
      system_clipboard(), gdk_atom_intern(std::string(target).c_str(), FALSE),
      [](GtkClipboard*, GtkSelectionData* selection, gpointer data) {
        std::unique_ptr<std::shared_ptr<Bytes>> state(static_cast<std::shared_ptr<Bytes>*>(data));
        // A null selection or negative length leaves value empty, so a refused request reads as
        // nullopt, distinct from zero bytes of content.
        const gint length = selection != nullptr ? gtk_selection_data_get_length(selection) : -1;
        if (length >= 0) {
          const guchar* bytes = gtk_selection_data_get_data(selection);
          (*state)->value.emplace(reinterpret_cast<const char*>(bytes),
                                  static_cast<std::size_t>(length));
        }
        (*state)->done = true;
      },
      new std::shared_ptr<Bytes>(pending));
  if (!wait_for(pending, deadline)) return std::nullopt;
  return std::move(pending->value);
}

}  // namespace olvane::shell

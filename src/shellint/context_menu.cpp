/*
 * Builds the popup menu for one entry and shows it through the Desktop. Each item carries its
 * label and an activation closure: background items post their work to the runtime's blocking pool
 * and log its failure, clipboard items act at once on the activating thread, and Abrir con holds a
 * submenu of one background item per application. show_native_context_menu only queues the
 * build-and-show on the UI thread.
 */
#include "shellint/context_menu.h"

#include <sys/stat.h>

#include <boost/asio/post.hpp>
#include <iostream>

#include "fs/entry_commands.h"
#include "operations/deletion.h"
#include "platform/desktop_apps.h"
#include "platform/error_text.h"
#include "shellint/clipboard.h"

namespace olvane::shellint {
namespace {

// Failures go to stderr only, since items have no channel back to the page.
void log_failure(const std::string& what, const std::string& path, const std::string& text) {
  std::cerr << "olvane: context menu: " << what << " " << path << ": " << text << '\n';
}

// An entry whose work runs on the blocking pool.
MenuItem background_item(const MenuServices& services, std::string label,
                         std::function<Result<void>()> work, std::string path) {
  // The runtime is held by reference, which MenuServices requires to outlive the menu; label, work
  // and path are copied into the posted task so it owns them after activate returns.
  auto& runtime = services.runtime;
  auto activate = [&runtime, label, work = std::move(work), path = std::move(path)] {
    // Activation returns as soon as the task is queued; the work's result is checked on the pool
    // thread.
    boost::asio::post(runtime.blocking().executor(), [label, work, path] {
      if (auto done = work(); !done) log_failure(label, path, done.error().text);
    });
  };
  return {std::move(label), std::move(activate), {}};
}

MenuItem clipboard_item(const MenuServices& services, std::string label, std::string path,
                        bool cut) {
  // The Desktop is kept by copying its shared pointer and the drive map by reference; the copy
  // runs on whichever thread activates the item, which must be the UI thread the Desktop's
  // clipboard calls require.
  auto desktop = services.desktop;
  const platform::PathMap& drives = services.drives;
  auto activate = [desktop, &drives, label, path, cut] {
    if (auto done = clipboard_copy_files(*desktop, drives, {path}, cut); !done)
      log_failure(label, path, done.error().text);
  };
  return {std::move(label), std::move(activate), {}};
}

std::vector<MenuItem> open_with_items(const MenuServices& services, const std::string& posix) {
  std::vector<MenuItem> items;
  // Each application becomes one background item labelled with its name; launching passes its id
  // and the POSIX path, and a launch error is turned into text.
  for (platform::DesktopApplication& app : platform::applications_for_file(posix)) {
    auto work = [id = app.id, posix]() -> Result<void> {
      if (auto launched = platform::launch_application(id, posix); !launched)
        return fail(platform::io_error_text(launched.error()));
      return {};
    };
    items.push_back(background_item(services, std::move(app.name), std::move(work), posix));
  }
  return items;
}

}  // namespace

std::vector<MenuItem> context_menu_items(const MenuServices& services,
                                         const std::string& windows_path) {
  // stat follows symlinks, so a link to a folder gets the folder entries; a path outside the
  // drives or one that cannot be stat'ed gives no menu.
  const auto posix = services.drives.to_posix(windows_path);
  struct stat status {};
  if (!posix || ::stat(posix->c_str(), &status) != 0) return {};
  const bool is_folder = S_ISDIR(status.st_mode);
  const platform::PathMap& drives = services.drives;

  std::vector<MenuItem> items;
  // The closures capture the drive map by reference, relying on the MenuServices lifetime rule,
  // and the Windows path by value.
  items.push_back(background_item(
      services, "Abrir", [&drives, windows_path] { return fs::open_entry(drives, windows_path); },
      windows_path));
  // Abrir con is a submenu with no action of its own, added only when some application handles the
  // content type.
  if (auto open_with = open_with_items(services, *posix); !open_with.empty())
    items.push_back({"Abrir con", {}, std::move(open_with)});
  if (is_folder)
    items.push_back(background_item(
        services, "Abrir en terminal",
        [&drives, windows_path] { return fs::open_in_terminal(drives, windows_path); },
        windows_path));
  // Copiar and Cortar differ only in the cut flag passed to clipboard_copy_files.
  items.push_back(clipboard_item(services, "Copiar", windows_path, false));
  items.push_back(clipboard_item(services, "Cortar", windows_path, true));
  items.push_back(background_item(
      services, "Mover a la Papelera",
      [&drives, windows_path] {
        // Runs delete_entries_blocking on just this entry, on the pool thread because it blocks.
        return operations::delete_entries_blocking(drives, {windows_path}, false);
      },
      windows_path));
  items.push_back(background_item(
      services, "Propiedades",
      [&drives, windows_path] { return fs::show_properties(drives, windows_path); }, windows_path));
  return items;
}

Result<void> show_native_context_menu(const MenuServices& services, runtime::UiThread& ui,
                                      const std::vector<std::string>& paths) {
  if (paths.empty()) return fail("No hay elemento seleccionado");
  // Only the first path gets a menu; the services are copied (shared Desktop pointer and
  // references) and the task builds the items on the UI thread, showing nothing when the list
  // comes back empty.
  ui.post([services, path = paths.front()] {
    std::vector<MenuItem> items = context_menu_items(services, path);
    if (!items.empty()) services.desktop->show_menu(std::move(items));
  });
  return {};
}

}  // namespace olvane::shellint

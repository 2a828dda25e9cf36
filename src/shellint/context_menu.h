// show_native_context_menu: the desktop's popup menu of one entry at the
// pointer. Abrir, Abrir con (the desktop applications of the entry's content
// type), Abrir en terminal (folders), Copiar, Cortar, Mover a la Papelera and
// Propiedades. What an entry does reaches the page only through folder
// watching; its failures are logged, never shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/path_map.h"
#include "platform/result.h"
#include "runtime/runtime.h"
#include "runtime/ui_thread.h"
#include "shellint/desktop.h"

namespace olvane::shellint {

// What the menu's entries act through; every reference outlives the menu.
struct MenuServices {
  std::shared_ptr<Desktop> desktop;
  runtime::Runtime& runtime;
  const platform::PathMap& drives;
};

// The menu of `windows_path`; empty when the path maps to nothing or no
// longer exists. Reads the entry and the desktop's application list: call it
// on the UI thread just before showing the menu. Opening, launching, the Trash
// and properties run on the blocking pool; copy and cut on the UI thread.
[[nodiscard]] std::vector<MenuItem> context_menu_items(const MenuServices& services,
                                                       const std::string& windows_path);

// Fails with "No hay elemento seleccionado" for an empty list. Otherwise
// queues the menu of the first path on the UI thread and returns at once:
// the reply comes before the menu shows.
[[nodiscard]] Result<void> show_native_context_menu(const MenuServices& services,
                                                    runtime::UiThread& ui,
                                                    const std::vector<std::string>& paths);

}  // namespace olvane::shellint

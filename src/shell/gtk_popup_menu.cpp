// The popup menu half of GtkDesktop.
#include <memory>

#include "shell/gtk_desktop.h"

namespace olvane::shell {
namespace {

using Items = std::vector<shellint::MenuItem>;

void on_activate(GtkMenuItem*, gpointer item) {
  const auto& chosen = *static_cast<const shellint::MenuItem*>(item);
  if (chosen.activate) chosen.activate();
}

GtkWidget* build_menu(const Items& items) {
  GtkWidget* menu = gtk_menu_new();
  for (const shellint::MenuItem& item : items) {
    GtkWidget* entry = gtk_menu_item_new_with_label(item.label.c_str());
    if (!item.submenu.empty())
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(entry), build_menu(item.submenu));
    else
      g_signal_connect(entry, "activate", G_CALLBACK(on_activate),
                       const_cast<shellint::MenuItem*>(&item));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
  }
  return menu;
}

// A menu is closed before its chosen entry is activated: it is destroyed
// once the main loop is idle again, after the activation.
void on_deactivate(GtkMenuShell* menu, gpointer) {
  g_idle_add(
      [](gpointer widget) {
        gtk_widget_destroy(GTK_WIDGET(widget));
        return G_SOURCE_REMOVE;
      },
      menu);
}

}  // namespace

void GtkDesktop::show_menu(std::vector<shellint::MenuItem> items) {
  auto* owned = new Items(std::move(items));
  GtkWidget* menu = build_menu(*owned);
  g_object_set_data_full(G_OBJECT(menu), "olvane-items", owned,
                         [](gpointer data) { delete static_cast<Items*>(data); });
  gtk_menu_attach_to_widget(GTK_MENU(menu), GTK_WIDGET(parent_), nullptr);
  g_signal_connect(menu, "deactivate", G_CALLBACK(on_deactivate), nullptr);
  gtk_widget_show_all(menu);
  // The page's call carries no pointer event: the menu opens at the
  // pointer's position over the window, and a press of the pointer stands for
  // the event that opened it, so that the menu takes the keyboard and the
  // pointer (Escape or a click elsewhere closes it).
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(parent_));
  if (window == nullptr) return gtk_widget_destroy(menu);
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
  GdkRectangle at{0, 0, 1, 1};
  gdk_window_get_device_position(window, pointer, &at.x, &at.y, nullptr);
  GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
  trigger->button.window = GDK_WINDOW(g_object_ref(window));
  trigger->button.send_event = TRUE;
  trigger->button.time = GDK_CURRENT_TIME;
  trigger->button.button = GDK_BUTTON_SECONDARY;
  gdk_event_set_device(trigger, pointer);
  gtk_menu_popup_at_rect(GTK_MENU(menu), window, &at, GDK_GRAVITY_NORTH_WEST,
                         GDK_GRAVITY_NORTH_WEST, trigger);
  gdk_event_free(trigger);
}

}  // namespace olvane::shell

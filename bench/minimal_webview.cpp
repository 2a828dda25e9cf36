// The start-up baseline of bench/startup.sh: the least a WebKitGTK program
// does to show a page that talks back. One GTK window with a web view loads a
// static page whose script posts to a script message handler; at the first
// message the program prints the wall-clock time on stderr, in the same form
// as the desktop shell's start-up trace, and quits.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <iostream>

namespace {

constexpr const char* kPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>minimal</title></head>"
    "<body><p>minimal</p><script>"
    "window.webkit.messageHandlers.ready.postMessage('ready');"
    "</script></body></html>";

void on_ready(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::cerr << "minimal-webview: first message epoch_us="
            << std::chrono::duration_cast<std::chrono::microseconds>(now).count() << std::endl;
  gtk_main_quit();
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::cerr << "minimal-webview: cannot open the display\n";
    return 1;
  }
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "ready");
  g_signal_connect(content, "script-message-received::ready", G_CALLBACK(on_ready), nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1220, 760);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_main();
  g_object_unref(content);
  return 0;
}

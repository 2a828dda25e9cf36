/*
 * Creates and drives the undecorated GTK main window, whose only content is a WebKit view of the
 * page. The constructor applies the size limits, icons, autoplay policy and signal handlers. The
 * other methods map the page's window requests (minimize, maximize, move and resize drags, theme)
 * onto GTK calls. The signal handlers track the maximized state and size, report resizes, clear
 * the widget pointers on destroy, and filter navigation so that only the page's own addresses load
 * in the view. Some user-requested links are handed to the default program.
 */
#include "shell/main_window.h"

#include <array>
#include <string>
#include <utility>

#include "bridge/scheme_responders.h"
#include "platform/user_launch_context.h"
#include "shell/page_schemes.h"

namespace olvane::shell {
namespace {

// Pairs a direction name sent by the page with its GDK edge; start_resize_drag compares names
// exactly, so "north" matches nothing.
struct Edge {
  std::string_view name;
  GdkWindowEdge edge;
};

constexpr std::array<Edge, 8> kEdges = {{
    {"North", GDK_WINDOW_EDGE_NORTH},
    {"South", GDK_WINDOW_EDGE_SOUTH},
    {"East", GDK_WINDOW_EDGE_EAST},
    {"West", GDK_WINDOW_EDGE_WEST},
    {"NorthEast", GDK_WINDOW_EDGE_NORTH_EAST},
    {"NorthWest", GDK_WINDOW_EDGE_NORTH_WEST},
    {"SouthEast", GDK_WINDOW_EDGE_SOUTH_EAST},
    {"SouthWest", GDK_WINDOW_EDGE_SOUTH_WEST},
}};

// The page, its data schemes and in-page addresses stay in the window;
// everything else (a link to a web site, a file: address) does not replace it.
bool stays_in_window(std::string_view uri) {
  if (uri.starts_with(std::string(kPageUrl))) return true;
  // A data scheme counts only when followed by "://", so a scheme that merely starts with the same
  // letters does not match.
  for (std::string_view scheme : bridge::kDataSchemes)
    if (uri.starts_with(std::string(scheme) + "://")) return true;
  return uri.starts_with("about:") || uri.starts_with("blob:") || uri.starts_with("data:");
}

// Only these schemes are handed to another program; any other outside address, such as file:, is
// just dropped.
bool opens_outside(std::string_view uri) {
  return uri.starts_with("http://") || uri.starts_with("https://") || uri.starts_with("mailto:") ||
         uri.starts_with("tel:");
}

// The user's default program for `uri`, started with the user's environment.
void launch_default_for_uri(const char* uri) {
  GAppLaunchContext* context = platform::new_user_launch_context();
  // With a null GError a failed launch is not reported; the navigation is ignored in the view
  // either way.
  g_app_info_launch_default_for_uri(uri, context, nullptr);
  g_object_unref(context);
}

}  // namespace

MainWindow::MainWindow(const AppContext& context, WebKitWebContext* web_context,
                       WebKitUserContentManager* content, OnResized on_resized, OnClosed on_closed)
    : on_resized_(std::move(on_resized)), on_closed_(std::move(on_closed)) {
  const WindowSettings& settings = context.window;
  // The window opens dark, as the page does. Chosen before the first widget,
  // the theme is read once; changed later, it is read again.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, settings.title.c_str());
  gtk_window_set_default_size(window_, settings.width, settings.height);
  gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  GdkGeometry hints{};
  hints.min_width = settings.min_width;
  hints.min_height = settings.min_height;
  // With the default settings the window opens at 1220×760 and cannot be shrunk below 620×420.
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  // The page draws the title bar, its buttons and the resize borders.
  gtk_window_set_decorated(window_, FALSE);
  GList* icons = nullptr;
  // The list only borrows the context's pixbufs; gtk_window_set_icon_list keeps its own
  // references, so freeing the list nodes leaves the icons intact.
  for (GdkPixbuf* icon : context.icons) icons = g_list_append(icons, icon);
  gtk_window_set_icon_list(window_, icons);
  g_list_free(icons);

  // Quick look starts its video and audio players on opening, sound included,
  // as a desktop application's own view does.
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                       "user-content-manager", content, "website-policies",
                                       policies, nullptr));
  g_object_unref(policies);
  WebKitSettings* web_settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_javascript(web_settings, TRUE);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  // Every handler receives this pointer and casts it back, so the MainWindow must stay at this
  // address while the window lives.
  g_signal_connect(window_, "window-state-event", G_CALLBACK(&MainWindow::on_state), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(&MainWindow::on_configure), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&MainWindow::on_destroy), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&MainWindow::on_policy), this);
  gtk_widget_show_all(GTK_WIDGET(window_));
}

MainWindow::~MainWindow() {
  // After on_destroy has run, window_ is null and the GTK window is already gone, so nothing is
  // destroyed twice.
  if (window_ == nullptr) return;
  // Clearing on_closed_ first keeps a destroy started by the destructor from reporting a close to
  // the owner.
  on_closed_ = nullptr;
  gtk_widget_destroy(GTK_WIDGET(window_));
}

void MainWindow::load(const char* uri) { webkit_web_view_load_uri(view_, uri); }

void MainWindow::present() {
  unminimize();
  show();
  focus();
}

void MainWindow::unminimize() {
  if (window_ != nullptr) gtk_window_deiconify(window_);
}

void MainWindow::show() {
  if (window_ != nullptr) gtk_widget_show(GTK_WIDGET(window_));
}

void MainWindow::focus() {
  if (window_ == nullptr) return;
  gtk_window_present(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void MainWindow::minimize() { gtk_window_iconify(window_); }

// maximized_ comes from the last window-state-event, so the toggle follows the state the window
// manager reported rather than the last request.
void MainWindow::toggle_maximize() {
  if (maximized_)
    gtk_window_unmaximize(window_);
  else
    gtk_window_maximize(window_);
}

void MainWindow::close() { gtk_window_close(window_); }

bool MainWindow::pointer_position(int* x, int* y) const {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  if (pointer == nullptr) return false;
  // gdk_device_get_position gives screen coordinates, which is what the begin_move_drag and
  // begin_resize_drag calls take as the root position.
  gdk_device_get_position(pointer, nullptr, x, y);
  return true;
}

void MainWindow::start_move_drag() {
  int x = 0, y = 0;
  // The page's request carries no pointer event, so button 1 and the current time stand in for it.
  if (pointer_position(&x, &y)) gtk_window_begin_move_drag(window_, 1, x, y, GDK_CURRENT_TIME);
}

bool MainWindow::start_resize_drag(std::string_view direction) {
  for (const Edge& edge : kEdges) {
    if (edge.name != direction) continue;
    int x = 0, y = 0;
    if (pointer_position(&x, &y))
      gtk_window_begin_resize_drag(window_, edge.edge, 1, x, y, GDK_CURRENT_TIME);
    // True means the direction name was recognized, even when no pointer was found and no drag
    // started.
    return true;
  }
  return false;
}

Result<void> MainWindow::apply(const app::WindowAppearance& appearance) {
  // The theme is only applied once the widget is realized and has its GdkWindow.
  if (window_ == nullptr || gtk_widget_get_window(GTK_WIDGET(window_)) == nullptr)
    return fail("the underlying window handle is not available");
  // Setting the preference reloads the theme, even to the value it has; the
  // page asks for its theme at every start.
  GtkSettings* settings = gtk_settings_get_default();
  gboolean dark = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
  // Example: a window already dark and asked to be dark leaves the setting untouched; only a real
  // change writes it.
  if ((dark != FALSE) != appearance.dark)
    g_object_set(settings, "gtk-application-prefer-dark-theme", appearance.dark ? TRUE : FALSE,
                 nullptr);
  return {};
}

gboolean MainWindow::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  static_cast<MainWindow*>(self)->maximized_ =
      (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  return FALSE;
}

gboolean MainWindow::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
  auto& window = *static_cast<MainWindow*>(self);
  // Configure events also arrive for moves; a move at an unchanged 1220×760 calls nothing, only a
  // size change reaches on_resized_.
  if (event->width != window.width_ || event->height != window.height_) {
    window.width_ = event->width;
    window.height_ = event->height;
    if (window.on_resized_) window.on_resized_(event->width, event->height);
  }
  return FALSE;
}

void MainWindow::on_destroy(GtkWidget*, gpointer self) {
  auto& window = *static_cast<MainWindow*>(self);
  window.window_ = nullptr;
  window.view_ = nullptr;
  // window_ is already null, so if the callback deletes this MainWindow its destructor returns at
  // once; the exchange runs the callback at most once.
  if (auto closed = std::exchange(window.on_closed_, nullptr)) closed();
}

gboolean MainWindow::on_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                               WebKitPolicyDecisionType type, gpointer) {
  // Decisions about received responses are left to WebKit's default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A null URI becomes an empty string, which matches no rule and is ignored.
  const std::string_view target = uri != nullptr ? uri : "";
  const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  // Same-view navigation to the page's addresses proceeds; a new-window request never loads in the
  // view, even for those addresses.
  if (!new_window && stays_in_window(target)) return FALSE;
  const guint modifiers = webkit_navigation_action_get_modifiers(action);
  // Example: a Ctrl- or Shift-click, or a new-window link, on an https address made by a user
  // gesture opens the default program. A plain click on it, or a script-driven navigation, is only
  // ignored.
  const bool asks_elsewhere = new_window || (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  if (asks_elsewhere && webkit_navigation_action_is_user_gesture(action) && opens_outside(target))
    launch_default_for_uri(uri);
  // Every navigation that reaches here is refused in the view, whether or not it was launched
  // outside, so the page is never replaced.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace olvane::shell

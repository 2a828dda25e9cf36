// The window "main": an undecorated GTK window holding the web view, centred
// at its initial size with a minimum size, and the operations the page's own
// title bar and borders ask for. Everything here runs on the UI thread.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "app/window_appearance.h"
#include "bridge/main_window.h"
#include "shell/app_context.h"
#include "shell/window_ops.h"

namespace olvane::shell {

class MainWindow final : public WindowOps,
                         public app::WindowFrame,
                         public bridge::MainWindowControl {
 public:
  using OnResized = std::function<void(int width, int height)>;
  using OnClosed = std::function<void()>;

  MainWindow(const AppContext& context, WebKitWebContext* web_context,
             WebKitUserContentManager* content, OnResized on_resized, OnClosed on_closed);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  void load(const char* uri);
  // Unminimizes, shows and focuses the window.
  void present();
  void unminimize() override;
  void show() override;
  void focus() override;

  void minimize() override;
  void toggle_maximize() override;
  void close() override;
  bool is_maximized() const override { return maximized_; }
  void start_move_drag() override;
  bool start_resize_drag(std::string_view direction) override;

  // Dark or light through GTK's prefer-dark setting; the colours, corners and
  // backdrop have no counterpart here and are accepted as they are.
  Result<void> apply(const app::WindowAppearance& appearance) override;

 private:
  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                            WebKitPolicyDecisionType type, gpointer self);
  bool pointer_position(int* x, int* y) const;

  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  OnResized on_resized_;
  OnClosed on_closed_;
  bool maximized_ = false;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace olvane::shell

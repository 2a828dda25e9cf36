// The desktop shell around one Application: the web context with the page and
// data schemes, the window "main" with its web view, the native bridge, the
// setup hook and the second-instance callback. Build it and call everything on
// the GTK main thread, after gtk_init.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

#include "app/application.h"
#include "platform/single_instance.h"
#include "shell/app_context.h"
#include "shell/gtk_desktop.h"
#include "shell/main_window.h"
#include "shell/native_bridge.h"

namespace olvane::shell {

class Shell {
 public:
  // `on_closed` runs when the window has been closed.
  Shell(const AppContext& context, app::Application& app, std::function<void()> on_closed);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // The setup hook: runs once when the main loop is ready and starts the
  // background work, then brings the window up dark; never fails.
  void setup();
  // A later launch handed over its working directory and arguments.
  void on_second_instance(const platform::HandOff& hand_off);

  MainWindow& window() { return *window_; }

 private:
  app::Application& app_;
  WebKitWebContext* web_context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  std::shared_ptr<MainWindow> window_;
  std::shared_ptr<GtkDesktop> desktop_;
  std::unique_ptr<NativeBridge> bridge_;
};

}  // namespace olvane::shell

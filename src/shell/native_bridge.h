// The page's way into the back end inside the web view. The page posts
// {command, args} to the script message handler "olvane" and gets a promise of
// the reply envelope ({"ok": value} or {"err": "text"}, as JSON text). Calls
// go to the application's dispatcher on the UI thread; the reserved
// "plugin:window|..." names go to the window. Only the app's own page
// (olvane://localhost/) may call. Events reach the page, in emission order,
// as window.__olvaneEmit(name, payload).
//
// A document-start script gives the page window.__olvaneOrigins, the table of
// data scheme origins. Everything here runs on the UI thread, and every
// WebKit object the bridge holds (a reply, its JavaScript context) is also
// released there, even when a task on another thread produced the answer.
#pragma once

#include <webkit2/webkit2.h>

#include <cstddef>
#include <string>

#include "app/application.h"
#include "shell/window_ops.h"

namespace olvane::shell {

inline constexpr const char* kPageOrigin = "olvane://localhost";
inline constexpr const char* kHandlerName = "olvane";
// Set to 1 to print, on stderr, the wall-clock time at which the page first
// asks for take_startup_path: "olvane-startup: take_startup_path epoch_us=N".
inline constexpr const char* kTraceVariable = "OLVANE_TRACE_STARTUP";

class NativeBridge {
 public:
  // `content` belongs to the web view given to attach(); `app` and `window`
  // outlive the bridge. The view may be destroyed first: the bridge then
  // drops events and refuses calls.
  NativeBridge(WebKitUserContentManager* content, app::Application& app, WindowOps& window,
               const std::string& origins_json);
  ~NativeBridge();
  NativeBridge(const NativeBridge&) = delete;
  NativeBridge& operator=(const NativeBridge&) = delete;

  void attach(WebKitWebView* view);

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);
  void handle(JSCValue* message, WebKitScriptMessageReply* reply);
  void emit_to_page(const std::string& name, const std::string& payload);
  bool is_own_page() const;

  WebKitUserContentManager* content_;
  app::Application& app_;
  WindowOps& window_;
  WebKitWebView* view_ = nullptr;
  gulong signal_ = 0;
  std::size_t sink_ = 0;
  bool trace_startup_ = false;
};

// {"ok":<json>} or {"err":"<text>"}.
[[nodiscard]] std::string reply_envelope(bool ok, const std::string& body);

}  // namespace olvane::shell

// The fixed description of the program the shell needs before it opens a
// window: identity, the settings of the window "main", its icons and the
// embedded page. Built once at start-up on a thread of its own, then only read
// on the UI thread.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>
#include <vector>

#include "page/page_assets.h"
#include "shell/app_identity.h"

namespace olvane::shell {

struct WindowSettings {
  std::string label = "main";
  std::string title = "Olvane";
  int width = 1220;
  int height = 760;
  int min_width = 620;
  int min_height = 420;
};

class AppContext {
 public:
  AppContext() = default;
  AppContext(AppContext&& other) noexcept;
  AppContext& operator=(AppContext&&) = delete;
  AppContext(const AppContext&) = delete;
  ~AppContext();

  std::string product_name = "Olvane";
  std::string version = "0.1.3";
  std::string identifier = kAppIdentifier;
  WindowSettings window;
  std::vector<GdkPixbuf*> icons;  // owned; smallest first
  const page::PageAssetTable* assets = nullptr;
};

// Decodes the embedded icons (an icon that does not decode is left out).
[[nodiscard]] AppContext build_app_context();

}  // namespace olvane::shell

/*
 * Builds the AppContext, which owns the decoded icon pixbufs and releases them in its destructor.
 */
#include "shell/app_context.h"

#include <span>
#include <utility>

#include "shell/embedded_icons.h"

namespace olvane::shell {

AppContext::AppContext(AppContext&& other) noexcept
    : product_name(std::move(other.product_name)),
      version(std::move(other.version)),
      identifier(std::move(other.identifier)),
      window(std::move(other.window)),
      icons(std::exchange(other.icons, {})),
      assets(other.assets) {}

AppContext::~AppContext() {
  for (GdkPixbuf* icon : icons) g_object_unref(icon);
}

AppContext build_app_context() {
  AppContext context;
  context.assets = &page::embedded_page_assets();
  for (const EmbeddedIcon& icon : embedded_icons()) {
    GInputStream* stream = g_memory_input_stream_new_from_data(icon.png, icon.size, nullptr);
    if (GdkPixbuf* pixbuf = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr))
      context.icons.push_back(pixbuf);
    g_object_unref(stream);
  }
  return context;
}

}  // namespace olvane::shell

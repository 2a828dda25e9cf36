// Owning pointers for what GLib and GIO hand over: texts freed with g_free,
// string lists with g_strfreev, objects released with g_object_unref.
#pragma once

#include <glib-object.h>
#include <glib.h>

#include <memory>

namespace olvane::platform {

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
struct GStrvFree {
  void operator()(gchar** list) const { g_strfreev(list); }
};
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

using GText = std::unique_ptr<gchar, GFree>;
using GStrv = std::unique_ptr<gchar*, GStrvFree>;
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace olvane::platform

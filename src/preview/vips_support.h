// Small helpers around the libvips C interface for the preview code: the
// library's functions, loaded with it the first time a picture is decoded or
// encoded, and owning references. Any thread.
//
// libvips links in a codec library for every format it knows; loaded at
// start, they would cost every launch their mapping and relocation.
#pragma once

#include <vips/vips.h>

#include <memory>

namespace olvane::preview {

#define OLVANE_VIPS_FUNCTIONS(F) \
  F(init)                        \
  F(version)                     \
  F(cache_set_max)               \
  F(error_clear)                 \
  F(format_sizeof)               \
  F(image_get_width)             \
  F(image_get_height)            \
  F(image_get_bands)             \
  F(image_get_format)            \
  F(image_get_interpretation)    \
  F(image_get_orientation)       \
  F(image_get_string)            \
  F(image_new_from_memory)       \
  F(image_write)                 \
  F(region_new)                  \
  F(region_prepare)              \
  F(blob_copy)                   \
  F(area_unref)                  \
  F(call)                        \
  F(foreign_find_load_buffer)    \
  F(source_new_from_descriptor)  \
  F(pngload_source)              \
  F(jpegload_source)             \
  F(gifload_source)              \
  F(webpload_source)             \
  F(colourspace)                 \
  F(extract_band)                \
  F(cast)                        \
  F(autorot)                     \
  F(copy)                        \
  F(pngsave_buffer)              \
  F(jpegsave_buffer)

// The libvips functions the preview code calls, as `vips().cast(...)`.
struct VipsFunctions {
#define OLVANE_VIPS_MEMBER(name) decltype(&::vips_##name) name = nullptr;
  OLVANE_VIPS_FUNCTIONS(OLVANE_VIPS_MEMBER)
#undef OLVANE_VIPS_MEMBER
};

// Loads and starts libvips the first time it is called; false when it cannot.
bool start_vips();

// The loaded functions; only after start_vips() returned true.
const VipsFunctions& vips();

struct VipsUnref {
  void operator()(void* object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
using VipsImagePtr = std::unique_ptr<VipsImage, VipsUnref>;
using VipsSourcePtr = std::unique_ptr<VipsSource, VipsUnref>;
using VipsRegionPtr = std::unique_ptr<VipsRegion, VipsUnref>;

}  // namespace olvane::preview

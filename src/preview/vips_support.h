// Small helpers around the libvips C interface for the preview code: start-up
// once per process and owning references. Any thread.
#pragma once

#include <vips/vips.h>

#include <memory>

namespace olvane::preview {

// Starts libvips the first time it is called; false when it cannot start.
bool start_vips();

struct VipsUnref {
  void operator()(void* object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
using VipsImagePtr = std::unique_ptr<VipsImage, VipsUnref>;
using VipsSourcePtr = std::unique_ptr<VipsSource, VipsUnref>;
using VipsRegionPtr = std::unique_ptr<VipsRegion, VipsUnref>;

}  // namespace olvane::preview

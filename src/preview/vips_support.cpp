/*
 * Loads libvips on the first call to start_vips or vips: it opens the library, resolves every
 * listed function, checks the interface version and starts the library. The outcome, functions or
 * none, is kept in a function-local static for the life of the process, so a failed load is never
 * retried.
 */
#include "preview/vips_support.h"

#include <optional>
#include <string>

#include "platform/shared_library.h"

namespace olvane::preview {
namespace {

// The library these headers describe: "libvips.so.42" for the 8.14 series.
std::string vips_soname() {
  return "libvips.so." + std::to_string(VIPS_LIBRARY_CURRENT - VIPS_LIBRARY_AGE);
}

std::optional<VipsFunctions> load_vips() {
  auto library = platform::SharedLibrary::open(vips_soname());
  if (!library) return std::nullopt;
  VipsFunctions functions;
  bool complete = true;
#define OLVANE_VIPS_FIND(name) \
  complete = library->resolve(functions.name, "vips_" #name) && complete;
  OLVANE_VIPS_FUNCTIONS(OLVANE_VIPS_FIND)
#undef OLVANE_VIPS_FIND
  if (!complete) return std::nullopt;
  // The same interface version the headers were written for.
  if (functions.version(3) - functions.version(5) != VIPS_LIBRARY_CURRENT - VIPS_LIBRARY_AGE)
    return std::nullopt;
  if (functions.init("olvane") != 0) return std::nullopt;
  // Turns off libvips's operation cache.
  functions.cache_set_max(0);
  return functions;
}

const std::optional<VipsFunctions>& loaded() {
  static const std::optional<VipsFunctions> functions = load_vips();
  return functions;
}

}  // namespace

bool start_vips() { return loaded().has_value(); }

const VipsFunctions& vips() { return *loaded(); }

}  // namespace olvane::preview

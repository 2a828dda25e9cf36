#include <dlfcn.h>

#include "platform/shared_library.h"

namespace olvane::platform {

tl::expected<SharedLibrary, std::string> SharedLibrary::open(const std::string& soname) {
  // Local: the library's symbols serve only those who ask for them here, so
  // they can never stand in for another library's of the same name.
  void* handle = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    return tl::unexpected(std::string(why != nullptr ? why : soname));
  }
  return SharedLibrary(handle);
}

void* SharedLibrary::symbol(const char* name) const { return ::dlsym(handle_, name); }

}  // namespace olvane::platform

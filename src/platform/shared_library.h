// Libraries loaded when first needed instead of at start. A large library that
// only one feature uses (with everything it links in turn) would otherwise be
// mapped and relocated on every launch, before the window can appear.
//
// Any thread.
#pragma once

#include <string>
#include <tl/expected.hpp>

namespace olvane::platform {

class SharedLibrary {
 public:
  // Loads `soname` (as "libvips.so.42"), resolving all its symbols now, or
  // says why it cannot. The library stays loaded for the rest of the process.
  [[nodiscard]] static tl::expected<SharedLibrary, std::string> open(const std::string& soname);

  // The address of the symbol `name`, or nullptr when the library has none.
  [[nodiscard]] void* symbol(const char* name) const;

  // Points the function pointer `slot` at the symbol `name`; false when the
  // library has none.
  template <class FunctionPointer>
  bool resolve(FunctionPointer& slot, const char* name) const {
    slot = reinterpret_cast<FunctionPointer>(symbol(name));
    return slot != nullptr;
  }

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace olvane::platform

// The window icons from icons/, embedded at build time as PNG bytes.
#pragma once

#include <cstddef>
#include <span>

namespace olvane::shell {

struct EmbeddedIcon {
  const unsigned char* png;
  std::size_t size;
};

// Defined by the generated embedded_icons.cpp.
std::span<const EmbeddedIcon> embedded_icons();

}  // namespace olvane::shell

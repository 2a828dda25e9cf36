// UTF-8 checks and repair for texts that come from the system as raw bytes
// (Linux names need not be valid UTF-8) and must be shown or sent as text.
//
// Pure functions: they never block and may be called from any thread.
#pragma once

#include <string>
#include <string_view>

namespace olvane::platform {

// True when `text` is well-formed UTF-8 (no surrogates, no overlong forms).
[[nodiscard]] bool is_valid_utf8(std::string_view text);

// `text` with every ill-formed sequence replaced by U+FFFD, one replacement per
// maximal subpart of an ill-formed sequence (the WHATWG decoder's rule):
// "a\xF0\x9F\x98" -> "a\uFFFD", "\xED\xA0\x80" -> three U+FFFD.
[[nodiscard]] std::string sanitize_utf8(std::string_view text);

}  // namespace olvane::platform

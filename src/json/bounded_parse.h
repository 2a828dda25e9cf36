// Reading JSON that an outside peer sent (a cloud service, the phone, an MCP
// client). The levels are counted while the value is built, so a document
// nested deeper than kMaxJsonDepth is refused at its first level past the
// limit, with no more than that many levels built: every level costs
// allocations (32 MB of "[" would take a gigabyte), and copying or writing a
// value recurses once per level. Pure: any thread.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace olvane::json {

inline constexpr std::size_t kMaxJsonDepth = 512;

// The value, or the parser's description of why the text is not JSON (its
// own English text, "[json.exception.parse_error.101] ...") or the refusal
// of its depth.
[[nodiscard]] Result<nlohmann::json> parse_bounded(std::string_view text);

}  // namespace olvane::json

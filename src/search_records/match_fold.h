// The matching fold of every search comparison: Unicode lower-casing, then
// the 24 accented Latin letters à-ä, ç, è-ë, ì-ï, ñ, ò-ö, ù-ü replaced by
// their base letters. "Canción" -> "cancion", "ÀÉÎ" -> "aei"; å, æ, ð, ø, ý,
// ÿ, þ and ß stay. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace olvane::search {

[[nodiscard]] std::string fold_for_match(std::string_view text);

// The same into `out` (cleared first), reusing its storage: the scoring loops
// fold one name per entry into one buffer.
void fold_for_match_into(std::string_view text, std::string& out);

}  // namespace olvane::search

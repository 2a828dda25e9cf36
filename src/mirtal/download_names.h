// The local names of files copied from the phone: the manifest name cleaned
// into a name the folder can hold, and the numbered names tried when it is
// taken. Pure: any thread.
#pragma once

#include <string>
#include <string_view>

namespace olvane::mirtal {

// The last free-name number written in parentheses; past it a random id
// keeps the name apart.
inline constexpr unsigned kLastNumberedName = 9999;
// The bytes a file name may take on Linux.
inline constexpr std::size_t kNameMaxBytes = 255;

// The local file name of a manifest name: only its last part after "\" or
// "/"; '"', '*', ':', '<', '>', '?', '|' and control characters as '_';
// white space trimmed; leading dots and trailing dots and spaces removed;
// the first 150 characters; "archivo.bin" when nothing is left. A name that
// would not leave room for the longest free-name suffix within 255 bytes
// loses characters from the end of its stem (then of its extension).
// "fotos\\2024/IMG:1?.jpg" -> "IMG_1_.jpg"; "..." -> "archivo.bin".
[[nodiscard]] std::string download_file_name(std::string_view manifest_name);

// The name tried at attempt `n`: 0 the name itself; 1 to 9999 "{stem}
// ({n}){.ext}"; beyond, "{stem}_{random 32 hex digits}{.ext}". The extension
// is what follows the last dot: "a.tar.gz", 2 -> "a.tar (2).gz"; "LEEME", 1
// -> "LEEME (1)".
[[nodiscard]] std::string free_name_candidate(std::string_view name, unsigned n);

}  // namespace olvane::mirtal

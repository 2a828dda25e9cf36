// Case mapping and white-space trimming for names and paths.
//
// Whole paths are compared after full Unicode lower-casing (`to_lower_full`);
// names compared against fixed lists and command-line switches are lower-cased
// in their ASCII letters only (`ascii_lower`). Pure functions: they never block
// and may be called from any thread. Ill-formed UTF-8 is left as it is.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace olvane::platform {

// Full Unicode lower-casing with the root locale's rules ("İ" -> "i̇",
// "ÀB" -> "àb"); bytes that are not well-formed UTF-8 are copied unchanged.
[[nodiscard]] std::string to_lower_full(std::string_view utf8);

// Full Unicode upper-casing with the root locale's rules ("ß" -> "SS").
[[nodiscard]] std::string to_upper_full(std::string_view utf8);

// Each word, a run of characters that are alphabetic or numeric in the
// Unicode sense, gets its first character upper-cased and the others
// lower-cased, each by its own full mapping; every other character is copied
// and ends the word: "hola MUNDO_feliz-día 2do" -> "Hola Mundo_Feliz-Día 2do".
[[nodiscard]] std::string to_title_words(std::string_view utf8);

// Only the letters A to Z / a to z change; every other byte is copied.
[[nodiscard]] std::string ascii_lower(std::string_view text);
[[nodiscard]] std::string ascii_upper(std::string_view text);

// Whether `text`, its ASCII letters lowered, is one of `lower_names` (which
// must already be lower-case): the test of a name against a fixed list.
[[nodiscard]] bool is_one_of_ascii_lower(std::string_view text,
                                         std::span<const std::string_view> lower_names);

// `text` without the leading and trailing characters that have the Unicode
// White_Space property (spaces, tabs, line ends, U+00A0, U+3000, ...).
[[nodiscard]] std::string_view trim_unicode_whitespace(std::string_view text);
// The same, copied into a string of its own.
[[nodiscard]] std::string trimmed(std::string_view text);

// The pieces of `text` between runs of such white space, without empty ones:
// "GET\u00A0/a  x" -> {"GET", "/a", "x"}.
[[nodiscard]] std::vector<std::string_view> split_unicode_whitespace(std::string_view text);

}  // namespace olvane::platform

// Windows path grammar: the one place that knows how a Windows path is built
// (prefix, root, components, parent, file name, extension, join).
//
// Every path above the platform layer is a UTF-8 Windows path such as
// "C:\home\me\a.txt". These functions only look at the text: they never touch
// the disk, never block and may be called from any thread. Both "\" and "/"
// separate components; a run of separators counts as one.
//
// Prefixes recognised:
//   "C:"                     kDrive
//   "\\server\share"         kUnc
//   "\\?\C:"                 kVerbatimDrive
//   "\\?\UNC\server\share"   kVerbatimUnc
//   "\\?\name"               kVerbatim
//   "\\.\name"               kDevice
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace olvane::winpath {

enum class PrefixKind { kNone, kDrive, kUnc, kVerbatim, kVerbatimDrive, kVerbatimUnc, kDevice };

struct Prefix {
  PrefixKind kind = PrefixKind::kNone;
  std::string_view text;  // the prefix as written, e.g. "C:" or "\\srv\share"
};

[[nodiscard]] bool is_separator(char c);

// The prefix at the start of `path` (kind kNone with empty text if there is none).
[[nodiscard]] Prefix prefix(std::string_view path);

// The prefix plus the separator right after it, as written:
// "C:\a" -> "C:\", "C:a" -> "C:", "\\srv\share\x" -> "\\srv\share\", "\a" -> "\", "a" -> "".
[[nodiscard]] std::string_view root(std::string_view path);

// True when the path does not depend on a current drive or folder: a drive with
// its root separator ("C:\"), a UNC path, or a verbatim or device path.
[[nodiscard]] bool is_absolute(std::string_view path);

// The names after the root, without empty ones: "C:\a\\b\" -> {"a", "b"}.
[[nodiscard]] std::vector<std::string_view> components(std::string_view path);

// The path without its last component, keeping the root's separator; a trailing
// separator is ignored. "C:\a\b" -> "C:\a", "C:\a" -> "C:\", "a" -> "" (empty),
// "\\srv\share\x" -> "\\srv\share\"; none for a root alone ("C:\", "C:",
// "\\srv\share") and for the empty path.
[[nodiscard]] std::optional<std::string_view> parent(std::string_view path);

// The last component ("C:\a\b.txt\" -> "b.txt"); none when there is none.
[[nodiscard]] std::optional<std::string_view> file_name(std::string_view path);

// The text after the last dot of the file name: "a.tar.gz" -> "gz", "a." -> "";
// none without a dot, for a name whose only dot leads (".bashrc") and for "..".
[[nodiscard]] std::optional<std::string_view> extension(std::string_view path);

// `name` appended to `base` with one "\" between them, unless `base` is empty or
// already ends with a separator. An absolute `name` replaces `base`.
[[nodiscard]] std::string join(std::string_view base, std::string_view name);

// The drive letter, upper-cased, of a kDrive or kVerbatimDrive path.
[[nodiscard]] std::optional<char> drive_letter(std::string_view path);

// The longest path Windows takes, in UTF-16 code units (a "\\?\" path). The
// POSIX path it maps to may be longer than one kernel call takes; it is then
// reached piece by piece (long_path.h).
inline constexpr std::size_t kLongestPath = 32'767;

// The length of the UTF-8 `path` as Windows counts it, in UTF-16 code units:
// two for a character beyond U+FFFF, one for any other.
[[nodiscard]] std::size_t utf16_length(std::string_view path);

}  // namespace olvane::winpath

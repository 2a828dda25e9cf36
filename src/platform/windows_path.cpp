/*
 * Reads the structure of Windows path text without touching the disk. prefix classifies the
 * leading text, and root adds the one separator after it. components, parent and file_name then
 * work on what follows the root, and extension builds on file_name. Every view returned points
 * into the caller's `path`, so it is valid only while that text is.
 */
#include "platform/windows_path.h"

namespace olvane::winpath {
namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char ascii_upper_char(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Index of the first separator at or after `from`, or the size of `path`.
std::size_t next_separator(std::string_view path, std::size_t from) {
  while (from < path.size() && !is_separator(path[from])) ++from;
  return from;
}

// "\\server\share" style prefix whose server name starts at `from`: ends after
// the share name, or after the server name when no share follows.
std::size_t server_share_end(std::string_view path, std::size_t from) {
  // For "\\srv\share\x" from 2, the server ends at 5 and the share ends at 11, giving
  // "\\srv\share". For "\\srv" the server name reaches the end, so 5 is returned.
  const std::size_t server_end = next_separator(path, from);
  if (server_end == path.size()) return server_end;
  return next_separator(path, server_end + 1);
}

// `rest` is the text after "\\?\". "UNC" matches in any letter case and must be followed by a
// separator.
bool starts_with_unc_word(std::string_view rest) {
  return rest.size() >= 4 && ascii_upper_char(rest[0]) == 'U' && ascii_upper_char(rest[1]) == 'N' &&
         ascii_upper_char(rest[2]) == 'C' && is_separator(rest[3]);
}

// The path after its root, as written.
std::string_view after_root(std::string_view path) { return path.substr(root(path).size()); }

std::string_view strip_trailing_separators(std::string_view text) {
  while (!text.empty() && is_separator(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool is_separator(char c) { return c == '\\' || c == '/'; }

Prefix prefix(std::string_view path) {
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    // A third character of '?' or '.' followed by a separator marks a verbatim or device path. Any
    // other pair of leading separators is read as UNC.
    if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && is_separator(path[3])) {
      const std::string_view rest = path.substr(4);
      if (path[2] == '.') return {PrefixKind::kDevice, path.substr(0, next_separator(path, 4))};
      if (starts_with_unc_word(rest)) {
        // The eight characters "\\?\UNC\" come before the server name.
        return {PrefixKind::kVerbatimUnc, path.substr(0, server_share_end(path, 8))};
      }
      if (rest.size() >= 2 && is_ascii_letter(rest[0]) && rest[1] == ':') {
        return {PrefixKind::kVerbatimDrive, path.substr(0, 6)};
      }
      return {PrefixKind::kVerbatim, path.substr(0, next_separator(path, 4))};
    }
    return {PrefixKind::kUnc, path.substr(0, server_share_end(path, 2))};
  }
  if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') {
    return {PrefixKind::kDrive, path.substr(0, 2)};
  }
  return {};
}

std::string_view root(std::string_view path) {
  const std::size_t length = prefix(path).text.size();
  // Only one separator is taken, so "C:\\a" gives "C:\".
  if (length < path.size() && is_separator(path[length])) return path.substr(0, length + 1);
  return path.substr(0, length);
}

bool is_absolute(std::string_view path) {
  switch (prefix(path).kind) {
    case PrefixKind::kNone:
      return false;
    case PrefixKind::kDrive:
      // A drive with no separator right after it ("C:a") depends on that drive's current folder.
      return path.size() > 2 && is_separator(path[2]);
    default:
      return true;
  }
}

std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> names;
  const std::string_view rest = after_root(path);
  std::size_t start = 0;
  while (start < rest.size()) {
    // For "a\\b\", "a" is kept, the empty name between the two separators is skipped, then "b" is
    // kept.
    const std::size_t end = next_separator(rest, start);
    if (end > start) names.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

std::optional<std::string_view> parent(std::string_view path) {
  const std::size_t root_length = root(path).size();
  const std::string_view rest = strip_trailing_separators(path.substr(root_length));
  if (rest.empty()) return std::nullopt;
  std::size_t end = rest.size();
  while (end > 0 && !is_separator(rest[end - 1])) --end;
  end = strip_trailing_separators(rest.substr(0, end)).size();
  return path.substr(0, root_length + end);
}

std::optional<std::string_view> file_name(std::string_view path) {
  const std::string_view rest = strip_trailing_separators(after_root(path));
  if (rest.empty()) return std::nullopt;
  std::size_t start = rest.size();
  while (start > 0 && !is_separator(rest[start - 1])) --start;
  return rest.substr(start);
}

std::optional<std::string_view> extension(std::string_view path) {
  const auto name = file_name(path);
  // ".." is excluded because rfind would find its second dot and return "".
  if (!name || *name == "..") return std::nullopt;
  const std::size_t dot = name->rfind('.');
  // A leading dot alone is not an extension: ".bashrc" gives none, while "a." gives "".
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name->substr(dot + 1);
}

std::string join(std::string_view base, std::string_view name) {
  if (base.empty() || is_absolute(name)) return std::string(name);
  std::string joined(base);
  if (!is_separator(base.back())) joined += '\\';
  joined += name;
  return joined;
}

std::optional<char> drive_letter(std::string_view path) {
  const Prefix found = prefix(path);
  if (found.kind == PrefixKind::kDrive) return ascii_upper_char(found.text[0]);
  // In "\\?\C:" the drive letter sits at index 4.
  if (found.kind == PrefixKind::kVerbatimDrive) return ascii_upper_char(found.text[4]);
  return std::nullopt;
}

std::size_t utf16_length(std::string_view path) {
  std::size_t units = 0;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // Continuation bytes (10xxxxxx) add nothing. A lead byte of 0xF0 or more starts a four-byte
    // character beyond U+FFFF, which takes a surrogate pair. For example, "é" is two bytes and
    // counts as 1.
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

}  // namespace olvane::winpath

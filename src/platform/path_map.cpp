/*
 * Converts between drive-letter paths and POSIX paths by text alone. A PathMap holds an ordered
 * map from upper-case letter to a normalised absolute folder, filled by from_drives_text. to_posix
 * resolves the components of a drive path onto that folder, and to_windows picks the deepest
 * folder that holds a normalised path and escapes each remaining name. windows_name and posix_name
 * are inverses: the first turns backslashes and bytes outside well-formed UTF-8 into private-use
 * code points from U+F000 up, and the second turns them back.
 */
#include "platform/path_map.h"

#include <cstdint>
#include <cstdlib>

#include "platform/utf8.h"
#include "platform/windows_path.h"

namespace olvane::platform {
namespace {

// U+F05C, the private-use character that stands for "\" inside a name.
constexpr std::string_view kBackslashStandIn = "\xEF\x81\x9C";
// The code that windows_name writes for a backslash and that posix_name reads back as one.
constexpr char32_t kBackslashCode = 0xF05C;
// A byte that is not part of well-formed UTF-8 is written as U+F000 + byte.
constexpr char32_t kByteBase = 0xF000;
// Only bytes 0x80..0xFF are ever escaped, since an ASCII byte is always a well-formed sequence on
// its own, so the byte range starts at U+F080.
constexpr char32_t kFirstByteCode = kByteBase + 0x80;
constexpr char32_t kLastByteCode = kByteBase + 0xFF;

// A real code point of a name that falls in the escape set; windows_name must escape its bytes or
// posix_name would later misread it.
bool is_stand_in(UChar32 code) {
  return code == static_cast<UChar32>(kBackslashCode) ||
         (code >= static_cast<UChar32>(kFirstByteCode) &&
          code <= static_cast<UChar32>(kLastByteCode));
}

// Encodes one code point as UTF-8; the buffer of U8_MAX_LENGTH bytes fits any single code point.
void append_code(std::string& out, char32_t code) {
  char bytes[U8_MAX_LENGTH];
  std::int32_t length = 0;
  U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(code));
  out.append(bytes, static_cast<std::size_t>(length));
}

// Byte 0xFF becomes U+F0FF, written as three UTF-8 bytes, so each escaped byte triples in length.
void append_escaped_bytes(std::string& out, std::string_view bytes) {
  for (const char byte : bytes) append_code(out, kByteBase + static_cast<unsigned char>(byte));
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (true) {
    const std::size_t found = text.find(from, start);
    if (found == std::string_view::npos) break;
    out.append(text.substr(start, found - start));
    out.append(to);
    start = found + from.size();
  }
  out.append(text.substr(start));
  return out;
}

// Fast path: a name of plain ASCII without a backslash is the same in both forms and is returned
// as is.
bool needs_escape(std::string_view name) {
  for (const char c : name) {
    if (c == '\\' || static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// Applies one name to a stack of names: "." stays, ".." goes up (never above
// the top), anything else is pushed.
void apply_name(std::vector<std::string>& names, std::string name) {
  if (name == ".") return;
  if (name == "..") {
    if (!names.empty()) names.pop_back();
    return;
  }
  names.push_back(std::move(name));
}

// The names of an absolute POSIX path with "." and ".." resolved on the text.
std::vector<std::string> posix_names(std::string_view path) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // The "<=" lets the last piece after the final "/" be read; empty pieces from "//" or a trailing
  // "/" are skipped.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) apply_name(names, std::string(path.substr(start, end - start)));
    start = end + 1;
  }
  return names;
}

std::string join_posix(std::string_view root, const std::vector<std::string>& names) {
  std::string out(root);
  for (const std::string& name : names) {
    // `root` is never empty here, so back() is defined; the check avoids "//" after the root "/".
    if (out.back() != '/') out += '/';
    out += name;
  }
  return out;
}

// "/a/b/" and "/a/./b" -> "/a/b"; "/" stays "/".
std::string normalize_posix(std::string_view path) { return join_posix("/", posix_names(path)); }

// True when `path` is `folder` or lies inside it, both normalised.
bool is_within(std::string_view path, std::string_view folder) {
  if (folder == "/") return true;
  if (path.substr(0, folder.size()) != folder) return false;
  // Compares whole components: "/data2" is not inside "/data", since the byte after the prefix is
  // "2", not "/".
  return path.size() == folder.size() || path[folder.size()] == '/';
}

char upper_letter(char letter) {
  // ASCII only: 'a' (0x61) minus 32 gives 'A' (0x41).
  if (letter >= 'a' && letter <= 'z') return static_cast<char>(letter - 32);
  return letter;
}

bool is_letter(char letter) {
  const char upper = upper_letter(letter);
  return upper >= 'A' && upper <= 'Z';
}

}  // namespace

std::string windows_name(std::string_view posix_name) {
  if (!needs_escape(posix_name)) return std::string(posix_name);
  std::string out;
  out.reserve(posix_name.size() + 8);
  for_each_utf8_sequence(posix_name, [&out](UChar32 code, std::string_view sequence) {
    // A negative code marks a sequence that is not well-formed UTF-8; its bytes are escaped one by
    // one, as are real escape-set code points, so posix_name restores their exact bytes.
    if (code == '\\')
      out += kBackslashStandIn;
    else if (code < 0 || is_stand_in(code))
      append_escaped_bytes(out, sequence);
    else
      out += sequence;
  });
  return out;
}

std::string posix_name(std::string_view windows_component) {
  // Every escape code lies in U+F000..U+FFFF, whose UTF-8 forms all begin with the byte 0xEF, so a
  // component without that byte holds nothing to undo.
  if (windows_component.find('\xEF') == std::string_view::npos)
    return std::string(windows_component);
  std::string out;
  out.reserve(windows_component.size());
  for_each_utf8_sequence(windows_component, [&out](UChar32 code, std::string_view sequence) {
    if (code == static_cast<UChar32>(kBackslashCode))
      out += '\\';
    else if (code >= 0 && is_stand_in(code))
      out += static_cast<char>(code - static_cast<UChar32>(kByteBase));
    else
      out += sequence;
  });
  return out;
}

std::string display_name(std::string_view posix_name) {
  if (!needs_escape(posix_name)) return std::string(posix_name);
  // Backslashes are swapped first; the ill-formed sequences are left to sanitize_utf8, so this
  // form need not map back to the name.
  return sanitize_utf8(replace_all(posix_name, "\\", kBackslashStandIn));
}

std::string join_posix(std::string_view folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path.append(folder);
  // An empty folder yields "/name", so the result always starts at a "/".
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path.append(name);
}

// C: maps to the root until from_drives_text replaces it.
PathMap::PathMap() : roots_{{'C', std::string("/")}} {}

PathMap PathMap::from_environment() {
  const char* drives = std::getenv("OLVANE_DRIVES");
  return from_drives_text(drives == nullptr ? std::string_view() : std::string_view(drives));
}

PathMap PathMap::from_drives_text(std::string_view drives) {
  PathMap map;
  std::size_t start = 0;
  while (start <= drives.size()) {
    std::size_t end = drives.find(';', start);
    if (end == std::string_view::npos) end = drives.size();
    const std::string_view entry = drives.substr(start, end - start);
    start = end + 1;
    // The shortest accepted entry is "D:=/", four bytes; empty entries from ";;" or a trailing ";"
    // fail here, and a later entry for a letter overwrites an earlier one.
    if (entry.size() < 4 || !is_letter(entry[0]) || entry.substr(1, 2) != ":=") continue;
    const std::string_view folder = entry.substr(3);
    if (folder.front() != '/' || folder.find('\0') != std::string_view::npos) continue;
    // "d:=/mnt/data/" stores "/mnt/data" under 'D', so is_within and the suffix cut in to_windows
    // work on normalised text.
    map.roots_[upper_letter(entry[0])] = normalize_posix(folder);
  }
  return map;
}

std::optional<std::string> PathMap::to_posix(std::string_view windows_path) const {
  // A NUL would cut the path short once it reaches a C string call.
  if (windows_path.find('\0') != std::string_view::npos) return std::nullopt;
  if (winpath::prefix(windows_path).kind != winpath::PrefixKind::kDrive ||
      !winpath::is_absolute(windows_path)) {
    return std::nullopt;
  }
  const auto found = roots_.find(*winpath::drive_letter(windows_path));
  if (found == roots_.end()) return std::nullopt;
  std::vector<std::string> names;
  // Each component is unescaped before "." and ".." are applied, so "C:\a\..\..\b" with C: at "/"
  // gives names a, then none, then b, and "/b".
  for (const std::string_view name : winpath::components(windows_path)) {
    apply_name(names, posix_name(name));
  }
  return join_posix(found->second, names);
}

std::optional<std::string> PathMap::to_windows(std::string_view posix_path) const {
  if (posix_path.empty() || posix_path.front() != '/' ||
      posix_path.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  // Normalising first means ".." in the input cannot make a path look inside a drive folder it
  // actually leaves.
  const std::string path = normalize_posix(posix_path);
  const std::pair<const char, std::string>* best = nullptr;
  for (const auto& drive : roots_) {
    if (!is_within(path, drive.second)) continue;
    // The longest matching folder wins; with D: at "/mnt/data" and C: at "/", "/mnt/data/x" maps
    // to "D:\x". On equal folders the earlier letter stays, since the test is strict.
    if (best == nullptr || drive.second.size() > best->second.size()) best = &drive;
  }
  if (best == nullptr) return std::nullopt;
  std::string out{best->first, ':', '\\'};
  // Cuts the drive folder off and re-splits the rest; with a root of "/" the whole path stays, and
  // its leading "/" only yields an empty piece that is skipped.
  const std::vector<std::string> names = posix_names(path.substr(best->second.size()));
  for (std::size_t index = 0; index < names.size(); ++index) {
    if (index > 0) out += '\\';
    out += windows_name(names[index]);
  }
  return out;
}

std::vector<char> PathMap::letters() const {
  std::vector<char> out;
  out.reserve(roots_.size());
  // std::map iterates keys in ascending order, so letters come out sorted.
  for (const auto& drive : roots_) out.push_back(drive.first);
  return out;
}

std::optional<std::string> PathMap::root(char letter) const {
  const auto found = roots_.find(upper_letter(letter));
  if (found == roots_.end()) return std::nullopt;
  return found->second;
}

}  // namespace olvane::platform

#include "platform/path_map.h"

#include <cstdlib>

#include "platform/windows_path.h"

namespace olvane::platform {
namespace {

// U+F05C, the private-use character that stands for "\" inside a name.
constexpr std::string_view kBackslashStandIn = "\xEF\x81\x9C";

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
  return path.size() == folder.size() || path[folder.size()] == '/';
}

char upper_letter(char letter) {
  if (letter >= 'a' && letter <= 'z') return static_cast<char>(letter - 32);
  return letter;
}

bool is_letter(char letter) {
  const char upper = upper_letter(letter);
  return upper >= 'A' && upper <= 'Z';
}

}  // namespace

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
    if (entry.size() < 4 || !is_letter(entry[0]) || entry.substr(1, 2) != ":=") continue;
    const std::string_view folder = entry.substr(3);
    if (folder.front() != '/' || folder.find('\0') != std::string_view::npos) continue;
    map.roots_[upper_letter(entry[0])] = normalize_posix(folder);
  }
  return map;
}

std::optional<std::string> PathMap::to_posix(std::string_view windows_path) const {
  if (windows_path.find('\0') != std::string_view::npos) return std::nullopt;
  if (winpath::prefix(windows_path).kind != winpath::PrefixKind::kDrive ||
      !winpath::is_absolute(windows_path)) {
    return std::nullopt;
  }
  const auto found = roots_.find(*winpath::drive_letter(windows_path));
  if (found == roots_.end()) return std::nullopt;
  std::vector<std::string> names;
  for (const std::string_view name : winpath::components(windows_path)) {
    apply_name(names, replace_all(name, kBackslashStandIn, "\\"));
  }
  return join_posix(found->second, names);
}

std::optional<std::string> PathMap::to_windows(std::string_view posix_path) const {
  if (posix_path.empty() || posix_path.front() != '/' ||
      posix_path.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string path = normalize_posix(posix_path);
  const std::pair<const char, std::string>* best = nullptr;
  for (const auto& drive : roots_) {
    if (!is_within(path, drive.second)) continue;
    if (best == nullptr || drive.second.size() > best->second.size()) best = &drive;
  }
  if (best == nullptr) return std::nullopt;
  std::string out{best->first, ':', '\\'};
  const std::vector<std::string> names = posix_names(path.substr(best->second.size()));
  for (std::size_t index = 0; index < names.size(); ++index) {
    if (index > 0) out += '\\';
    out += replace_all(names[index], "\\", kBackslashStandIn);
  }
  return out;
}

std::vector<char> PathMap::letters() const {
  std::vector<char> out;
  out.reserve(roots_.size());
  for (const auto& drive : roots_) out.push_back(drive.first);
  return out;
}

std::optional<std::string> PathMap::root(char letter) const {
  const auto found = roots_.find(upper_letter(letter));
  if (found == roots_.end()) return std::nullopt;
  return found->second;
}

}  // namespace olvane::platform

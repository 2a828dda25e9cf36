#include "operations/batch_lookup.h"

#include <algorithm>
#include <cstddef>
#include <system_error>

#include "platform/folder_names.h"
#include "platform/stat_folder.h"
#include "platform/windows_path.h"

namespace olvane::operations {
namespace {

constexpr std::size_t kMaxOpenFolders = 64;
// A folder is listed when it holds at most this many entries per batch path
// in it, plus a few: listing a name costs far less than looking one up, but
// not a folder of a million entries for two of them.
constexpr std::size_t kEntriesPerPath = 8;
constexpr std::size_t kEntriesSlack = 64;

// The parent folder and the last name of a Windows path, as written; none
// without either, and for a last name that walks ("." or "..").
std::optional<std::pair<std::string_view, std::string_view>> split(std::string_view path) {
  const auto folder = winpath::parent(path);
  const auto name = winpath::file_name(path);
  if (!folder || folder->empty() || !name || *name == "." || *name == "..") return std::nullopt;
  return std::pair{*folder, *name};
}

// `name` with every ASCII letter in the other case; none without a letter.
std::optional<std::string> swapped_case(std::string_view name) {
  std::string out(name);
  bool changed = false;
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
      changed = true;
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
      changed = true;
    }
  }
  if (!changed) return std::nullopt;
  return out;
}

}  // namespace

BatchLookup::BatchLookup(const platform::PathMap& drives, const std::vector<std::string>& paths)
    : drives_(drives) {
  std::unordered_map<std::string_view, std::size_t> counts;
  for (const std::string& path : paths)
    if (const auto parts = split(path)) ++counts[parts->first];
  std::vector<std::pair<std::size_t, std::string_view>> shared;
  for (const auto& [folder, count] : counts)
    if (count >= 2) shared.emplace_back(count, folder);
  const std::size_t kept = std::min(shared.size(), kMaxOpenFolders);
  std::partial_sort(shared.begin(), shared.begin() + static_cast<std::ptrdiff_t>(kept),
                    shared.end(), std::greater<>());
  for (std::size_t i = 0; i < kept; ++i) {
    const auto& [count, text] = shared[i];
    const auto posix = drives.to_posix(text);
    if (!posix) continue;
    auto fd = platform::open_folder_for_stat(*posix);
    if (!fd) continue;
    Folder folder;
    folder.fd = std::move(*fd);
    list(folder, count);
    folders_.emplace(std::string(text), std::move(folder));
  }
}

void BatchLookup::list(Folder& folder, std::size_t batch_share) {
  auto names =
      platform::read_folder_names(folder.fd.get(), batch_share * kEntriesPerPath + kEntriesSlack);
  if (!names) return;
  folder.entries.reserve(names->size());
  for (auto& [name, kind] : *names) {
    const Listed listed = kind == platform::NamedKind::kFolder  ? Listed::kFolder
                          : kind == platform::NamedKind::kOther ? Listed::kOther
                                                                : Listed::kUnsure;
    folder.entries.emplace(std::move(name), listed);
  }
  folder.listed = true;
  // A case-blind file system finds a name written in the other case: ask for
  // the other-case spelling of a listed name, where that is not listed itself.
  for (const auto& entry : folder.entries) {
    const auto swapped = swapped_case(entry.first);
    if (!swapped || folder.entries.contains(*swapped)) continue;
    const auto stat =
        platform::stat_at(folder.fd.get(), swapped->c_str(), platform::FollowLinks::kNo);
    folder.misses_are_absent = !stat && stat.error() == std::errc::no_such_file_or_directory;
    return;
  }
}

bool BatchLookup::is_folder(std::string_view path) const {
  return presence(path) == Presence::kFolder;
}

bool BatchLookup::exists(std::string_view path) const {
  return presence(path) != Presence::kAbsent;
}

BatchLookup::Presence BatchLookup::presence_of(const OsResult<platform::FileStat>& stat) {
  if (!stat) return Presence::kAbsent;
  return stat->kind == platform::FileKind::kDirectory ? Presence::kFolder : Presence::kOther;
}

BatchLookup::Presence BatchLookup::presence(std::string_view path) const {
  const auto parts = split(path);
  const auto found = parts ? folders_.find(parts->first) : folders_.end();
  if (found == folders_.end()) {
    const auto posix = drives_.to_posix(path);
    if (!posix) return Presence::kAbsent;
    return presence_of(platform::stat_path(*posix, platform::FollowLinks::kYes));
  }
  const Folder& folder = found->second;
  const std::string name = platform::posix_name(parts->second);
  if (name.find('\0') != std::string::npos) return Presence::kAbsent;
  if (folder.listed) {
    const auto entry = folder.entries.find(name);
    if (entry == folder.entries.end() && folder.misses_are_absent) return Presence::kAbsent;
    if (entry != folder.entries.end() && entry->second == Listed::kFolder) return Presence::kFolder;
    if (entry != folder.entries.end() && entry->second == Listed::kOther) return Presence::kOther;
  }
  return presence_of(platform::stat_at(folder.fd.get(), name.c_str(), platform::FollowLinks::kYes));
}

}  // namespace olvane::operations

#include "pc_share/path_policy.h"

#include <algorithm>
#include <array>
#include <map>

#include "cloud/cloud_vault.h"
#include "fs/system_info.h"
#include "mcp/mcp_paths.h"
#include "platform/file_copy.h"
#include "platform/known_folders.h"
#include "platform/path_map.h"
#include "platform/private_file.h"
#include "platform/random.h"
#include "platform/text_case.h"
#include "platform/utf8.h"
#include "platform/windows_path.h"

namespace olvane::pc_share {
namespace {

constexpr std::size_t kMaxNameCharacters = 150;

constexpr std::array<std::string_view, 3> kProtectedEndings = {"\\windows", "\\programdata",
                                                               "\\appdata"};
// Parts found anywhere in the path, on the lower-cased text; each starts at a
// backslash. The system folders, the folders of this program and of the
// desktop, then the credential stores and command histories of common tools.
constexpr std::string_view kProtectedParts[] = {
    "\\windows\\",
    "\\programdata\\",
    "\\system volume information",
    "\\$recycle.bin",
    "\\appdata\\",
    "\\.config",
    "\\.local",
    "\\.cache",
    "\\.mozilla",
    "\\.pki",
    // Keys, tokens and passwords.
    "\\.ssh",
    "\\.gnupg",
    "\\.aws",
    "\\.azure",
    "\\.kube",
    "\\.docker",
    "\\.password-store",
    "\\.netrc",
    "\\.git-credentials",
    "\\.npmrc",
    "\\.pypirc",
    "\\.pgpass",
    "\\.xauthority",
    "\\.iceauthority",
    "\\.vault-token",
    "\\.cargo\\credentials",
    "\\.m2\\settings.xml",
    "\\.gem\\credentials",
    "\\.terraform.d",
    "\\.terraformrc",
    "\\.s3cfg",
    "\\.boto",
    // Command histories, which keep passwords typed on command lines.
    "\\.bash_history",
    "\\.zsh_history",
    "\\.sh_history",
    "\\.histfile",
    "\\.python_history",
    "\\.node_repl_history",
    "\\.mysql_history",
    "\\.psql_history",
    "\\.sqlite_history",
    "\\.rediscli_history",
    "\\.lesshst",
    // Kerberos ticket caches (/tmp/krb5cc_1000 and the like).
    "\\krb5cc_",
};
static_assert(std::all_of(std::begin(kProtectedParts), std::end(kProtectedParts),
                          [](std::string_view part) {
                            return part.size() > 1 && part.starts_with('\\') &&
                                   std::none_of(part.begin(), part.end(),
                                                [](char c) { return c >= 'A' && c <= 'Z'; });
                          }));
// The vault's file name, found anywhere in the path.
constexpr std::string_view kVaultName = "cloud_vault.dpapi";
// System folders of the POSIX side, with everything under them.
constexpr std::array<std::string_view, 8> kSystemFolders = {"/proc", "/sys",  "/dev", "/run",
                                                            "/boot", "/root", "/etc", "/var"};

// `path` is `folder` or lies under it (POSIX texts, whole components).
bool is_within(std::string_view path, std::string_view folder) {
  if (folder == "/") return true;
  return path == folder ||
         (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

// The private folders, canonical where they exist, lower-cased.
std::vector<std::string> find_private_folders() {
  std::vector<std::string> folders = platform::xdg_base_folders();
  if (auto data = platform::app_data_folder()) folders.push_back(std::move(*data));
  for (std::string& folder : folders) {
    if (auto canonical = platform::canonical_path(folder)) folder = std::move(*canonical);
    folder = platform::to_lower_full(folder);
  }
  return folders;
}

bool is_protected_posix(std::string_view posix_path, const std::vector<std::string>& folders) {
  const std::string lower = platform::to_lower_full(posix_path);
  const auto within = [&lower](std::string_view folder) { return is_within(lower, folder); };
  if (std::any_of(kSystemFolders.begin(), kSystemFolders.end(), within)) return true;
  return std::any_of(folders.begin(), folders.end(), within);
}

// `posix_path` lies under the home's "snap" folder.
bool is_in_home_snap(std::string_view posix_path, std::string_view home) {
  if (home.empty() || posix_path == home || !is_within(posix_path, home)) return false;
  return posix_path.substr(home == "/" ? 1 : home.size() + 1).starts_with("snap/");
}

// A component of the canonical `posix_path`, its own name included, starts
// with a dot.
bool has_hidden_component(std::string_view posix_path) {
  return posix_path.find("/.") != std::string_view::npos;
}

// A folder that nobody but its owner may enter: its group and others have
// no search permission.
bool is_owner_only_folder(const platform::FileStat& stat) {
  return stat.kind == platform::FileKind::kDirectory && (stat.mode & 0011) == 0;
}

// A folder above the canonical `posix_path` has a name that starts with a
// dot and lets only its owner in (~/.thunderbird, a copy of ~/.gemini on
// another drive).
bool lies_in_owner_only_hidden_folder(std::string_view posix_path) {
  for (std::size_t at = posix_path.find("/."); at != std::string_view::npos;
       at = posix_path.find("/.", at + 1)) {
    const std::size_t end = posix_path.find('/', at + 1);
    if (end == std::string_view::npos) return false;
    const auto folder =
        platform::stat_path(std::string(posix_path.substr(0, end)), platform::FollowLinks::kNo);
    if (folder && is_owner_only_folder(*folder)) return true;
  }
  return false;
}

// The POSIX paths of the files this program writes with secrets in them, as
// the code that writes them names them: the MCP settings, the outside MCP
// client's configuration that the registration writes (and its temporary
// sibling), the cloud vault and its key file.
std::vector<std::string> own_secret_files() {
  std::vector<std::string> files;
  if (auto settings = mcp::mcp_settings_path()) files.push_back(std::move(*settings));
  if (auto client = mcp::antigravity_config_path()) {
    files.push_back(mcp::antigravity_temporary_path(*client));
    files.push_back(std::move(*client));
  }
  if (auto vault = cloud::default_vault_path()) {
    files.push_back(cloud::vault_key_path(*vault));
    files.push_back(std::move(*vault));
  }
  return files;
}

PolicyPlaces find_policy_places() {
  PolicyPlaces places;
  places.private_folders = find_private_folders();
  if (const auto home = platform::known_folder_path(platform::KnownFolder::kProfile))
    if (auto canonical = platform::canonical_path(*home)) places.home = std::move(*canonical);
  for (const std::string& file : own_secret_files())
    if (const auto stat = platform::stat_path(file, platform::FollowLinks::kYes))
      places.secret_files.push_back({stat->device, stat->inode});
  return places;
}

// The rules of private files for the entry `name` of the folder at the
// canonical `folder` (POSIX), with its own metadata `stat`, the folders above
// aside: a hidden folder that only its owner may enter, one of this program's
// secret files, and a file only its owner may read with more than one hard
// link or with a component of its path that starts with a dot (or under
// ~/snap). Most entries are decided on their metadata alone, without a path
// built for them: a listing asks this of every entry.
bool is_private_entry(const PolicyPlaces& places, std::string_view folder, std::string_view name,
                      const platform::FileStat& stat) {
  if (stat.kind == platform::FileKind::kDirectory)
    return is_owner_only_folder(stat) && name.starts_with('.');
  const FileIdentity identity{stat.device, stat.inode};
  if (std::find(places.secret_files.begin(), places.secret_files.end(), identity) !=
      places.secret_files.end())
    return true;
  if (!stat.is_owner_only_readable()) return false;
  if (stat.kind == platform::FileKind::kFile && stat.links > 1) return true;
  const std::string posix_path = platform::join_posix(folder, name);
  return has_hidden_component(posix_path) || is_in_home_snap(posix_path, places.home);
}

// The deny-list on a Windows path, with the private folders already found.
bool is_protected_with(const platform::PathMap& drives, std::string_view path,
                       const std::vector<std::string>& folders) {
  if (is_protected_path(platform::to_lower_full(path))) return true;
  const auto posix = drives.to_posix(path);
  return posix && is_protected_posix(*posix, folders);
}

// A drive-letter path to its canonical Windows form through the file system.
std::optional<std::string> canonical_windows(const platform::PathMap& drives,
                                             std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  if (winpath::prefix(path).kind != winpath::PrefixKind::kDrive || !winpath::is_absolute(path))
    return std::nullopt;
  const auto posix = drives.to_posix(path);
  if (!posix) return std::nullopt;
  auto canonical = platform::canonical_path(*posix);
  if (!canonical) return std::nullopt;
  return drives.to_windows(*canonical);
}

bool same_letter(char a, char b) {
  return platform::ascii_lower(std::string_view(&a, 1)) ==
         platform::ascii_lower(std::string_view(&b, 1));
}

// `path` is `folder` or under it, byte for byte but for the drive letter.
bool is_in_folder(std::string_view path, std::string_view folder) {
  if (path.empty() || folder.empty() || !same_letter(path[0], folder[0])) return false;
  path.remove_prefix(1);
  folder.remove_prefix(1);
  return path == folder ||
         (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '\\');
}

// What the checks read from the system, looked up once for every path one
// request checks: the private folders, and whether a drive is usable (only
// the drives the paths lie on are asked).
class PolicyFacts {
 public:
  explicit PolicyFacts(const platform::PathMap& drives)
      : drives_(drives), places_(find_policy_places()) {}

  const PolicyPlaces& places() const { return places_; }
  PolicyPlaces take_places() { return std::move(places_); }

  // The usable drive `path` lies on, as its lower-cased root ("t:\\").
  std::optional<std::string> usable_root_of(std::string_view path) {
    if (path.empty()) return std::nullopt;
    const char letter = platform::ascii_upper(path.substr(0, 1))[0];
    auto known = roots_.find(letter);
    if (known == roots_.end()) known = roots_.emplace(letter, usable_root(letter)).first;
    return known->second;
  }

 private:
  std::optional<std::string> usable_root(char letter) const {
    // Only the type and the size decide; the label and the kind are not read.
    const auto drive = fs::drive_info(drives_, letter, platform::VolumeDetail::kTypeAndSize);
    if (!drive || drive->total_bytes == 0 ||
        platform::trim_unicode_whitespace(drive->fs_type).empty())
      return std::nullopt;
    return platform::to_lower_full(drive->path);
  }

  const platform::PathMap& drives_;
  PolicyPlaces places_;
  std::map<char, std::optional<std::string>> roots_;
};

Result<void> check_scope(const platform::PathMap& drives, const std::string& path,
                         const PcShareConfig& config, PolicyFacts& facts) {
  if (config.scope_mode == "custom_folders") {
    if (config.allowed_folders.empty()) return fail(std::string(kNoFolders));
    for (const std::string& entered : config.allowed_folders) {
      auto folder = canonical_windows(drives, platform::trim_unicode_whitespace(entered));
      if (!folder) continue;
      while (!folder->empty() && folder->back() == '\\') folder->pop_back();
      if (is_in_folder(path, *folder)) return {};
    }
    return fail(std::string(kOutsideFolders));
  }
  const auto root = facts.usable_root_of(path);
  if (root && platform::to_lower_full(path).starts_with(*root)) return {};
  return fail(std::string(kNoUsableDrive));
}

// The checks after canonicalisation: the deny-list, then the scope.
Result<void> check_canonical(const platform::PathMap& drives, const std::string& path,
                             const PcShareConfig& config, PolicyFacts& facts) {
  if (is_protected_with(drives, path, facts.places().private_folders))
    return fail(std::string(kPathProtected));
  return check_scope(drives, path, config, facts);
}

Result<std::string> resolve_with(const platform::PathMap& drives, std::string_view path,
                                 const PcShareConfig& config, PolicyFacts& facts) {
  const std::string_view trimmed = platform::trim_unicode_whitespace(path);
  if (trimmed.empty()) return fail(std::string(kPathEmpty));
  auto canonical = canonical_windows(drives, trimmed);
  if (!canonical) return fail(std::string(kPathNotFound));
  if (auto checked = check_canonical(drives, *canonical, config, facts); !checked)
    return tl::unexpected(checked.error());
  return std::move(*canonical);
}

// Resolves and opens what the path names, then checks what was opened:
// where its descriptor really lies, against the deny-list and the scope, and
// the rules of private files on the object itself and its folders. The
// places stay in `facts`.
Result<AllowedFile> open_checked(const platform::PathMap& drives, std::string_view path,
                                 const PcShareConfig& config, PolicyFacts& facts,
                                 platform::OpenKind kind) {
  auto resolved = resolve_with(drives, path, config, facts);
  if (!resolved) return tl::unexpected(resolved.error());
  const auto posix = drives.to_posix(*resolved);
  if (!posix) return fail(std::string(kPathNotFound));
  auto fd = platform::open_no_follow(*posix, kind);
  if (!fd) return fail(std::string(kPathNotFound));
  const auto real_posix = platform::descriptor_path(fd->get());
  const auto info = platform::descriptor_stat(fd->get());
  const auto stat = platform::stat_at(fd->get(), "", platform::FollowLinks::kNo);
  // A link swapped in after the path was resolved (only a look-only open
  // takes one) names nothing the checks could judge.
  if (!real_posix || !info || !stat || stat->kind == platform::FileKind::kSymlink)
    return fail(std::string(kPathNotFound));
  // The path must still name the opened file, and the rules hold on both
  // looks at it: a link removed after the open and added again would
  // otherwise hide from one of them.
  const auto named = platform::stat_path(*real_posix, platform::FollowLinks::kNo);
  if (!named || named->device != stat->device || named->inode != stat->inode)
    return fail(std::string(kPathNotFound));
  auto real = drives.to_windows(*real_posix);
  if (!real) return fail(std::string(kPathNotFound));
  if (auto checked = check_canonical(drives, *real, config, facts); !checked)
    return tl::unexpected(checked.error());
  // Decided on the opened file itself, so a link swapped in after the path
  // was checked cannot get through.
  const std::size_t slash = real_posix->rfind('/');
  const std::string_view folder = slash == 0 ? "/" : std::string_view(*real_posix).substr(0, slash);
  const std::string_view name = std::string_view(*real_posix).substr(slash + 1);
  if (lies_in_owner_only_hidden_folder(*real_posix) ||
      is_private_entry(facts.places(), folder, name, *stat) ||
      is_private_entry(facts.places(), folder, name, *named))
    return fail(std::string(kPathProtected));
  return AllowedFile{std::move(*fd), std::move(*real), *real_posix, *info, {}};
}

}  // namespace

bool is_protected_path(std::string_view lower_path) {
  for (const std::string_view ending : kProtectedEndings)
    if (lower_path.ends_with(ending)) return true;
  // One pass over the path: the parts are tried only where a backslash is,
  // and compared whole only where their next character follows it (a listing
  // asks this of every entry).
  for (std::size_t at = lower_path.find('\\'); at != std::string_view::npos;
       at = lower_path.find('\\', at + 1)) {
    const std::string_view rest = lower_path.substr(at);
    if (rest.size() < 2) continue;
    for (const std::string_view part : kProtectedParts)
      if (part[1] == rest[1] && rest.starts_with(part)) return true;
  }
  return lower_path.find(kVaultName) != std::string_view::npos;
}

bool is_protected(const platform::PathMap& drives, std::string_view path) {
  return is_protected_with(drives, path, find_private_folders());
}

Result<std::string> resolve_allowed_path(const platform::PathMap& drives, std::string_view path,
                                         const PcShareConfig& config) {
  PolicyFacts facts(drives);
  auto file = open_checked(drives, path, config, facts, platform::OpenKind::kLookOnly);
  if (!file) return tl::unexpected(std::move(file.error()));
  return std::move(file->path);
}

Result<AllowedFile> open_allowed(const platform::PathMap& drives, std::string_view path,
                                 const PcShareConfig& config, platform::OpenKind kind) {
  PolicyFacts facts(drives);
  auto file = open_checked(drives, path, config, facts, kind);
  if (file) file->places = facts.take_places();
  return file;
}

bool is_protected_entry(const AllowedFile& folder, const fs::FileEntry& entry,
                        const platform::DirEntry& item) {
  // The deny-list on both forms of the entry's path, the POSIX one being the
  // raw name in the folder's real place: mapping each entry's Windows path
  // back would cost a listing more than all its other checks.
  if (is_protected_path(platform::to_lower_full(entry.path)) ||
      is_protected_posix(platform::join_posix(folder.posix_path, item.name),
                         folder.places.private_folders))
    return true;
  return item.has_metadata &&
         is_private_entry(folder.places, folder.posix_path, item.name, item.stat);
}

std::vector<fs::FileEntry> filter_allowed_hits(const platform::PathMap& drives,
                                               const std::vector<search::SearchHit>& hits,
                                               const PcShareConfig& config) {
  PolicyFacts facts(drives);
  std::vector<fs::FileEntry> entries;
  entries.reserve(hits.size());
  for (const search::SearchHit& hit : hits) {
    if (!open_checked(drives, hit.path, config, facts, platform::OpenKind::kLookOnly)) continue;
    fs::FileEntry entry;
    entry.name = hit.name;
    entry.path = hit.path;
    entry.is_dir = hit.is_dir;
    entry.size = hit.size;
    entry.modified_ms = hit.modified_ms;
    entry.extension = hit.extension;
    entry.category = hit.category;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string sanitize_upload_name(std::string_view text) {
  const std::size_t separator = text.find_last_of("/\\");
  if (separator != std::string_view::npos) text.remove_prefix(separator + 1);
  std::string replaced;
  replaced.reserve(text.size());
  platform::for_each_utf8_sequence(text, [&replaced](int code_point, std::string_view bytes) {
    const bool reserved = code_point == '"' || code_point == '*' || code_point == ':' ||
                          code_point == '<' || code_point == '>' || code_point == '?' ||
                          code_point == '|';
    const bool control =
        (code_point >= 0 && code_point <= 0x1F) || (code_point >= 0x7F && code_point <= 0x9F);
    if (reserved || control)
      replaced += '_';
    else
      replaced += bytes;
  });
  std::string_view name = platform::trim_unicode_whitespace(replaced);
  while (name.starts_with('.')) name.remove_prefix(1);
  while (name.ends_with('.') || name.ends_with(' ')) name.remove_suffix(1);
  if (name.empty()) return "archivo.bin";
  std::string kept;
  std::size_t characters = 0;
  platform::for_each_utf8_sequence(name, [&](int, std::string_view bytes) {
    if (characters++ < kMaxNameCharacters) kept += bytes;
  });
  return kept;
}

std::string upload_name_candidate(std::string_view name, int number) {
  if (number == 0) return std::string(name);
  const std::size_t dot = name.rfind('.');
  const bool has_extension = dot != std::string_view::npos && dot != 0;
  const std::string_view stem = has_extension ? name.substr(0, dot) : name;
  const std::string_view extension = has_extension ? name.substr(dot) : std::string_view();
  const std::string tag = number <= kUploadNameNumbers
                              ? " (" + std::to_string(number) + ")"
                              : "_" + platform::random_token().substr(0, 32);
  return std::string(stem) + tag + std::string(extension);
}

std::string file_name_or_default(const std::optional<std::string>& name) {
  return name.value_or("archivo");
}

}  // namespace olvane::pc_share

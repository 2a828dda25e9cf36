// What the paired phone may reach: every local path it names is canonicalised
// and held to a deny-list of system and secret places (the Windows ones, and
// on Linux the kernel and system folders, the credential files and folders
// and the command histories of common tools, the XDG data, configuration and
// cache folders and this program's data folder) and to the scope the user
// chose: the usable drives, or the configured folders (compared byte for
// byte, the drive letter aside). Only absolute drive-letter paths are taken.
//
// Files are held to the rules of private files too, on their own metadata
// and their real path, wherever they lie: a hidden folder that only its owner
// may enter (no search permission for its group or others, as ~/.thunderbird
// is kept), with everything in it whatever its own mode; the files this
// program writes with secrets in them (found by identity, so a hard link
// under another name is one of them too); a file that only its owner may
// read when a component of its path starts with a dot or it lies under
// ~/snap; and a regular file that only its owner may read with more than one
// hard link. Kerberos caches (krb5cc_*) are on the deny-list by name.
//
// Files are reached only through `open_allowed`, which opens what was checked
// without following a last link and checks the descriptor's real path and
// metadata again, so a link swapped in between never leads out.
//
// Calls block on the file system (blocking pool). Any thread; no state.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/file_entry.h"
#include "pc_share/pc_share_config.h"
#include "platform/checked_open.h"
#include "platform/directory_reader.h"
#include "platform/path_map.h"
#include "platform/result.h"
#include "search_records/search_result.h"

namespace olvane::pc_share {

inline constexpr std::string_view kPathEmpty = "Ruta vacía";
inline constexpr std::string_view kPathNotFound = "Ruta no encontrada o inaccesible en la PC";
inline constexpr std::string_view kPathProtected =
    "Acceso bloqueado a carpeta protegida del sistema";
inline constexpr std::string_view kNoFolders = "No hay carpetas autorizadas configuradas en Olvane";
inline constexpr std::string_view kOutsideFolders =
    "Ruta fuera de las carpetas autorizadas para el móvil";
inline constexpr std::string_view kNoUsableDrive = "Unidad no accesible o sin formato válido";

// The deny-list on a lower-cased Windows path text ("c:\users\ana\.ssh").
[[nodiscard]] bool is_protected_path(std::string_view lower_path);

// The deny-list on a Windows path, in both its Windows and POSIX forms.
[[nodiscard]] bool is_protected(const platform::PathMap& drives, std::string_view path);

// The canonical Windows path, or the refusal text; what it names is looked
// at through a descriptor (nothing is read) and held to the rules of private
// files as it stands when this is called.
[[nodiscard]] Result<std::string> resolve_allowed_path(const platform::PathMap& drives,
                                                       std::string_view path,
                                                       const PcShareConfig& config);

// Which object a file is.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// What the checks look up once per request: the private folders of the
// deny-list (canonical where they exist, lower-cased), the home folder
// (canonical POSIX, empty when unknown) and the secret files of this program
// that exist now.
struct PolicyPlaces {
  std::vector<std::string> private_folders;
  std::string home;
  std::vector<FileIdentity> secret_files;
};

struct AllowedFile {
  platform::UniqueFd fd;
  std::string path;        // the canonical Windows path the descriptor has
  std::string posix_path;  // the same in POSIX form, where the descriptor really lies
  struct stat info {};
  // The places as this check found them, for checking what lies inside
  // without looking them up again.
  PolicyPlaces places;
};

// Resolves, opens (read-only, O_DIRECTORY for folders) and checks the
// descriptor's real path again; the refusal texts of `resolve_allowed_path`,
// kPathNotFound when the open fails.
[[nodiscard]] Result<AllowedFile> open_allowed(const platform::PathMap& drives,
                                               std::string_view path, const PcShareConfig& config,
                                               platform::OpenKind kind);

// Whether a listing of the opened `folder` leaves out `entry`: its path is
// protected, or it is a private file by the metadata `item` was read with.
[[nodiscard]] bool is_protected_entry(const AllowedFile& folder, const fs::FileEntry& entry,
                                      const platform::DirEntry& item);

// The hits whose paths the policy accepts, in order, as entries: the hit's
// own path, created_ms 0 and the four attribute flags false. The places are
// looked up once for all the hits.
[[nodiscard]] std::vector<fs::FileEntry> filter_allowed_hits(
    const platform::PathMap& drives, const std::vector<search::SearchHit>& hits,
    const PcShareConfig& config);

// A name for the PC's file system from the phone's text: the last component,
// reserved characters and controls as "_", no leading dots, no trailing dots
// or spaces, at most 150 characters; "archivo.bin" when nothing is left.
[[nodiscard]] std::string sanitize_upload_name(std::string_view text);

// How many numbered names an upload tries before a random one.
inline constexpr int kUploadNameNumbers = 9999;

// The names an upload of the sanitized `name` tries, in order of `number`:
// 0 the name itself, 1 to 9999 "{stem} ({number}){ext}", past that
// "{stem}_{32 random hex digits}{ext}". The extension is the text from the
// last "." on, unless that "." is the first character: "archive.tar.gz"
// gives "archive.tar (1).gz", ".bashrc" gives ".bashrc (1)".
[[nodiscard]] std::string upload_name_candidate(std::string_view name, int number);

// The name, or "archivo".
[[nodiscard]] std::string file_name_or_default(const std::optional<std::string>& name);

}  // namespace olvane::pc_share

// FileEntry: one file-system entry as every listing, lookup and search reports
// it, with its Category, the two rules that build it and its JSON writers.
//
// `build_file_entry` reads the disk and blocks (blocking pool); everything else
// here is pure and may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/writer.h"
#include "platform/directory_reader.h"
#include "platform/path_map.h"
#include "platform/result.h"

namespace olvane::fs {

enum class Category : std::uint8_t {
  kFolder,
  kImage,
  kVideo,
  kAudio,
  kCode,
  kDocument,
  kPdf,
  kArchive,
  kExecutable,
  kOther,
};

// "folder", "image", ... "other".
[[nodiscard]] std::string_view category_wire_text(Category category);

// The kind of an entry from its extension, which must already be lower-case
// and without the dot: kFolder whenever `is_folder`, else the fixed table's
// kind, kOther for an extension the table lacks (the empty one included). The
// match is exact: "JPG" is kOther. Allocates nothing.
[[nodiscard]] Category category_from_extension(std::string_view extension, bool is_folder);

// The extension of a name or path, ASCII letters lowered: "photo.JPG" -> "jpg",
// "a.tar.gz" -> "gz", ".gitignore" -> "", "..env" -> "env", "notes." -> "",
// "foto.JPÉG" -> "jpÉg"; always "" for a folder.
[[nodiscard]] std::string lowercase_extension(std::string_view name, bool is_folder);

struct FileEntry {
  std::string name;
  std::string path;  // Windows form
  bool is_dir = false;
  bool is_symlink = false;
  bool is_hidden = false;
  bool is_system = false;
  bool is_readonly = false;
  std::uint64_t size = 0;
  std::int64_t modified_ms = 0;
  std::int64_t created_ms = 0;
  std::string extension;
  Category category = Category::kOther;
};

// The entry of one path, from the entry's own metadata (a link describes
// itself and is never a folder here), or with FollowLinks::kYes from its
// target's. Hidden and system are always false, times before 1970 are 0.
// Fails with the I/O error text, e.g. "No existe el archivo o la carpeta
// (os error 2)"; a path outside every drive is not found.
[[nodiscard]] Result<FileEntry> build_file_entry(
    const platform::PathMap& drives, std::string_view path,
    platform::FollowLinks follow = platform::FollowLinks::kNo);

// The entry of one enumerated item of the folder `folder_with_separator`
// ("C:\a\"): a link to a folder is a folder and a link, hidden is a dot name,
// times before 1970 stay negative.
[[nodiscard]] FileEntry entry_from_listing(std::string_view folder_with_separator,
                                           const platform::DirEntry& item);

void write_file_entry(json::Writer& writer, const FileEntry& entry);
void write_file_entries(json::Writer& writer, const std::vector<FileEntry>& entries);
// The member "category" with its wire text, inside an object being written.
void write_category(json::Writer& writer, Category category);

}  // namespace olvane::fs

// What a file holds, for the quick look, the inspector and the MCP preview
// tool: the FilePreview record (also filled by the cloud and phone previews),
// its writer, and the preview of a local file.
//
// `preview_local_file` blocks on the file system (blocking pool); the writers
// are pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/writer.h"
#include "platform/path_map.h"
#include "platform/result.h"
#include "preview/preview_tables.h"

namespace olvane::preview {

inline constexpr std::uint64_t kTextReadLimit = 262'144;     // 256 KiB shown at most
inline constexpr std::uint64_t kUnknownTextLimit = 524'288;  // 512 KiB for untabled extensions
inline constexpr std::size_t kNulScanLength = 8'192;

// One member of a ZIP archive.
struct ArchiveEntry {
  std::string name;
  std::uint64_t size = 0;
  std::uint64_t compressed_size = 0;
  bool is_dir = false;
};

struct FilePreview {
  std::string path;
  std::string name;
  PreviewKind kind = PreviewKind::kBinary;
  std::uint64_t size = 0;
  std::int64_t modified_ms = 0;
  std::int64_t created_ms = 0;
  std::string mime;
  std::optional<std::string> language;
  std::optional<std::string> text_content;
  bool truncated = false;
  std::optional<std::uint32_t> image_width;
  std::optional<std::uint32_t> image_height;
  std::optional<std::vector<ArchiveEntry>> archive_entries;
  std::optional<std::string> stream_url;
};

void write_archive_entry(json::Writer& writer, const ArchiveEntry& entry);
void write_file_preview(json::Writer& writer, const FilePreview& preview);

// The preview of the local file `path` (a Windows path, used exactly as
// given). `file_origin` is the origin at which the page reaches the
// olvane-file scheme; images, media and PDF documents get their stream
// address there. Fails with "No se pudo leer archivo: {}" when the path's
// metadata cannot be read; every later problem degrades the record (binary
// kind, empty member list, no pixel size). Only regular files are opened.
[[nodiscard]] Result<FilePreview> preview_local_file(const platform::PathMap& drives,
                                                     std::string_view path,
                                                     std::string_view file_origin);

}  // namespace olvane::preview

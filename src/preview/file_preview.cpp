/*
 * Builds the FilePreview record for a local file and writes previews as JSON. preview_local_file
 * stats the path, following links, and fills the name, MIME type, size and times. An extension
 * with a table kind gets a stream address and kind-specific data. Other regular files are read as
 * text when small enough or of a known language, and a NUL in the first 8 KiB keeps them binary.
 * The writers always emit every key, writing null for absent values.
 */
#include "preview/file_preview.h"

#include <algorithm>

#include "platform/error_text.h"
#include "platform/file_stat.h"
#include "platform/mime_types.h"
#include "platform/path_map.h"
#include "platform/readable_file.h"
#include "platform/utf8.h"
#include "platform/windows_path.h"
#include "preview/image_probe.h"
#include "preview/zip_listing.h"

namespace olvane::preview {
namespace {

// Writes null for an absent value, so the key is always present.
void write_optional_u32(json::Writer& writer, const std::optional<std::uint32_t>& value) {
  if (value)
    writer.u64(*value);
  else
    writer.null();
}

// Reads the start of the file as text; none when it must be shown as binary.
std::optional<std::string> read_text_start(const std::string& posix_path, std::uint64_t size) {
  auto file = platform::ReadableFile::open(posix_path);
  if (!file) return std::nullopt;
  // A single read of at most 256 KiB, which may return fewer bytes. For a 1 MiB file the buffer is
  // 262,144 bytes, shrunk to what was actually read.
  std::string content(std::min(size, kTextReadLimit), '\0');
  auto got = file->read_some(content.data(), content.size());
  if (!got) return std::nullopt;
  content.resize(*got);
  // Only the first 8 KiB is scanned, so a NUL further on stays in the text.
  const std::string_view head = std::string_view(content).substr(0, kNulScanLength);
  if (head.find('\0') != std::string_view::npos) return std::nullopt;
  return platform::sanitize_utf8(content);
}

void fill_by_kind(FilePreview& preview, const std::string& posix_path, std::string_view extension) {
  switch (preview.kind) {
    case PreviewKind::kPdf:
      preview.mime = "application/pdf";
      break;
    case PreviewKind::kImage:
      if (const auto size = probe_image_size(posix_path, extension)) {
        preview.image_width = size->first;
        preview.image_height = size->second;
      }
      break;
    case PreviewKind::kArchive:
      preview.archive_entries = list_zip_members(posix_path);
      // Archives are shown by their member list, so the stream address set by the caller is
      // dropped.
      preview.stream_url.reset();
      break;
    default:
      break;
  }
}

}  // namespace

void write_archive_entry(json::Writer& writer, const ArchiveEntry& entry) {
  writer.begin_object();
  writer.key("name").string(entry.name);
  writer.key("size").u64(entry.size);
  writer.key("compressed_size").u64(entry.compressed_size);
  writer.key("is_dir").boolean(entry.is_dir);
  writer.end_object();
}

void write_file_preview(json::Writer& writer, const FilePreview& preview) {
  writer.begin_object();
  writer.key("path").string(preview.path);
  writer.key("name").string(preview.name);
  writer.key("kind").string(preview_kind_text(preview.kind));
  writer.key("size").u64(preview.size);
  writer.key("modified_ms").i64(preview.modified_ms);
  writer.key("created_ms").i64(preview.created_ms);
  writer.key("mime").string(preview.mime);
  writer.key("language").optional_string(preview.language);
  writer.key("text_content").optional_string(preview.text_content);
  writer.key("truncated").boolean(preview.truncated);
  writer.key("image_width");
  write_optional_u32(writer, preview.image_width);
  writer.key("image_height");
  write_optional_u32(writer, preview.image_height);
  writer.key("archive_entries");
  if (preview.archive_entries) {
    writer.begin_array();
    for (const ArchiveEntry& entry : *preview.archive_entries) write_archive_entry(writer, entry);
    writer.end_array();
  } else {
    writer.null();
  }
  writer.key("stream_url").optional_string(preview.stream_url);
  writer.end_object();
}

Result<FilePreview> preview_local_file(const platform::PathMap& drives, std::string_view path,
                                       std::string_view file_origin) {
  const auto posix = drives.to_posix(path);
  // An unmapped path becomes ENOENT, so it fails with the same text as a missing file; a link
  // previews its target.
  const auto info = posix ? platform::stat_path(*posix, platform::FollowLinks::kYes)
                          : OsResult<platform::FileStat>(os_error(ENOENT));
  if (!info) return fail("No se pudo leer archivo: " + platform::io_error_text(info.error()));

  FilePreview preview;
  preview.path = std::string(path);
  const auto last = winpath::file_name(path);
  // For ".." or a path with no last component (a root such as "C:\"), the whole path is used as
  // the name.
  preview.name = last && *last != ".." ? platform::display_name(platform::posix_name(*last))
                                       : std::string(path);
  const std::string extension = preview_extension(path);
  preview.mime = platform::mime_type_for_extension(extension);
  preview.size = info->kind == platform::FileKind::kDirectory ? 0 : info->size;
  // Times before the epoch are clamped to 0.
  preview.modified_ms = std::max<std::int64_t>(info->modified_ms, 0);
  preview.created_ms = std::max<std::int64_t>(info->created_ms, 0);

  // Table kinds are never read as text. *posix is present here, because the stat only succeeds
  // when the path was mapped.
  if (const auto kind = kind_for_extension(extension)) {
    preview.kind = *kind;
    preview.stream_url = file_stream_url(file_origin, path);
    fill_by_kind(preview, *posix, extension);
    return preview;
  }
  const auto language = language_for_extension(extension);
  // An extension with no language above 512 KiB stays binary without being opened. An extension
  // with a language is read at any size, up to 256 KiB.
  if (!language && preview.size > kUnknownTextLimit) return preview;
  // Folders, FIFOs and devices are shown as binary without being opened.
  if (info->kind != platform::FileKind::kFile) return preview;
  auto text = read_text_start(*posix, preview.size);
  if (!text) return preview;
  preview.kind =
      extension == "md" || extension == "markdown" ? PreviewKind::kMarkdown : PreviewKind::kText;
  if (language) preview.language = std::string(*language);
  preview.text_content = std::move(text);
  // Based on the stat size, not the bytes read. A 300,000-byte file is marked truncated.
  preview.truncated = preview.size > kTextReadLimit;
  return preview;
}

}  // namespace olvane::preview

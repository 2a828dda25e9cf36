// The pure rules that turn a provider's item metadata into FileEntry fields,
// and the order of cloud and phone listings. Any thread, never blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "fs/file_entry.h"

namespace olvane::cloud {

// The ASCII-lower-cased extension of the last component of a name or path:
// "Report.PDF" -> "pdf", "dir\file.Ext" -> "ext", ".bashrc", "name." and ".."
// -> "".
[[nodiscard]] std::string file_extension_lower(std::string_view name);

// Unix milliseconds of an RFC 3339 stamp, read at fixed positions as UTC
// (offsets and fractions ignored): "2024-05-01T12:34:56+02:00" ->
// 1714566896000; absent or shorter than 19 bytes -> 0; a field that does not
// parse takes its default (1970, 1, 1, 0, 0, 0).
[[nodiscard]] std::int64_t parse_rfc3339_ms(const std::optional<std::string_view>& stamp);

// (extension, category): a folder is ("", folder); a name's own extension
// wins; otherwise the MIME type gives Google documents, PDFs, images, videos
// and sounds a kind ("gdoc", "pdf", "img", ...).
[[nodiscard]] std::pair<std::string, fs::Category> cloud_entry_kind(std::string_view name,
                                                                    std::string_view mime_type,
                                                                    bool is_dir);

// Folders first in both directions, then "size", "type", "modified" or, for
// any other text, the fully lower-cased name; `descending` reverses only the
// key. Negative, zero or positive.
[[nodiscard]] int compare_remote_entries(const fs::FileEntry& a, const fs::FileEntry& b,
                                         std::string_view sort_by, bool descending);

// Sorts with compare_remote_entries, each name lower-cased once; entries
// that compare equal keep their order.
void sort_remote_entries(std::vector<fs::FileEntry>& entries, std::string_view sort_by,
                         bool descending);

}  // namespace olvane::cloud

// FileEntry as the network servers send it (MCP tool results, the PC share's
// routes): a JSON object whose members come out sorted by name, unlike the
// bridge's writer, which keeps the record's field order. Pure; any thread.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "fs/file_entry.h"
#include "json/writer.h"

namespace olvane::fs {

// category, created_ms, extension, is_dir, is_hidden, is_readonly, is_symlink,
// is_system, modified_ms, name, path, size.
[[nodiscard]] nlohmann::json file_entry_to_json(const FileEntry& entry);
// An array of those objects, in list order.
[[nodiscard]] nlohmann::json file_entries_to_json(const std::vector<FileEntry>& entries);

// The same object written straight into `writer`, members in that order,
// for replies too large to build as a tree first.
void write_file_entry_sorted(json::Writer& writer, const FileEntry& entry);
// An array of those objects, in list order.
void write_file_entries_sorted(json::Writer& writer, const std::vector<FileEntry>& entries);

}  // namespace olvane::fs

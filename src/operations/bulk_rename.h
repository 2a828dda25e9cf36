// Bulk rename planning: one planned rename per given path, decided by one
// `BulkRenameRule`, with the checks that keep a batch from being carried out.
//
// The planner is the one place where a new name is decided: the preview
// command, the execution (which plans again) and the MCP rename tools all
// call it. It reads metadata only and changes nothing; it blocks on the file
// system briefly (a listing of the folders the paths share, or one or two
// metadata reads per path) and holds no state, so any thread may call it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/writer.h"
#include "operations/bulk_rename_rule.h"
#include "platform/path_map.h"
#include "platform/result.h"

namespace olvane::operations {

struct BulkRenamePreviewRow {
  std::string original_path;  // as given
  std::string original_name;  // the last component, or the whole path without one
  std::string new_name;
  bool changed = false;              // new_name differs from original_name byte for byte
  bool conflict = false;             // the target exists outside the batch, or is a duplicate
  std::optional<std::string> error;  // set: the row must not be carried out
};

// One row per path, in order. The only failure is a bad pattern ("Regex
// inválido: {}"); invalid names ("Nombre contiene caracteres inválidos en
// Windows"), existing targets ("Ya existe otro archivo con este nombre") and
// duplicates within the batch ("Nombre duplicado dentro del lote", which wins
// over the other two) are reported in the rows. A target that is one of the
// batch's own paths, ignoring case, is never tested for existence, so entries
// may swap names and a name may change only its case.
[[nodiscard]] Result<std::vector<BulkRenamePreviewRow>> plan_bulk_rename(
    const platform::PathMap& drives, const std::vector<std::string>& paths,
    const BulkRenameRule& rule);

// Every "{n}" in `text`, left to right, replaced by `counter_text`.
[[nodiscard]] std::string replace_counter_token(std::string_view text,
                                                std::string_view counter_text);

// Where a row's entry goes: the parent folder of `original_path` with
// `new_name` appended ("C:\a\x.txt", "y.txt" -> "C:\a\y.txt"); `new_name`
// alone for a path without a parent.
[[nodiscard]] std::string rename_target(std::string_view original_path, std::string_view new_name);

// The rows as an array of objects, fields in declaration order.
void write_preview_rows(json::Writer& writer, const std::vector<BulkRenamePreviewRow>& rows);

}  // namespace olvane::operations

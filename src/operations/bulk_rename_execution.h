// Carrying out a planned bulk rename and taking it back.
//
// An execution plans again, refuses the whole batch when any row carries a
// problem, and renames every changed entry in two phases through a temporary
// name in the entry's own folder, so entries may trade names and a name may
// change only its case. A successful batch is kept in the operation manager's
// store of rename batches (in memory, no limit) until it is undone, once.
//
// No rename ever replaces an entry: a name taken after planning fails its
// row. When a rename fails partway, what was done is rolled back, so every
// entry ends under its original name or its new one.
//
// Blocking: the window runs these in synchronous commands, the MCP tools on
// the blocking pool. The store's lock is held only to insert or remove one
// batch.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "json/writer.h"
#include "operations/bulk_rename_rule.h"
#include "platform/path_map.h"
#include "platform/result.h"
#include "runtime/guarded.h"

namespace olvane::operations {

// The undo record of one execution: (original path, new path) per renamed
// entry, in the order of the given paths.
struct RenameBatch {
  std::vector<std::pair<std::string, std::string>> renames;
};

using RenameBatchStore =
    runtime::Locked<std::unordered_map<std::string, std::shared_ptr<RenameBatch>>>;

struct BulkRenameResult {
  std::string id;  // the batch to undo; empty when nothing was renamed
  std::uint64_t renamed_count = 0;
};

// Failures: the planner's "Regex inválido: {}"; the error text of the first
// row with a conflict or an error (nothing renamed); "Error preparando
// renombrado: {}" when an entry cannot take its temporary name; "Error
// renombrando a '{}': {}" (the target) when it cannot take its new one.
[[nodiscard]] Result<BulkRenameResult> execute_bulk_rename(const platform::PathMap& drives,
                                                           RenameBatchStore& batches,
                                                           const std::vector<std::string>& paths,
                                                           const BulkRenameRule& rule);

// Takes the batch out of the store (so it is undone once, even when this
// fails) and renames its entries back; entries whose new path is gone are
// skipped. Replies the count renamed back. Failures: "No se encontró el lote
// para deshacer", "Error al deshacer: {}", "Error restaurando '{}': {}" (the
// original path).
[[nodiscard]] Result<std::uint64_t> undo_bulk_rename(const platform::PathMap& drives,
                                                     RenameBatchStore& batches,
                                                     const std::string& batch_id);

void write_bulk_rename_result(json::Writer& writer, const BulkRenameResult& result);

}  // namespace olvane::operations

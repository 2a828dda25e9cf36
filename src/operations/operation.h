// Operation: one queued file operation as the page sees it. `enqueue_operation`
// returns it, `list_operations` lists them and every change travels as the
// payload of "operation-progress". Plain data; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/writer.h"
#include "operations/operation_kind.h"

namespace olvane::operations {

enum class OperationStatus { kQueued, kRunning, kPaused, kCompleted, kCancelled, kError };

// "queued", "running", "paused", "completed", "cancelled", "error".
[[nodiscard]] const char* status_name(OperationStatus status);
[[nodiscard]] const char* kind_name(OperationKind kind);
[[nodiscard]] const char* strategy_name(ConflictStrategy strategy);

// Queued, running and paused are unfinished; the rest are finished.
[[nodiscard]] inline bool is_finished(OperationStatus status) {
  return status == OperationStatus::kCompleted || status == OperationStatus::kCancelled ||
         status == OperationStatus::kError;
}

struct Operation {
  std::string id;  // a version 4 UUID, 36 characters
  OperationKind kind = OperationKind::kCopy;
  std::vector<std::string> sources;
  // copy, move: the folder that receives every source; compress_zip: the
  // archive to create; extract_zip: the folder to fill; delete: unused.
  std::string destination;
  OperationStatus status = OperationStatus::kQueued;
  std::uint64_t bytes_done = 0;
  std::uint64_t bytes_total = 0;
  std::uint64_t files_done = 0;
  std::uint64_t files_total = 0;
  std::string current_file;
  std::uint64_t speed_bps = 0;
  double eta_secs = 0.0;
  ConflictStrategy conflict_strategy = ConflictStrategy::kRename;
  std::optional<std::string> error;
};

// The fourteen keys in field order; a non-finite eta_secs is null.
void write_operation(json::Writer& writer, const Operation& operation);

}  // namespace olvane::operations

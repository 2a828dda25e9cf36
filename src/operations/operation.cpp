/*
 * Turns the operation enums into their wire names and writes one Operation as a JSON object.
 * status_name maps each status through a switch, while kind_name and strategy_name index the
 * ArgEnum variant tables by the enumerator's integer value, which works because those tables list
 * their names in enumerator order. write_operation writes every field under its key and uses the
 * three name functions for the enum fields.
 */
#include "operations/operation.h"

namespace olvane::operations {

const char* status_name(OperationStatus status) {
  switch (status) {
    case OperationStatus::kQueued:
      return "queued";
    case OperationStatus::kRunning:
      return "running";
    case OperationStatus::kPaused:
      return "paused";
    case OperationStatus::kCompleted:
      return "completed";
    case OperationStatus::kCancelled:
      return "cancelled";
    case OperationStatus::kError:
      return "error";
  }
  // Reached only for a value outside the six enumerators, such as one produced by a cast, and then
  // it falls back to "error".
  return "error";
}

const char* kind_name(OperationKind kind) {
  // The table's string_views are built from string literals, so data() gives a null-terminated
  // text, and the cast value must be below the table's five entries.
  return bridge::ArgEnum<OperationKind>::kVariants[static_cast<std::size_t>(kind)].data();
}

const char* strategy_name(ConflictStrategy strategy) {
  return bridge::ArgEnum<ConflictStrategy>::kVariants[static_cast<std::size_t>(strategy)].data();
}

void write_operation(json::Writer& writer, const Operation& operation) {
  writer.begin_object();
  writer.key("id").string(operation.id);
  writer.key("kind").string(kind_name(operation.kind));
  writer.key("sources").string_list(operation.sources);
  writer.key("destination").string(operation.destination);
  writer.key("status").string(status_name(operation.status));
  writer.key("bytes_done").u64(operation.bytes_done);
  writer.key("bytes_total").u64(operation.bytes_total);
  writer.key("files_done").u64(operation.files_done);
  writer.key("files_total").u64(operation.files_total);
  writer.key("current_file").string(operation.current_file);
  writer.key("speed_bps").u64(operation.speed_bps);
  writer.key("eta_secs").f64(operation.eta_secs);
  writer.key("conflict_strategy").string(strategy_name(operation.conflict_strategy));
  writer.key("error").optional_string(operation.error);
  writer.end_object();
}

}  // namespace olvane::operations

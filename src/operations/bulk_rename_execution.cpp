#include "operations/bulk_rename_execution.h"

#include <functional>
#include <mutex>
#include <ranges>

#include "operations/bulk_rename.h"
#include "operations/windows_rename.h"
#include "platform/error_text.h"
#include "platform/file_stat.h"
#include "platform/random.h"

namespace olvane::operations {
namespace {

using platform::io_error_text;

constexpr std::string_view kRenameTemporary = ".olvane_rename_tmp_";
constexpr std::string_view kUndoTemporary = ".olvane_undo_tmp_";

// One entry on its way from `home` to `destination` through a temporary name
// in its own folder. Paths are Windows paths; the platform layer maps them.
struct Move {
  std::string home;
  std::string destination;
  std::string temporary;
  enum class At { kHome, kTemporary, kDestination } at = At::kHome;
};

std::string fresh_temporary(std::string_view beside, std::string_view prefix) {
  return rename_target(beside, std::string(prefix) + platform::uuid_v4());
}

// Moves every entry back home: the ones already at their destination first
// step aside to a fresh temporary name, so a home that another entry of the
// batch took is free again; then each temporary goes home, or to its
// destination when home is taken. Latest first, so an entry inside a folder
// of the same batch goes back after its folder. Best effort: an entry that
// can go nowhere keeps the name it has.
void roll_back(const platform::PathMap& drives, std::vector<Move>& moves,
               std::string_view temporary_prefix) {
  for (Move& move : std::views::reverse(moves)) {
    if (move.at != Move::At::kDestination) continue;
    std::string temporary = fresh_temporary(move.home, temporary_prefix);
    if (!rename_without_replacing(drives, move.destination, temporary)) continue;
    move.temporary = std::move(temporary);
    move.at = Move::At::kTemporary;
  }
  for (Move& move : std::views::reverse(moves)) {
    if (move.at != Move::At::kTemporary) continue;
    if (rename_without_replacing(drives, move.temporary, move.home))
      move.at = Move::At::kHome;
    else if (rename_without_replacing(drives, move.temporary, move.destination))
      move.at = Move::At::kDestination;
  }
}

// Phase 1: every entry to a temporary name. On failure the entries already
// moved go back and the failure is returned.
OsResult<void> move_aside(const platform::PathMap& drives, std::vector<Move>& moves,
                          std::string_view temporary_prefix) {
  for (Move& move : moves) {
    move.temporary = fresh_temporary(move.home, temporary_prefix);
    if (auto moved = rename_without_replacing(drives, move.home, move.temporary); !moved) {
      roll_back(drives, moves, temporary_prefix);
      return moved;
    }
    move.at = Move::At::kTemporary;
  }
  return {};
}

// Phase 2: every entry from its temporary name to its destination. On
// failure everything goes back home and the failing move is named.
Result<void> move_into_place(
    const platform::PathMap& drives, std::vector<Move>& moves, std::string_view temporary_prefix,
    const std::function<std::string(const Move&, std::error_code)>& failure_text) {
  for (Move& move : moves) {
    if (auto moved = rename_without_replacing(drives, move.temporary, move.destination); !moved) {
      roll_back(drives, moves, temporary_prefix);
      return fail(failure_text(move, moved.error()));
    }
    move.at = Move::At::kDestination;
  }
  return {};
}

}  // namespace

Result<BulkRenameResult> execute_bulk_rename(const platform::PathMap& drives,
                                             RenameBatchStore& batches,
                                             const std::vector<std::string>& paths,
                                             const BulkRenameRule& rule) {
  auto rows = plan_bulk_rename(drives, paths, rule);
  if (!rows) return tl::unexpected(rows.error());
  for (const auto& row : *rows) {
    if (row.conflict || row.error) return fail(row.error.value_or(""));
  }

  std::vector<Move> moves;
  for (const auto& row : *rows) {
    if (row.changed)
      moves.push_back({row.original_path, rename_target(row.original_path, row.new_name), {}});
  }
  if (moves.empty()) return BulkRenameResult{};

  if (auto aside = move_aside(drives, moves, kRenameTemporary); !aside)
    return fail("Error preparando renombrado: " + io_error_text(aside.error()));
  auto placed =
      move_into_place(drives, moves, kRenameTemporary, [](const Move& move, std::error_code error) {
        return "Error renombrando a '" + move.destination + "': " + io_error_text(error);
      });
  if (!placed) return tl::unexpected(placed.error());

  auto batch = std::make_shared<RenameBatch>();
  batch->renames.reserve(moves.size());
  for (Move& move : moves)
    batch->renames.emplace_back(std::move(move.home), std::move(move.destination));
  BulkRenameResult result{platform::uuid_v4(), batch->renames.size()};
  {
    std::lock_guard lock(batches.mutex);
    batches.value.insert_or_assign(result.id, std::move(batch));
  }
  return result;
}

Result<std::uint64_t> undo_bulk_rename(const platform::PathMap& drives, RenameBatchStore& batches,
                                       const std::string& batch_id) {
  std::shared_ptr<RenameBatch> batch;
  {
    std::lock_guard lock(batches.mutex);
    const auto found = batches.value.find(batch_id);
    if (found != batches.value.end()) {
      batch = std::move(found->second);
      batches.value.erase(found);
    }
  }
  if (!batch) return fail("No se encontró el lote para deshacer");

  std::vector<Move> moves;
  for (const auto& [original, renamed] : batch->renames) {
    const auto posix = drives.to_posix(renamed);
    if (posix && platform::stat_path(*posix, platform::FollowLinks::kYes))
      moves.push_back({renamed, original, {}});
  }
  if (auto aside = move_aside(drives, moves, kUndoTemporary); !aside)
    return fail("Error al deshacer: " + io_error_text(aside.error()));
  auto placed =
      move_into_place(drives, moves, kUndoTemporary, [](const Move& move, std::error_code error) {
        return "Error restaurando '" + move.destination + "': " + io_error_text(error);
      });
  if (!placed) return tl::unexpected(placed.error());
  return moves.size();
}

void write_bulk_rename_result(json::Writer& writer, const BulkRenameResult& result) {
  writer.begin_object();
  writer.key("id").string(result.id);
  writer.key("renamed_count").u64(result.renamed_count);
  writer.end_object();
}

}  // namespace olvane::operations

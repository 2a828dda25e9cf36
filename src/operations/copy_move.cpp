/*
 * Copies or moves a list of sources into a destination folder, with progress, control checks and a
 * conflict strategy. copy_or_move totals the sources, then sends each one to move_one or
 * copy_item. A move first tries a single rename; otherwise it copies and then removes from the
 * source only what CarriedEntries noted during the copy. Copying dispatches by kind: files and
 * links go through copy_file, and folders are held open with their targets in an OpenPair and
 * walked by raw name in copy_folder_at, which uses copy_new_file_at for files whose target is
 * missing. CopyContext is shared state for all of them: the reporter counts, ready_folder,
 * left_behind and the carried entries.
 */
#include "operations/copy_move.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>

#include "operations/conflict_rule.h"
#include "platform/directory_reader.h"
#include "platform/entry_create.h"
#include "platform/error_text.h"
#include "platform/file_copy.h"
#include "platform/file_stat.h"
#include "platform/windows_path.h"

namespace olvane::operations {
namespace {

using platform::io_error_text;

// The chunk size handed to each file copy below.
constexpr std::size_t kChunk = 1024 * 1024;

// What an unmapped Windows path gives: it cannot be found.

std::string quoted_failure(const char* prefix, const std::string& path, std::error_code error) {
  // Example: "No se pudo abrir" and "C:\a.txt" give "No se pudo abrir 'C:\a.txt': " followed by
  // the system error text.
  return std::string(prefix) + " '" + path + "': " + io_error_text(error);
}

// Notes the source entry at `place` as carried over, as it was read for the
// copy, for a move to remove later.
void carry(CopyContext& context, const std::optional<EntryPlace>& place,
           const platform::FileStat& source) {
  // Only a move notes, and only for a source whose place was found; an entry that was not noted is
  // never removed from the source, and the removal reports it as kept.
  if (context.note_carried && place) context.carried.note(*place, source);
}

std::string copy_failure_text(const platform::CopyFailure& failure, const std::string& source,
                              const std::string& dest) {
  // Open and read failures name the source, create and write failures name the target, and a
  // stopped copy gives the cancellation text.
  switch (failure.stage) {
    case platform::CopyStage::kOpenSource:
      return quoted_failure("No se pudo abrir", source, failure.error);
    case platform::CopyStage::kCreateTarget:
    case platform::CopyStage::kTargetTaken:
      return quoted_failure("No se pudo crear", dest, failure.error);
    case platform::CopyStage::kRead:
      return quoted_failure("Error leyendo", source, failure.error);
    case platform::CopyStage::kWrite:
      return quoted_failure("Error escribiendo", dest, failure.error);
    case platform::CopyStage::kStopped:
      return kCancelledText;
  }
  // Reached only for a stage value outside the enumeration.
  return kCancelledText;
}

// Counts a file's chunks into the progress and answers the control check.
struct ChunkCounter {
  CopyContext& context;
  std::uint64_t counted = 0;

  bool operator()(std::uint64_t bytes) {
    // `counted` is this file's own tally, kept apart so that a copy retried another way can take
    // its bytes back out of bytes_done.
    counted += bytes;
    context.reporter.bytes_done = saturating_add(context.reporter.bytes_done, bytes);
    context.reporter.report_if_due();
    // True while control_check passes; false tells the copy to stop.
    return control_check(context.control).has_value();
  }
};

Result<void> create_parent_of(CopyContext& context, const std::string& dest) {
  const auto parent = winpath::parent(dest);
  // Nothing to do without a parent, or when the parent is ready_folder, which is already created
  // and cleaned: for "D:\out\a" then "D:\out\b", the second call returns here.
  if (!parent || parent->empty() || *parent == context.ready_folder) return {};
  const auto posix = context.drives.to_posix(*parent);
  if (!posix)
    return fail("Error creando carpeta destino: " + io_error_text(platform::not_found_error()));
  if (auto made = platform::create_folder_tree(*posix); !made)
    return fail("Error creando carpeta destino: " + io_error_text(made.error()));
  // Clearing stale temporaries is skipped when the folder cannot be opened.
  if (auto folder = platform::OpenFolder::open(*posix)) platform::remove_stale_temporaries(*folder);
  // Remembered so that later files of the same folder skip both the creation and the cleaning.
  context.ready_folder = std::string(*parent);
  return {};
}

// Where a source entry is opened: by its raw name in its open folder, or,
// for a source given by path (`folder` null), by that path with its last
// component never followed. `place` is where a move finds it again.
struct SourceAt {
  // Null: `name` is the whole POSIX path, not a raw name.
  const platform::OpenFolder* folder = nullptr;
  std::string name;
  std::optional<EntryPlace> place;
};

std::string copy_replaced_text(const std::string& source) {
  return "No se pudo copiar '" + source + "': se reemplazó mientras se copiaba";
}

// Opens a source file as it was seen; a file replaced since (by a link, by
// anything else) fails with its own text rather than being followed.
Result<platform::SourceFile> open_seen_file(const std::string& source, const SourceAt& at,
                                            const platform::FileStat& seen) {
  auto input = at.folder ? platform::SourceFile::open_at(*at.folder, at.name)
                         : platform::SourceFile::open(at.name, platform::FollowLinks::kNo);
  // The file is accepted only when the opened file is the one stat'ed before; anything else at
  // that name counts as replaced.
  if (input && input->is(seen)) return std::move(*input);
  // An opened but different file, or one of these three errors, reads as a replacement; any other
  // error keeps the plain open failure.
  if (input || input.error() == std::errc::too_many_symbolic_link_levels ||
      input.error() == std::errc::is_a_directory || input.error() == std::errc::invalid_argument)
    return fail(copy_replaced_text(source));
  return fail(quoted_failure("No se pudo abrir", source, input.error()));
}

Result<void> copy_file(CopyContext& context, const std::string& source, const SourceAt& at,
                       const platform::FileStat& stat, const std::string& target, bool is_link) {
  ProgressReporter& reporter = context.reporter;
  // A skipped target still counts the file as done, but not its bytes.
  const auto dest = resolve_destination(context.drives, target, context.strategy);
  if (!dest) {
    ++reporter.files_done;
    return {};
  }
  reporter.current_file = std::string(winpath::file_name(source).value_or(""));
  if (auto made = create_parent_of(context, *dest); !made) return made;
  const auto dest_posix = context.drives.to_posix(*dest);
  if (!dest_posix)
    return fail(quoted_failure("No se pudo crear", *dest, platform::not_found_error()));
  // Whether the target is the source itself: asked of the target first, which
  // is usually missing, so one look settles it.
  if (is_link) {
    // A link is recreated as a link, read by raw name through the held folder or by path.
    auto copied = at.folder ? platform::copy_link_at(*at.folder, at.name, *dest_posix)
                            : platform::copy_link(at.name, *dest_posix);
    if (!copied) return fail(quoted_failure("No se pudo crear", *dest, copied.error()));
  } else if (platform::is_same_file(*dest_posix, stat)) {
    reporter.bytes_done = saturating_add(reporter.bytes_done, stat.size);
  } else {
    auto input = open_seen_file(source, at, stat);
    if (!input) return tl::unexpected(input.error());
    ChunkCounter counter{context};
    // The file is read from the handle verified above, not reopened by name.
    auto copied = platform::copy_file_replacing(*input, *dest_posix, kChunk, std::ref(counter));
    if (!copied) return fail(copy_failure_text(copied.error(), source, *dest));
  }
  // Noted only after a successful copy, so a move never removes a source whose copy failed.
  carry(context, at.place, stat);
  ++reporter.files_done;
  reporter.emit(false);
  return {};
}

// The source folder being copied, with its device and inode, and the folder
// it fills, both held open.
struct OpenPair {
  platform::OpenFolder source;
  platform::OpenFolder target;
  std::uint64_t source_device = 0;
  std::uint64_t source_inode = 0;

  // Entries of the source folder are placed by that folder's identity, held since it was opened.
  [[nodiscard]] EntryPlace place_of(const std::string& raw_name) const {
    return {source_device, source_inode, raw_name};
  }
};

// A plain file of a listed folder, reached by its raw name through the open
// folders: one look at the target. A target that is taken goes the way of
// the conflict strategy, the source still read through its open folder.
Result<void> copy_listed_file(CopyContext& context, const OpenPair& folders,
                              const std::string& raw_name, const platform::FileStat& source,
                              const std::string& source_path, const std::string& target_path) {
  // The general path resolves the conflict and copies through the held source folder.
  const auto general = [&] {
    return copy_file(context, source_path, {&folders.source, raw_name, folders.place_of(raw_name)},
                     source, target_path, false);
  };
  const auto target =
      platform::stat_at(folders.target.descriptor(), raw_name.c_str(), platform::FollowLinks::kYes);
  // Any answer but "missing", whether an existing target or another error, goes the general way.
  if (target || target.error() != std::errc::no_such_file_or_directory) return general();

  ProgressReporter& reporter = context.reporter;
  reporter.current_file = std::string(winpath::file_name(source_path).value_or(""));
  ChunkCounter counter{context};
  // The size seen at listing is passed on; a target taken in the meantime comes back as
  // kTargetTaken.
  auto copied = platform::copy_new_file_at(folders.source, folders.target, raw_name, source.size,
                                           kChunk, std::ref(counter));
  if (!copied && copied.error().stage == platform::CopyStage::kTargetTaken) {
    // Something took the name meanwhile: the conflict strategy decides.
    reporter.bytes_done -= std::min(reporter.bytes_done, counter.counted);
    return general();
  }
  if (!copied) return fail(copy_failure_text(copied.error(), source_path, target_path));
  carry(context, folders.place_of(raw_name), source);
  ++reporter.files_done;
  reporter.emit(false);
  return {};
}

Result<void> copy_folder_at(CopyContext& context, const OpenPair& folders,
                            const std::string& source, const std::string& target);

// The folder to fill for a source folder found in a listed folder: made new,
// an existing one merged into, or one under a free name (rename).
Result<platform::OpenFolder> open_target_folder(CopyContext& context, const OpenPair& folders,
                                                const std::string& raw_name,
                                                std::string& target_path) {
  const int parent = folders.target.descriptor();
  const auto existing = platform::stat_at(parent, raw_name.c_str(), platform::FollowLinks::kYes);
  std::string made_name = raw_name;
  if (existing) {
    // Overwrite and skip merge into an existing folder and refuse anything else at that name.
    if (context.strategy != ConflictStrategy::kRename) {
      if (existing->kind != platform::FileKind::kDirectory)
        return fail(io_error_text(std::make_error_code(std::errc::file_exists)));
      // Merged into, a link to a folder too, as a folder given as the target is.
      const auto posix = context.drives.to_posix(target_path);
      if (!posix) return fail(io_error_text(platform::not_found_error()));
      // Opened by its mapped path, not through the held target folder.
      auto opened = platform::OpenFolder::open(*posix);
      if (!opened) return fail(io_error_text(opened.error()));
      return std::move(*opened);
    }
    // `target_path` is copy_listed_folder's own copy, passed by reference, so the new name reaches
    // the children's paths and messages: "C:\out\docs" taken gives "C:\out\docs (1)", made as raw
    // "docs (1)".
    target_path = resolve_destination(context.drives, target_path, ConflictStrategy::kRename)
                      .value_or(target_path);
    made_name = platform::posix_name(winpath::file_name(target_path).value_or(""));
  } else if (existing.error() != std::errc::no_such_file_or_directory) {
    return fail(io_error_text(existing.error()));
  }
  // Created through the held target folder, not by path.
  auto made = platform::OpenFolder::create_at(folders.target, made_name);
  if (!made) return fail(io_error_text(made.error()));
  return std::move(*made);
}

Result<void> copy_listed_folder(CopyContext& context, const OpenPair& folders,
                                const std::string& raw_name, const std::string& source_path,
                                std::string target_path) {
  auto from = platform::OpenFolder::open_at(folders.source, raw_name);
  if (!from) {
    // A folder gone since the listing is skipped.
    if (from.error() == std::errc::no_such_file_or_directory) return {};
    return fail(io_error_text(from.error()));
  }
  // The held folder's identity keys its entries' places and its own carried note.
  const auto opened = platform::stat_at(from->descriptor(), "", platform::FollowLinks::kNo);
  if (!opened) return fail(io_error_text(opened.error()));
  auto to = open_target_folder(context, folders, raw_name, target_path);
  if (!to) return tl::unexpected(to.error());
  const OpenPair inner{std::move(*from), std::move(*to), opened->device, opened->inode};
  if (auto copied = copy_folder_at(context, inner, source_path, target_path); !copied)
    return copied;
  // Noted after all its contents, and only when every one of them was copied.
  carry(context, folders.place_of(raw_name), *opened);
  return {};
}

// Copies every entry of the open source folder into the open target folder.
// Entries are carried by their raw names; `source` and `target` are the
// folders' Windows paths, for the conflict rule, progress and messages.
Result<void> copy_folder_at(CopyContext& context, const OpenPair& folders,
                            const std::string& source, const std::string& target) {
  // ready_folder is set so that create_parent_of skips this folder for its files.
  platform::remove_stale_temporaries(folders.target);
  context.ready_folder = target;
  platform::ReadOptions options;
  options.detail = platform::EntryDetail::kTypes;
  const auto entries = platform::read_directory_at(folders.source.descriptor(), ".", options);
  if (!entries) return fail(io_error_text(entries.error()));
  for (const auto& entry : *entries) {
    // Checked before every entry, so control requests take effect between entries.
    if (auto checked = control_check(context.control); !checked) return checked;
    // Read without following links, so a link is copied as a link.
    const auto itself = platform::stat_at(folders.source.descriptor(), entry.name.c_str(),
                                          platform::FollowLinks::kNo);
    if (!itself) {
      if (itself.error() == std::errc::no_such_file_or_directory) continue;  // gone meanwhile
      return fail(io_error_text(itself.error()));
    }
    const std::string name = platform::windows_name(entry.name);
    const std::string source_path = winpath::join(source, name);
    const std::string target_path = winpath::join(target, name);
    Result<void> copied;
    switch (itself->kind) {
      case platform::FileKind::kFile:
        copied = copy_listed_file(context, folders, entry.name, *itself, source_path, target_path);
        break;
      case platform::FileKind::kDirectory:
        copied = copy_listed_folder(context, folders, entry.name, source_path, target_path);
        // The subfolder's copy set ready_folder to its own path; it is reset to this folder for
        // the entries that follow.
        context.ready_folder = target;
        break;
      case platform::FileKind::kSymlink:
        copied = copy_file(context, source_path,
                           {&folders.source, entry.name, folders.place_of(entry.name)}, *itself,
                           target_path, true);
        break;
      case platform::FileKind::kOther:
        // Not a file, folder or link: noted and skipped, then reported as a failure at the end.
        context.left_behind.push_back(source_path);
        break;
    }
    if (!copied) return copied;
  }
  return {};
}

Result<void> copy_folder(CopyContext& context, const std::string& source, const SourceAt& at,
                         const platform::FileStat& stat, const std::string& target) {
  const auto target_posix = context.drives.to_posix(target);
  if (!target_posix) return fail(io_error_text(platform::not_found_error()));
  // Refused when the target lies within the source folder itself.
  if (platform::lies_within(*target_posix, stat))
    return fail("No se puede copiar una carpeta dentro de sí misma");

  // Only rename picks a new name for an existing target; overwrite and skip merge into it.
  std::string chosen = target;
  if (platform::stat_path(*target_posix, platform::FollowLinks::kYes) &&
      context.strategy == ConflictStrategy::kRename)
    chosen =
        resolve_destination(context.drives, target, ConflictStrategy::kRename).value_or(target);
  const auto chosen_posix = context.drives.to_posix(chosen);
  if (!chosen_posix) return fail(io_error_text(platform::not_found_error()));
  if (auto made = platform::create_folder_tree(*chosen_posix); !made)
    return fail(io_error_text(made.error()));

  // `at.name` is the POSIX path here, since top-level sources have no held folder.
  auto from = platform::OpenFolder::open(at.name);
  if (!from) return fail(io_error_text(from.error()));
  const auto opened = platform::stat_at(from->descriptor(), "", platform::FollowLinks::kNo);
  // The folder opened must be the one stat'ed; a different one at that path fails as replaced.
  if (!opened || opened->device != stat.device || opened->inode != stat.inode)
    return fail(copy_replaced_text(source));
  auto to = platform::OpenFolder::open(*chosen_posix);
  if (!to) return fail(io_error_text(to.error()));
  const OpenPair folders{std::move(*from), std::move(*to), stat.device, stat.inode};
  if (auto copied = copy_folder_at(context, folders, source, chosen); !copied) return copied;
  carry(context, at.place, stat);
  return {};
}

Result<void> copy_item(CopyContext& context, const std::string& source, const std::string& target) {
  if (auto checked = control_check(context.control); !checked) return checked;
  const auto source_posix = context.drives.to_posix(source);
  // An unmapped or missing source is passed over without failing.
  if (!source_posix) return {};
  const auto itself = platform::stat_path(*source_posix, platform::FollowLinks::kNo);
  if (!itself) return {};
  // The place is looked up only for a move.
  const SourceAt at{nullptr, *source_posix,
                    context.note_carried ? place_of_path(*source_posix) : std::nullopt};
  switch (itself->kind) {
    case platform::FileKind::kSymlink:
    case platform::FileKind::kFile:
      return copy_file(context, source, at, *itself, target,
                       itself->kind == platform::FileKind::kSymlink);
    case platform::FileKind::kDirectory:
      return copy_folder(context, source, at, *itself, target);
    case platform::FileKind::kOther:
      context.left_behind.push_back(source);
      return {};
  }
  return {};
}

Result<void> move_one(CopyContext& context, const std::string& source, const std::string& name,
                      const std::string& destination) {
  ProgressReporter& reporter = context.reporter;
  const auto target =
      resolve_destination(context.drives, winpath::join(destination, name), context.strategy);
  // Skip: the source stays where it is.
  if (!target) return {};
  const auto source_posix = context.drives.to_posix(source);
  const auto target_posix = context.drives.to_posix(*target);
  // Source and target are the same path: there is nothing to move.
  if (source_posix && target_posix && *source_posix == *target_posix) return {};
  reporter.current_file = name;
  reporter.emit(true);
  // A single rename, when it works; the totals are then counted from the target, which now holds
  // the entry.
  if (source_posix && target_posix && platform::rename_replacing(*source_posix, *target_posix)) {
    const Totals moved = compute_totals(context.drives, std::vector<std::string>{*target});
    reporter.files_done = saturating_add(reporter.files_done, moved.files);
    reporter.bytes_done = saturating_add(reporter.bytes_done, moved.bytes);
    reporter.emit(true);
    reporter.mark_reported();
    return {};
  }
  // Otherwise the source is copied, and then only what the copy noted as carried is removed from
  // it.
  if (auto copied = copy_item(context, source, *target); !copied) return copied;
  // An unmapped source copied nothing and has nothing to remove.
  if (!source_posix) return {};
  return context.carried.remove_source(source, *source_posix);
}

// " (y N elementos más)" for the `count` - 1 paths after the first one named.
std::string more_items(std::size_t count) {
  // Example: 3 paths give " (y 2 elementos más)"; a single path gives nothing.
  if (count < 2) return {};
  return " (y " + std::to_string(count - 1) + " elementos más)";
}

// Names what could not be copied, or was kept in the source because it
// changed or appeared after its copy, once everything else is done.
Result<void> report_left_behind(const CopyContext& context) {
  // Entries that could not be copied are reported before kept ones; each report names only the
  // first path and counts the rest.
  if (!context.left_behind.empty())
    return fail("No se pudo copiar '" + context.left_behind.front() +
                "': no es un archivo, una carpeta ni un vínculo" +
                more_items(context.left_behind.size()));
  const auto& kept = context.carried.kept();
  if (kept.empty()) return {};
  // The reason follows the first kept entry alone.
  const std::string why = kept.front().was_added
                              ? "se añadió después de copiarse su carpeta, y el destino no lo tiene"
                              : "cambió después de copiarse, y la copia del destino no tiene esos "
                                "cambios";
  return fail("No se eliminó '" + kept.front().path + "' del origen: " + why +
              more_items(kept.size()));
}

}  // namespace

Result<void> copy_or_move(CopyContext& context, const std::vector<std::string>& sources,
                          const std::string& destination, bool is_move) {
  ProgressReporter& reporter = context.reporter;
  // Set before copying, so every copy step knows whether to note what it carries.
  context.note_carried = is_move;
  // The totals of all sources set the progress denominators before anything moves.
  const Totals totals = compute_totals(context.drives, sources);
  reporter.bytes_total = totals.bytes;
  reporter.files_total = totals.files;
  reporter.emit(true);
  for (const auto& source : sources) {
    if (auto checked = control_check(context.control); !checked) return checked;
    const auto name = winpath::file_name(source);
    // A source without a file name is skipped.
    if (!name) continue;
    const std::string file_name(*name);
    auto done = is_move ? move_one(context, source, file_name, destination)
                        : copy_item(context, source, winpath::join(destination, file_name));
    // The first failure stops the remaining sources.
    if (!done) return done;
  }
  // Left-behind and kept entries fail the operation only after every source has been handled.
  if (auto reported = report_left_behind(context); !reported) return reported;
  reporter.emit(true);
  return {};
}

}  // namespace olvane::operations

#include "operations/copy_move.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "operations/conflict_rule.h"
#include "platform/directory_reader.h"
#include "platform/entry_create.h"
#include "platform/error_text.h"
#include "platform/file_copy.h"
#include "platform/file_removal.h"
#include "platform/file_stat.h"
#include "platform/text_case.h"
#include "platform/windows_path.h"

namespace olvane::operations {
namespace {

using platform::io_error_text;

constexpr std::size_t kChunk = 1024 * 1024;

// What an unmapped Windows path gives: it cannot be found.
std::error_code not_found() { return std::make_error_code(std::errc::no_such_file_or_directory); }

std::string quoted_failure(const char* prefix, const std::string& path, std::error_code error) {
  return std::string(prefix) + " '" + path + "': " + io_error_text(error);
}

std::string copy_failure_text(const platform::CopyFailure& failure, const std::string& source,
                              const std::string& dest) {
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
  return kCancelledText;
}

// Counts a file's chunks into the progress and answers the control check.
struct ChunkCounter {
  CopyContext& context;
  std::uint64_t counted = 0;

  bool operator()(std::uint64_t bytes) {
    counted += bytes;
    context.reporter.bytes_done = saturating_add(context.reporter.bytes_done, bytes);
    context.reporter.report_if_due();
    return control_check(context.control).has_value();
  }
};

Result<void> create_parent_of(CopyContext& context, const std::string& dest) {
  const auto parent = winpath::parent(dest);
  if (!parent || parent->empty() || *parent == context.ready_folder) return {};
  const auto posix = context.drives.to_posix(*parent);
  if (!posix) return fail("Error creando carpeta destino: " + io_error_text(not_found()));
  if (auto made = platform::create_folder_tree(*posix); !made)
    return fail("Error creando carpeta destino: " + io_error_text(made.error()));
  context.ready_folder = std::string(*parent);
  return {};
}

Result<void> copy_file(CopyContext& context, const std::string& source,
                       const std::string& source_posix, const platform::FileStat& stat,
                       const std::string& target, bool is_link) {
  ProgressReporter& reporter = context.reporter;
  const auto dest = resolve_destination(context.drives, target, context.strategy);
  if (!dest) {
    ++reporter.files_done;
    return {};
  }
  reporter.current_file = std::string(winpath::file_name(source).value_or(""));
  if (auto made = create_parent_of(context, *dest); !made) return made;
  const auto dest_posix = context.drives.to_posix(*dest);
  if (!dest_posix) return fail(quoted_failure("No se pudo crear", *dest, not_found()));
  // Whether the target is the source itself: asked of the target first, which
  // is usually missing, so one look settles it.
  if (is_link) {
    if (auto copied = platform::copy_link(source_posix, *dest_posix); !copied)
      return fail(quoted_failure("No se pudo crear", *dest, copied.error()));
  } else if (platform::is_same_file(*dest_posix, source_posix)) {
    reporter.bytes_done = saturating_add(reporter.bytes_done, stat.size);
  } else {
    ChunkCounter counter{context};
    auto copied =
        platform::copy_file_replacing(source_posix, *dest_posix, kChunk, std::ref(counter));
    if (!copied) return fail(copy_failure_text(copied.error(), source, *dest));
  }
  ++reporter.files_done;
  reporter.emit(false);
  return {};
}

// The source folder being copied and the folder it fills, both held open.
struct OpenPair {
  platform::OpenFolder source;
  platform::OpenFolder target;
};

// A file the listing found, reached by name through the open folders: one
// look at the source, one at the target. A target that is taken, and
// anything but a plain file, go the general way of copy_item.
Result<void> copy_listed_file(CopyContext& context, const OpenPair& folders,
                              const platform::DirEntry& entry, const std::string& name,
                              const std::string& source_folder, const std::string& target_folder) {
  const auto general = [&] {
    return copy_item(context, winpath::join(source_folder, name),
                     winpath::join(target_folder, name));
  };
  if (auto checked = control_check(context.control); !checked) return checked;
  const auto source = platform::stat_at(folders.source.descriptor(), entry.name.c_str(),
                                        platform::FollowLinks::kNo);
  if (!source) return {};
  if (source->kind != platform::FileKind::kFile) return general();
  const auto target = platform::stat_at(folders.target.descriptor(), entry.name.c_str(),
                                        platform::FollowLinks::kYes);
  if (target || target.error() != std::errc::no_such_file_or_directory) return general();

  ProgressReporter& reporter = context.reporter;
  reporter.current_file = name;
  ChunkCounter counter{context};
  auto copied = platform::copy_new_file_at(folders.source, folders.target, entry.name, source->size,
                                           kChunk, std::ref(counter));
  if (!copied && copied.error().stage == platform::CopyStage::kTargetTaken) {
    // Something took the name meanwhile: the conflict strategy decides.
    reporter.bytes_done -= std::min(reporter.bytes_done, counter.counted);
    return general();
  }
  if (!copied)
    return fail(copy_failure_text(copied.error(), winpath::join(source_folder, name),
                                  winpath::join(target_folder, name)));
  ++reporter.files_done;
  reporter.emit(false);
  return {};
}

Result<void> copy_folder(CopyContext& context, const std::string& source,
                         const std::string& source_posix, const std::string& target) {
  const std::string lower_source = platform::to_lower_full(source);
  const std::string lower_target = platform::to_lower_full(target);
  if (lower_target == lower_source || lower_target.starts_with(lower_source + "\\") ||
      (!lower_source.empty() && winpath::is_separator(lower_source.back()) &&
       lower_target.starts_with(lower_source)))
    return fail("No se puede copiar una carpeta dentro de sí misma");

  std::string chosen = target;
  const auto target_posix = context.drives.to_posix(target);
  const bool target_exists =
      target_posix && platform::stat_path(*target_posix, platform::FollowLinks::kYes);
  if (target_exists && context.strategy == ConflictStrategy::kRename)
    chosen =
        resolve_destination(context.drives, target, ConflictStrategy::kRename).value_or(target);
  const auto chosen_posix = context.drives.to_posix(chosen);
  if (!chosen_posix) return fail(io_error_text(not_found()));
  if (auto made = platform::create_folder_tree(*chosen_posix); !made)
    return fail(io_error_text(made.error()));
  context.ready_folder = chosen;

  platform::ReadOptions options;
  options.detail = platform::EntryDetail::kTypes;
  auto entries = platform::read_directory(source_posix, options);
  if (!entries) return fail(io_error_text(entries.error()));
  // Without both folders open, every entry goes the general way.
  std::optional<OpenPair> folders;
  if (auto from = platform::OpenFolder::open(source_posix)) {
    if (auto to = platform::OpenFolder::open(*chosen_posix))
      folders.emplace(OpenPair{std::move(*from), std::move(*to)});
  }
  for (const auto& entry : *entries) {
    if (auto checked = control_check(context.control); !checked) return checked;
    const std::string name = platform::windows_name(entry.name);
    const bool plain = folders && !entry.is_dir && !entry.is_symlink;
    auto copied =
        plain ? copy_listed_file(context, *folders, entry, name, source, chosen)
              : copy_item(context, winpath::join(source, name), winpath::join(chosen, name));
    if (!copied) return copied;
  }
  return {};
}

Result<void> move_one(CopyContext& context, const std::string& source, const std::string& name,
                      const std::string& destination) {
  ProgressReporter& reporter = context.reporter;
  const auto target =
      resolve_destination(context.drives, winpath::join(destination, name), context.strategy);
  if (!target) return {};
  const auto source_posix = context.drives.to_posix(source);
  const auto target_posix = context.drives.to_posix(*target);
  if (source_posix && target_posix && *source_posix == *target_posix) return {};
  reporter.current_file = name;
  reporter.emit(true);
  if (source_posix && target_posix && platform::rename_replacing(*source_posix, *target_posix)) {
    const Totals moved = compute_totals(context.drives, std::vector<std::string>{*target});
    reporter.files_done = saturating_add(reporter.files_done, moved.files);
    reporter.bytes_done = saturating_add(reporter.bytes_done, moved.bytes);
    reporter.emit(true);
    reporter.mark_reported();
    return {};
  }
  if (auto copied = copy_item(context, source, *target); !copied) return copied;
  if (!source_posix) return {};
  const auto itself = platform::stat_path(*source_posix, platform::FollowLinks::kNo);
  if (!itself) return {};
  const auto removed = itself->kind == platform::FileKind::kDirectory
                           ? platform::remove_tree(*source_posix)
                           : platform::remove_file(*source_posix);
  if (!removed) return fail(io_error_text(removed.error()));
  return {};
}

}  // namespace

Result<void> copy_item(CopyContext& context, const std::string& source, const std::string& target) {
  if (auto checked = control_check(context.control); !checked) return checked;
  const auto source_posix = context.drives.to_posix(source);
  if (!source_posix) return {};
  const auto itself = platform::stat_path(*source_posix, platform::FollowLinks::kNo);
  if (!itself) return {};
  switch (itself->kind) {
    case platform::FileKind::kSymlink:
    case platform::FileKind::kFile:
      return copy_file(context, source, *source_posix, *itself, target,
                       itself->kind == platform::FileKind::kSymlink);
    case platform::FileKind::kDirectory:
      return copy_folder(context, source, *source_posix, target);
    case platform::FileKind::kOther:
      return {};
  }
  return {};
}

Result<void> copy_or_move(CopyContext& context, const std::vector<std::string>& sources,
                          const std::string& destination, bool is_move) {
  ProgressReporter& reporter = context.reporter;
  const Totals totals = compute_totals(context.drives, sources);
  reporter.bytes_total = totals.bytes;
  reporter.files_total = totals.files;
  reporter.emit(true);
  for (const auto& source : sources) {
    if (auto checked = control_check(context.control); !checked) return checked;
    const auto name = winpath::file_name(source);
    if (!name) continue;
    const std::string file_name(*name);
    auto done = is_move ? move_one(context, source, file_name, destination)
                        : copy_item(context, source, winpath::join(destination, file_name));
    if (!done) return done;
  }
  reporter.emit(true);
  return {};
}

}  // namespace olvane::operations

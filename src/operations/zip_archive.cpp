/*
 * Builds ZIP archives from Windows-named sources and unpacks them into a destination folder
 * through libzip. fill_archive and add_folder_tree walk the sources and record every folder in the
 * WalkedTree. They add each file to ArchiveWriter as a libzip function source. read_entry supplies
 * its data only later, during zip_close, through the shared CompressRun, which also keeps the
 * first failure. extract_zip sums the declared sizes and checks the free space. For each entry it
 * then checks the name, makes the folders through the open destination, and writes the file
 * through extract_file, with the declared size as a cap.
 */
#include "operations/zip_archive.h"

#include <zip.h>

#include <cerrno>
#include <ctime>
#include <limits>
#include <memory>

#include "operations/conflict_rule.h"
#include "operations/walked_tree.h"
#include "operations/zip_output.h"
#include "platform/directory_reader.h"
#include "platform/entry_create.h"
#include "platform/error_text.h"
#include "platform/file_copy.h"
#include "platform/file_stat.h"
#include "platform/volumes.h"
#include "platform/windows_path.h"

namespace olvane::operations {
namespace {

using platform::io_error_text;

// The size of the single buffer that extract_zip allocates and reuses for every entry's zip_fread.
constexpr std::size_t kBuffer = 512 * 1024;
// Files above 4294967295 bytes, the largest 32-bit size, are refused in add_file with the
// kLargeFile text before any source is made.
constexpr std::uint64_t kLargestEntry = std::numeric_limits<std::uint32_t>::max();
constexpr const char* kLargeFile = "Large file option has not been set";
// Deflate's usual level. libzip's own default, asked for with 0, is the
// maximum (9), which compresses text a few percent smaller at far more cost.
constexpr zip_uint32_t kDeflateLevel = 6;

struct DosTime {
  zip_uint16_t time = 0;
  zip_uint16_t date = 0;
};

// Packs the current UTC time into the MS-DOS layout. Seconds are halved into 5 bits, so 14:30:45
// gives (14<<11)|(30<<5)|22 = 29654. The year is counted from 1980, which is why 80 is taken from
// tm_year.
DosTime dos_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  return {
      static_cast<zip_uint16_t>((utc.tm_hour << 11) | (utc.tm_min << 5) | (utc.tm_sec / 2)),
      static_cast<zip_uint16_t>(((utc.tm_year - 80) << 9) | ((utc.tm_mon + 1) << 5) | utc.tm_mday)};
}

// What the writer's data callbacks share with the run.
struct CompressRun {
  const OperationControl& control;
  ProgressReporter& reporter;
  // The first failure text from a data callback. compress_zip reports it instead of libzip's
  // generic read error, and every later ZIP_SOURCE_OPEN fails at once when it is set.
  std::optional<std::string> failure;
  // The folders walked, to reach their files again when libzip reads them.
  WalkedTree tree = {};
};

// Where a file the walk saw lies: its raw name in a walked folder, or the
// path of a file given as a source (`folder` kNone).
struct WalkedFile {
  std::size_t folder = WalkedTree::kNone;
  std::string name;
  platform::FileStat seen;
};

// One file entry's data, read when libzip writes the archive.
struct EntrySource {
  CompressRun* run = nullptr;
  WalkedFile walked;
  std::string entry_name;
  // Bytes given to libzip so far. Reads are capped so that this never goes past walked.seen.size.
  std::uint64_t read = 0;
  // Open only between ZIP_SOURCE_OPEN and ZIP_SOURCE_CLOSE.
  std::optional<platform::SourceFile> file;
  zip_error_t error{};
};

std::string compress_replaced_text(const std::string& entry_name) {
  return "No se pudo comprimir '" + entry_name + "': se reemplazó después de recorrer la carpeta";
}

// Opens a file entry again as the walk saw it: through its walked folder,
// never through a link, and still the same file.
OsResult<platform::SourceFile> open_walked_file(CompressRun& run, const WalkedFile& walked) {
  // A file given as a source is opened by its path. Every other file is opened through its walked
  // folder, which tree.open keeps open for the following files of the same folder.
  auto opened = [&]() -> OsResult<platform::SourceFile> {
    if (walked.folder == WalkedTree::kNone) return platform::SourceFile::open(walked.name);
    const auto folder = run.tree.open(walked.folder);
    if (!folder) return tl::unexpected(folder.error());
    return platform::SourceFile::open_at(**folder, walked.name);
  }();
  // A different file at the same name yields ESTALE, which is_replaced_entry turns into the
  // replaced-entry text.
  if (opened && !opened->is(walked.seen)) return os_error(ESTALE);
  return opened;
}

// Keeps only the first text, so a later cascade of failures does not hide the cause. ZIP_ER_READ
// makes libzip fail the whole zip_close.
zip_int64_t source_failure(EntrySource& source, std::string text) {
  if (!source.run->failure) source.run->failure = std::move(text);
  zip_error_set(&source.error, ZIP_ER_READ, 0);
  return -1;
}

zip_int64_t read_entry(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& source = *static_cast<EntrySource*>(state);
  CompressRun& run = *source.run;
  switch (command) {
    case ZIP_SOURCE_OPEN: {
      // After one entry has failed, the remaining entries fail without touching the file system.
      if (run.failure) return source_failure(source, *run.failure);
      run.reporter.current_file = source.entry_name;
      auto opened = open_walked_file(run, source.walked);
      if (!opened)
        return source_failure(source, is_replaced_entry(opened.error())
                                          ? compress_replaced_text(source.entry_name)
                                          : io_error_text(opened.error()));
      source.file.emplace(std::move(*opened));
      source.read = 0;
      return 0;
    }
    case ZIP_SOURCE_READ: {
      if (auto checked = control_check(run.control); !checked)
        return source_failure(source, checked.error().text);
      // Data is capped at the size the walk saw. A file that grew since is cut to that size, and
      // the stored length matches what ZIP_SOURCE_STAT reported.
      const std::size_t wanted = static_cast<std::size_t>(
          std::min<zip_uint64_t>(length, source.walked.seen.size - source.read));
      // Returning 0 tells libzip that the entry's data has ended.
      if (wanted == 0) return 0;
      auto got = source.file->read({static_cast<char*>(data), wanted});
      if (!got) return source_failure(source, io_error_text(got.error()));
      source.read += *got;
      run.reporter.bytes_done = saturating_add(run.reporter.bytes_done, *got);
      run.reporter.report_if_due();
      return static_cast<zip_int64_t>(*got);
    }
    case ZIP_SOURCE_CLOSE:
      source.file.reset();
      // Counted on close, that is, as libzip finishes each entry while writing the archive.
      ++run.reporter.files_done;
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->size = source.walked.seen.size;
      stat->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source.error, data, length);
    case ZIP_SOURCE_FREE:
      // The only place the state is freed once libzip owns the source.
      delete &source;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&source.error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

std::string archive_error_text(zip_t* archive) {
  return zip_error_strerror(zip_get_error(archive));
}

class ArchiveWriter {
 public:
  ArchiveWriter(zip_t* archive, CompressRun& run, DosTime when)
      : archive_(archive), run_(run), when_(when) {}

  WalkedTree& tree() { return run_.tree; }

  Result<void> add_file(WalkedFile walked, const std::string& name) {
    if (walked.seen.size > kLargestEntry) return fail(kLargeFile);
    // The state is copied into the source. On every path below it is either deleted here or freed
    // through the source.
    auto* state = new EntrySource{&run_, std::move(walked), name, 0, std::nullopt, {}};
    zip_error_init(&state->error);
    zip_source_t* source = zip_source_function(archive_, read_entry, state);
    if (source == nullptr) {
      delete state;
      return fail(archive_error_text(archive_));
    }
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // Freeing the source runs ZIP_SOURCE_FREE, which deletes `state`.
      zip_source_free(source);
      if (zip_error_code_zip(zip_get_error(archive_)) == ZIP_ER_EXISTS)
        return fail("invalid Zip archive: Duplicate filename: " + name);
      return fail(archive_error_text(archive_));
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    // The results of these two calls are not checked.
    zip_set_file_compression(archive_, entry, ZIP_CM_DEFLATE, kDeflateLevel);
    zip_file_set_dostime(archive_, entry, when_.time, when_.date, 0);
    return {};
  }

  // Folder entries are best effort: a failure, such as a duplicate name, is ignored.
  void add_folder(const std::string& name) {
    const zip_int64_t index = zip_dir_add(archive_, name.c_str(), ZIP_FL_ENC_UTF_8);
    if (index >= 0)
      zip_file_set_dostime(archive_, static_cast<zip_uint64_t>(index), when_.time, when_.date, 0);
  }

 private:
  zip_t* archive_;
  CompressRun& run_;
  DosTime when_;
};

// A folder that waits to be archived: the walked folder and its entry name.
struct PendingFolder {
  std::size_t folder;
  std::string name;
};

bool is_same(const platform::FileStat& a, const platform::FileStat& b) {
  return a.device == b.device && a.inode == b.inode;
}

// Adds the folder `posix`, as the walk saw it (`seen`), as `name` + "/" and
// everything below it. Folders wait on a stack, so a tree of any depth costs
// no call depth. Links are left out, and so is the archive being written; a
// folder or an entry that cannot be read fails the run rather than leaving
// its files out of the archive.
Result<void> add_folder_tree(ArchiveWriter& writer, const OperationControl& control,
                             const std::string& posix, const platform::FileStat& seen,
                             const std::string& name, const platform::FileStat& archive) {
  WalkedTree& tree = writer.tree();
  // Folders wait on a stack, and popping from the back makes the walk depth first.
  std::vector<PendingFolder> pending{{tree.add_source(posix, seen), name}};
  platform::ReadOptions options;
  options.detail = platform::EntryDetail::kTypes;
  while (!pending.empty()) {
    const PendingFolder folder = std::move(pending.back());
    pending.pop_back();
    if (auto checked = control_check(control); !checked) return checked;
    // The folder entry is added before its listing is read, so an empty folder still appears in
    // the archive.
    writer.add_folder(folder.name + "/");
    const auto open = tree.open(folder.folder);
    if (!open)
      return fail(is_replaced_entry(open.error()) ? compress_replaced_text(folder.name + "/")
                                                  : io_error_text(open.error()));
    const int descriptor = (*open)->descriptor();
    // Lists the opened descriptor (".") rather than a path, so the listing comes from the folder
    // that was checked.
    const auto entries = platform::read_directory_at(descriptor, ".", options);
    if (!entries) return fail(io_error_text(entries.error()));
    for (const auto& entry : *entries) {
      if (auto checked = control_check(control); !checked) return checked;
      // Without following links, a link stats as itself, so it matches neither branch below and is
      // left out.
      const auto itself =
          platform::stat_at(descriptor, entry.name.c_str(), platform::FollowLinks::kNo);
      if (!itself) {
        if (itself.error() == std::errc::no_such_file_or_directory) continue;  // gone meanwhile
        return fail(io_error_text(itself.error()));
      }
      // Compares against the identity of the archive being written, so a source folder that
      // contains the output never reads it back.
      if (is_same(*itself, archive)) continue;
      // The entry name uses the Windows form of the name, while the tree keeps the raw name for
      // reopening.
      std::string child_name = folder.name + "/" + platform::windows_name(entry.name);
      if (itself->kind == platform::FileKind::kDirectory) {
        pending.push_back({tree.add_folder(folder.folder, entry.name, *itself), child_name});
      } else if (itself->kind == platform::FileKind::kFile) {
        if (auto added = writer.add_file({folder.folder, entry.name, *itself}, child_name); !added)
          return added;
      }
    }
  }
  return {};
}

// Uses the last component when the source has both a parent and a name. Otherwise every component
// is joined with '/'.
std::string folder_entry_base(const std::string& source) {
  if (const auto name = winpath::file_name(source); name && winpath::parent(source))
    return std::string(*name);
  std::string joined;
  for (const auto part : winpath::components(source)) {
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return joined;
}

Result<void> fill_archive(const platform::PathMap& drives, const std::vector<std::string>& sources,
                          ArchiveWriter& writer, const OperationControl& control,
                          const platform::FileStat& archive) {
  for (const auto& source : sources) {
    if (auto checked = control_check(control); !checked) return checked;
    const auto posix = drives.to_posix(source);
    // Sources that cannot be mapped or stated are skipped rather than failing the run.
    if (!posix) continue;
    // Sources are stated following links, so a source given as a link is archived as what it
    // points to.
    const auto stat = platform::stat_path(*posix, platform::FollowLinks::kYes);
    if (!stat) continue;
    if (stat->kind == platform::FileKind::kFile) {
      const std::string name(winpath::file_name(source).value_or("file"));
      if (auto added = writer.add_file({WalkedTree::kNone, *posix, *stat}, name); !added)
        return added;
    } else if (stat->kind == platform::FileKind::kDirectory) {
      if (auto added =
              add_folder_tree(writer, control, *posix, *stat, folder_entry_base(source), archive);
          !added)
        return added;
    }
  }
  return {};
}

std::string read_failure_text(zip_file_t* file) {
  switch (zip_error_code_zip(zip_file_get_error(file))) {
    case ZIP_ER_CRC:
      return "Invalid checksum";
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
      return "corrupt deflate stream";
    default:
      return zip_file_strerror(file);
  }
}

// A plain prefix test would take "/dx" as inside "/d". Requiring the separator after the folder
// prevents that, and "/" contains every absolute path.
bool is_inside(const std::string& folder, const std::string& path) {
  return path == folder || path.starts_with(folder == "/" ? folder : folder + "/");
}

// The names of the levels from `top` down to `posix`, a path inside it:
// "/d", "/d/a/b" -> {a, b}.
std::vector<std::string> levels_below(const std::string& top, const std::string& posix) {
  std::vector<std::string> levels;
  const std::string_view rest = std::string_view(posix).substr(top.size());
  for (std::size_t at = 0; at < rest.size();) {
    const std::size_t end = std::min(rest.find('/', at), rest.size());
    if (end > at) levels.emplace_back(rest.substr(at, end - at));
    at = end + 1;
  }
  return levels;
}

std::string more_than_declared(const std::string& name) {
  return "La entrada '" + name + "' del ZIP contiene más datos de los que declara";
}

// Writes one file entry as `name` in `folder`, through a temporary sibling;
// stops as soon as the entry gives more than the `declared` bytes.
Result<void> extract_file(zip_file_t* file, const platform::OpenFolder& folder,
                          const std::string& name, std::uint64_t declared,
                          const OperationControl& control, ProgressReporter& reporter,
                          std::vector<char>& buffer) {
  // The data goes to `out`, and only commit at the end puts it at `name`. An early return leaves
  // `name` as it was.
  auto out = platform::ReplacingFile::create_at(folder, name);
  if (!out) return fail(io_error_text(out.error()));
  std::uint64_t written = 0;
  for (;;) {
    if (auto checked = control_check(control); !checked) return checked;
    const zip_int64_t got = zip_fread(file, buffer.data(), buffer.size());
    if (got < 0) return fail(read_failure_text(file));
    if (got == 0) break;
    written += static_cast<std::uint64_t>(got);
    // The check comes before the write, so nothing past the declared size is written. With
    // declared 100 and chunks of 64, the second chunk makes 128 and fails unwritten. A declared 0
    // (size unknown) fails on any data.
    if (written > declared) return fail(more_than_declared(reporter.current_file));
    if (auto wrote = out->write({buffer.data(), static_cast<std::size_t>(got)}); !wrote)
      return fail(io_error_text(wrote.error()));
    reporter.bytes_done = saturating_add(reporter.bytes_done, static_cast<std::uint64_t>(got));
    reporter.report_if_due();
  }
  if (auto committed = out->commit(); !committed) return fail(io_error_text(committed.error()));
  return {};
}

// Refuses an archive whose declared sizes do not fit where it is extracted.
Result<void> check_room(const std::string& destination_posix, std::uint64_t needed) {
  const auto room = platform::available_bytes(destination_posix);
  // When the free space cannot be read, extraction is not blocked.
  if (!room || *room >= needed) return {};
  return fail("No hay espacio suficiente para extraer el ZIP: necesita " + std::to_string(needed) +
              " bytes y el destino tiene " + std::to_string(*room) + " bytes libres");
}

using ZipFile = std::unique_ptr<zip_file_t, decltype(&zip_fclose)>;

}  // namespace

// Counts how deep the name goes, one level per ordinary part, and rejects a ".." at depth 0. "."
// does not count. The name is returned unchanged, not normalized, and an empty name gives an empty
// string.
std::optional<std::string> safe_relative_path(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  if (winpath::prefix(name).kind != winpath::PrefixKind::kNone) return std::nullopt;
  if (!name.empty() && winpath::is_separator(name.front())) return std::nullopt;
  int depth = 0;
  for (const auto part : winpath::components(name)) {
    if (part == ".") continue;
    if (part == "..") {
      if (depth == 0) return std::nullopt;
      --depth;
    } else {
      ++depth;
    }
  }
  return std::string(name);
}

Result<void> compress_zip(const platform::PathMap& drives, const std::vector<std::string>& sources,
                          const std::string& archive, const OperationControl& control,
                          ProgressReporter& reporter, platform::IncomingKind kind) {
  // Totals are taken before the archive is created, so progress has its full size from the first
  // report.
  const Totals totals = compute_totals(drives, sources);
  reporter.bytes_total = totals.bytes;
  reporter.files_total = totals.files;
  reporter.emit(true);

  // The archive has no name until it is complete.
  auto output = ZipOutput::create(drives, archive, kind);
  if (!output) return fail("No se pudo crear ZIP: " + io_error_text(output.error()));
  zip_error_t open_error;
  zip_error_init(&open_error);
  zip_t* zip = output->open_archive(open_error);
  if (zip == nullptr) {
    std::string text = "No se pudo crear ZIP: " + std::string(zip_error_strerror(&open_error));
    zip_error_fini(&open_error);
    return fail(text);
  }
  zip_error_fini(&open_error);
  // `run` must outlive zip_close, because that is where libzip calls read_entry for every file.
  CompressRun run{control, reporter, std::nullopt};
  ArchiveWriter writer(zip, run, dos_time_now());
  Result<void> filled = fill_archive(drives, sources, writer, control, output->identity());
  // Entry data is only read inside zip_close, so a failure there lands in run.failure rather than
  // in `filled`.
  if (filled && zip_close(zip) == 0) {
    // The file is named only when libzip committed its writes. Otherwise success is reported
    // without claiming a name.
    if (output->committed())
      if (auto claimed = output->claim(archive); !claimed)
        return fail("No se pudo crear ZIP: " + io_error_text(claimed.error()));
    reporter.emit(true);
    return {};
  }
  // Prefers the walk's own error, then the first callback failure, then libzip's error.
  std::string text = filled ? run.failure.value_or(archive_error_text(zip)) : filled.error().text;
  // Frees the archive without writing it. The unnamed output is then dropped with `output`.
  zip_discard(zip);
  return fail(text);
}

Result<void> extract_zip(const platform::PathMap& drives, const std::string& archive,
                         const std::string& destination, const OperationControl& control,
                         ProgressReporter& reporter) {
  const auto archive_posix = drives.to_posix(archive);
  if (!archive_posix)
    return fail("No se pudo abrir ZIP: " + io_error_text(platform::not_found_error()));
  // Opening the archive first gives an OS error text before libzip's more general one.
  if (auto readable = platform::SourceFile::open(*archive_posix); !readable)
    return fail("No se pudo abrir ZIP: " + io_error_text(readable.error()));
  int open_error = 0;
  zip_t* zip = zip_open(archive_posix->c_str(), ZIP_RDONLY, &open_error);
  if (zip == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, open_error);
    std::string text = "ZIP inválido: " + std::string(zip_error_strerror(&error));
    zip_error_fini(&error);
    return fail(text);
  }
  const std::unique_ptr<zip_t, decltype(&zip_discard)> owned(zip, zip_discard);
  // A negative count from libzip is treated as no entries.
  const auto count =
      static_cast<zip_uint64_t>(std::max<zip_int64_t>(zip_get_num_entries(zip, 0), 0));
  std::uint64_t bytes = 0;
  for (zip_uint64_t index = 0; index < count; ++index) {
    zip_stat_t stat;
    if (zip_stat_index(zip, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
      bytes = saturating_add(bytes, stat.size);
  }
  // At least 1, so an empty archive still has a nonzero total.
  reporter.files_total = std::max<std::uint64_t>(count, 1);
  reporter.bytes_total = bytes;
  reporter.emit(true);

  const auto destination_posix = drives.to_posix(destination);
  if (!destination_posix) return fail(io_error_text(platform::not_found_error()));
  // Checked before any folder is made, so a refused archive leaves the destination untouched.
  if (auto room = check_room(*destination_posix, bytes); !room) return room;
  if (auto made = platform::create_folder_tree(*destination_posix); !made)
    return fail(io_error_text(made.error()));
  auto top = platform::OpenFolder::open(*destination_posix);
  if (!top) return fail(io_error_text(top.error()));
  std::vector<char> buffer(kBuffer);

  for (zip_uint64_t index = 0; index < count; ++index) {
    if (auto checked = control_check(control); !checked) return checked;
    ZipFile file(zip_fopen_index(zip, index, 0), zip_fclose);
    if (!file) return fail(archive_error_text(zip));
    const char* raw_name = zip_get_name(zip, index, ZIP_FL_ENC_GUESS);
    const std::string name = raw_name ? raw_name : "";
    const auto relative = safe_relative_path(name);
    // Unsafe or empty names are skipped, not fatal.
    if (!relative || relative->empty()) continue;
    reporter.current_file = name;
    const auto out_posix = drives.to_posix(winpath::join(destination, *relative));
    // A second guard after drive mapping: the mapped path itself must lie inside the destination.
    if (!out_posix || !is_inside(*destination_posix, *out_posix)) continue;
    std::vector<std::string> levels = levels_below(*destination_posix, *out_posix);
    // A trailing separator marks a folder entry. `name` is not empty here, because `relative` is
    // not empty.
    const bool is_folder = winpath::is_separator(name.back());
    std::string leaf;
    if (!is_folder) {
      // A file entry that resolves to the destination itself has no leaf and is skipped.
      if (levels.empty()) continue;
      leaf = std::move(levels.back());
      levels.pop_back();
    }
    // Every level is made through the open level above it, never through a
    // link: an entry under a link already in the destination is left out.
    auto folder = platform::create_folders_at(*top, levels);
    // A link already on the way skips only this entry. Any other error stops the extraction.
    if (!folder && folder.error() == std::errc::too_many_symbolic_link_levels) continue;
    if (!folder) return fail(io_error_text(folder.error()));
    if (!is_folder) {
      zip_stat_t stat;
      const std::uint64_t declared =
          zip_stat_index(zip, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
      if (auto written =
              extract_file(file.get(), *folder, leaf, declared, control, reporter, buffer);
          !written)
        return written;
    }
    // Counts folder entries as well as files. Skipped entries are not counted.
    ++reporter.files_done;
  }
  reporter.emit(true);
  return {};
}

}  // namespace olvane::operations

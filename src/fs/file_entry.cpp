/*
 * Turns file-system facts into FileEntry records and writes them as JSON. An entry is built in one
 * of two ways: from a path, by mapping it to POSIX and stat-ing it, or from one item of a
 * directory listing. Both builders derive the extension with lowercase_extension and then the
 * category with category_from_extension. The category lookup scans a constexpr table of extensions
 * grouped by length, located through a bucket array computed at compile time. The JSON writers
 * emit members in the record's field order, and the list writer reserves the writer's buffer from
 * an estimate before writing.
 */
#include "fs/file_entry.h"

#include <algorithm>
#include <array>

#include "platform/error_text.h"
#include "platform/file_stat.h"
#include "platform/utf8.h"
#include "platform/windows_path.h"

namespace olvane::fs {
namespace {

// One table row: an exact lower-case extension without its dot, and its category.
struct Kind {
  std::string_view extension;
  Category category;
};

// The extension table, grouped by length so that a lookup compares only the
// few candidates of the extension's own length.
constexpr std::size_t kLongestExtension = 10;

// Rows of one length must stay together, because make_buckets keeps a single range per length. A
// stray row is still found, but its length's range then spans all the rows in between. A row
// longer than kLongestExtension would index past the bucket array and fail constant evaluation.
constexpr Kind kKinds[] = {
    // 1
    {"c", Category::kCode},
    {"h", Category::kCode},
    // 2
    {"rs", Category::kCode},
    {"ts", Category::kCode},
    {"js", Category::kCode},
    {"py", Category::kCode},
    {"go", Category::kCode},
    {"cs", Category::kCode},
    {"kt", Category::kCode},
    {"rb", Category::kCode},
    {"sh", Category::kCode},
    {"md", Category::kDocument},
    {"7z", Category::kArchive},
    {"gz", Category::kArchive},
    {"xz", Category::kArchive},
    // 3
    {"png", Category::kImage},
    {"jpg", Category::kImage},
    {"gif", Category::kImage},
    {"bmp", Category::kImage},
    {"ico", Category::kImage},
    {"svg", Category::kImage},
    {"tif", Category::kImage},
    {"mp4", Category::kVideo},
    {"mkv", Category::kVideo},
    {"avi", Category::kVideo},
    {"mov", Category::kVideo},
    {"wmv", Category::kVideo},
    {"flv", Category::kVideo},
    {"m4v", Category::kVideo},
    {"mp3", Category::kAudio},
    {"wav", Category::kAudio},
    {"ogg", Category::kAudio},
    {"m4a", Category::kAudio},
    {"aac", Category::kAudio},
    {"wma", Category::kAudio},
    {"tsx", Category::kCode},
    {"jsx", Category::kCode},
    {"mjs", Category::kCode},
    {"cjs", Category::kCode},
    {"cpp", Category::kCode},
    {"hpp", Category::kCode},
    {"php", Category::kCode},
    {"css", Category::kCode},
    {"yml", Category::kCode},
    {"xml", Category::kCode},
    {"sql", Category::kCode},
    {"ps1", Category::kCode},
    {"bat", Category::kCode},
    {"cmd", Category::kCode},
    {"vue", Category::kCode},
    {"lua", Category::kCode},
    {"zig", Category::kCode},
    {"ini", Category::kCode},
    {"env", Category::kCode},
    {"cfg", Category::kCode},
    {"txt", Category::kDocument},
    {"doc", Category::kDocument},
    {"rtf", Category::kDocument},
    {"odt", Category::kDocument},
    {"xls", Category::kDocument},
    {"csv", Category::kDocument},
    {"ppt", Category::kDocument},
    {"log", Category::kDocument},
    {"pdf", Category::kPdf},
    {"zip", Category::kArchive},
    {"rar", Category::kArchive},
    {"tar", Category::kArchive},
    {"bz2", Category::kArchive},
    {"zst", Category::kArchive},
    {"iso", Category::kArchive},
    {"cab", Category::kArchive},
    {"exe", Category::kExecutable},
    {"msi", Category::kExecutable},
    {"dll", Category::kExecutable},
    {"sys", Category::kExecutable},
    {"lnk", Category::kExecutable},
    // 4
    {"jpeg", Category::kImage},
    {"webp", Category::kImage},
    {"avif", Category::kImage},
    {"tiff", Category::kImage},
    {"heic", Category::kImage},
    {"webm", Category::kVideo},
    {"flac", Category::kAudio},
    {"opus", Category::kAudio},
    {"java", Category::kCode},
    {"html", Category::kCode},
    {"scss", Category::kCode},
    {"json", Category::kCode},
    {"toml", Category::kCode},
    {"yaml", Category::kCode},
    {"dart", Category::kCode},
    {"conf", Category::kCode},
    {"docx", Category::kDocument},
    {"xlsx", Category::kDocument},
    {"pptx", Category::kDocument},
    {"appx", Category::kExecutable},
    {"msix", Category::kExecutable},
    // 5
    {"swift", Category::kCode},
    // 6
    {"svelte", Category::kCode},
    // 8
    {"markdown", Category::kDocument},
    // 10
    {"dockerfile", Category::kCode},
};

// For each length, the [begin, end) range of kKinds holding extensions of it.
struct Bucket {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Walks the table once: the first row of a length sets begin, and each row moves end past itself.
// Length 2 rows sit at indexes 2 to 14, giving {2, 15}. Lengths without rows (0, 7, 9) keep {0,
// 0}, an empty range.
constexpr std::array<Bucket, kLongestExtension + 1> make_buckets() {
  std::array<Bucket, kLongestExtension + 1> buckets{};
  for (std::size_t i = 0; i < std::size(kKinds); ++i) {
    Bucket& bucket = buckets[kKinds[i].extension.size()];
    if (bucket.begin == bucket.end) bucket.begin = i;
    bucket.end = i + 1;
  }
  return buckets;
}

constexpr auto kBuckets = make_buckets();

// Adding or removing a row means updating this count too, or the build stops.
static_assert(std::size(kKinds) == 101);

// Times before 1970 become 0 in the one-path rule.
std::int64_t not_before_epoch(std::int64_t ms) { return ms < 0 ? 0 : ms; }

}  // namespace

// The array is indexed by the enumerator's value, so it must follow the enum's declaration order;
// kOther is index 9.
std::string_view category_wire_text(Category category) {
  static constexpr std::string_view kTexts[] = {"folder",     "image",    "video", "audio",
                                                "code",       "document", "pdf",   "archive",
                                                "executable", "other"};
  return kTexts[static_cast<std::size_t>(category)];
}

Category category_from_extension(std::string_view extension, bool is_folder) {
  if (is_folder) return Category::kFolder;
  // Empty or over-long extensions return before indexing kBuckets, which only covers lengths 0 to
  // 10.
  if (extension.empty() || extension.size() > kLongestExtension) return Category::kOther;
  const Bucket bucket = kBuckets[extension.size()];
  // Only rows of the same length are compared. "jpg" scans the length-3 range and matches there;
  // "JPG" scans the same range and matches nothing.
  for (std::size_t i = bucket.begin; i < bucket.end; ++i) {
    if (kKinds[i].extension == extension) return kKinds[i].category;
  }
  return Category::kOther;
}

std::string lowercase_extension(std::string_view name, bool is_folder) {
  if (is_folder) return {};
  const auto last = winpath::file_name(name);
  // Only the last path component counts. ".." and a name with no file-name part have no extension.
  if (!last || *last == "..") return {};
  const std::size_t dot = last->rfind('.');
  // A dot at index 0 is a leading-dot name. A trailing dot leaves an empty suffix, so "notes."
  // also gives "". For "..env" the last dot is at 1, giving "env".
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string out(last->substr(dot + 1));
  // A suffix that is not valid UTF-8 yields no extension at all.
  if (!platform::is_valid_utf8(out)) return {};
  // Only ASCII A to Z are lowered. Every other byte, including those of multi-byte letters, is
  // left unchanged, so the UTF-8 stays valid.
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

Result<FileEntry> build_file_entry(const platform::PathMap& drives, std::string_view path,
                                   platform::FollowLinks follow) {
  const auto posix = drives.to_posix(path);
  // A path that no drive maps gets the same not-found text as a missing file.
  if (!posix)
    return fail(
        platform::io_error_text(std::make_error_code(std::errc::no_such_file_or_directory)));
  const auto info = platform::stat_path(*posix, follow);
  if (!info) return fail(platform::io_error_text(info.error()));
  FileEntry entry;
  const auto last = winpath::file_name(path);
  // The name is the last component converted for display. When file_name finds none, the name is
  // the whole path, made valid UTF-8.
  entry.name =
      last ? platform::display_name(platform::posix_name(*last)) : platform::sanitize_utf8(path);
  entry.path = std::string(path);
  // A link stat-ed without following has the kind kSymlink, so it is not a folder here. is_hidden
  // and is_system keep their false defaults.
  entry.is_symlink = info->kind == platform::FileKind::kSymlink;
  entry.is_dir = info->kind == platform::FileKind::kDirectory;
  entry.is_readonly = !info->is_owner_writable();
  // Folders report size 0, whatever the stat gives.
  entry.size = entry.is_dir ? 0 : info->size;
  entry.modified_ms = not_before_epoch(info->modified_ms);
  entry.created_ms = not_before_epoch(info->created_ms);
  // The extension is taken from the display name, so name must be set first; the category reads
  // the extension, so it comes last.
  entry.extension = lowercase_extension(entry.name, entry.is_dir);
  entry.category = category_from_extension(entry.extension, entry.is_dir);
  return entry;
}

FileEntry entry_from_listing(std::string_view folder_with_separator,
                             const platform::DirEntry& item) {
  FileEntry entry;
  entry.name = platform::display_name(item.name);
  // The path carries the name losslessly, so that it leads back to the entry.
  const std::string path_name = platform::windows_name(item.name);
  entry.path.reserve(folder_with_separator.size() + path_name.size());
  entry.path.append(folder_with_separator).append(path_name);
  entry.is_dir = item.is_dir;
  entry.is_symlink = item.is_symlink;
  // Hidden is decided from the name alone here, whereas build_file_entry leaves it false.
  entry.is_hidden = platform::is_hidden_name(item.name);
  // Without metadata, or for a link, read-only stays false.
  entry.is_readonly = item.has_metadata && !item.is_symlink && !item.stat.is_owner_writable();
  entry.size = item.is_dir ? 0 : item.stat.size;
  // Times are copied unclamped, so values before 1970 stay negative, unlike in build_file_entry.
  entry.modified_ms = item.stat.modified_ms;
  entry.created_ms = item.stat.created_ms;
  entry.extension = lowercase_extension(entry.name, entry.is_dir);
  entry.category = category_from_extension(entry.extension, entry.is_dir);
  return entry;
}

void write_category(json::Writer& writer, Category category) {
  writer.key("category").string(category_wire_text(category));
}

// Members come out in FileEntry's field order, and write_category adds category as the last
// member.
void write_file_entry(json::Writer& writer, const FileEntry& entry) {
  writer.begin_object()
      .key("name")
      .string(entry.name)
      .key("path")
      .string(entry.path)
      .key("is_dir")
      .boolean(entry.is_dir)
      .key("is_symlink")
      .boolean(entry.is_symlink)
      .key("is_hidden")
      .boolean(entry.is_hidden)
      .key("is_system")
      .boolean(entry.is_system)
      .key("is_readonly")
      .boolean(entry.is_readonly)
      .key("size")
      .u64(entry.size)
      .key("modified_ms")
      .i64(entry.modified_ms)
      .key("created_ms")
      .i64(entry.created_ms)
      .key("extension")
      .string(entry.extension);
  write_category(writer, entry.category);
  writer.end_object();
}

void write_file_entries(json::Writer& writer, const std::vector<FileEntry>& entries) {
  // The field names, flags, numbers and category of one entry take up to about
  // 230 bytes, and a path's separators are written escaped (the guess allows
  // one in ten characters). Guessing over, the reply never grows by copying,
  // and a caller's envelope around it fits in place.
  std::size_t expected = 16;
  // For the name "a.txt" (5 bytes), the path "C:\a.txt" (8) and the extension "txt" (3), one entry
  // adds 240 + 5 + 8 + 8/10 (0) + 3 = 256 to the base of 16.
  for (const FileEntry& entry : entries)
    expected += 240 + entry.name.size() + entry.path.size() + entry.path.size() / 10 +
                entry.extension.size();
  writer.reserve(expected);
  writer.begin_array();
  for (const FileEntry& entry : entries) write_file_entry(writer, entry);
  writer.end_array();
}

}  // namespace olvane::fs

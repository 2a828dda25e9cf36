/*
 * Finds a thumbnail for a file by first looking in the freedesktop shared cache and then running a
 * registered thumbnailer. The cache lookup hashes the file's URI and accepts only an entry whose
 * Thumb::MTime matches the file. Otherwise the MIME type guessed from the name selects an Exec
 * line, which is expanded into an argv vector. The program is then run inside a private temporary
 * folder on a link to the caller's open descriptor. png_text_value walks PNG chunks to read the
 * cache entry's text fields.
 */
#include <gio/gio.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

#include "platform/child_process.h"
#include "platform/desktop_thumbnails.h"
#include "platform/glib_owned.h"
#include "platform/readable_file.h"

namespace olvane::platform {
namespace {

// Shared-cache folders, nearest to 320 pixels first (512, 1024, 256, 128).
constexpr std::string_view kCacheFolders[] = {"x-large", "xx-large", "large", "normal"};
// PNG files larger than 32 MiB are not read.
constexpr std::uint64_t kMaxThumbnailBytes = 32u << 20;

// The shared MIME-info type of a file from its name, as the thumbnailers
// declare the types they take.
std::string mime_type_from_name(const std::string& posix_path) {
  gboolean uncertain = FALSE;
  // The type is guessed from the name alone, with no data, so the file's contents are never read
  // here. An unknown type yields an empty string.
  GText type(g_content_type_guess(posix_path.c_str(), nullptr, 0, &uncertain));
  if (!type || g_content_type_is_unknown(type.get())) return {};
  GText mime(g_content_type_get_mime_type(type.get()));
  return mime ? std::string(mime.get()) : std::string();
}

std::string environment_or(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  // Only an absolute value is taken, as for the other XDG variables.
  return value != nullptr && value[0] == '/' ? std::string(value) : fallback;
}

std::string user_home() {
  const char* home = std::getenv("HOME");
  // When HOME is unset, GLib's idea of the home folder is used instead.
  return home != nullptr ? std::string(home) : std::string(g_get_home_dir());
}

std::optional<std::string> read_png(const std::string& posix_path) {
  auto file = ReadableFile::open(posix_path);
  if (!file) return std::nullopt;
  auto size = file->size();
  // A file whose size cannot be read, an empty file, or one over the cap gives none.
  if (!size || *size > kMaxThumbnailBytes) return std::nullopt;
  std::string bytes;
  if (!file->read_to_end(bytes)) return std::nullopt;
  return bytes;
}

// Rounds toward negative infinity so that times before the epoch match Thumb::MTime's whole
// seconds. For example, 1999 gives 1, −1 gives −1, and −1001 gives −2.
std::int64_t floor_seconds(std::int64_t ms) { return ms >= 0 ? ms / 1000 : -((999 - ms) / 1000); }

std::optional<std::string> cached_thumbnail(const std::string& uri, std::int64_t modified_ms) {
  // Cache entries are named by the MD5 hex digest of the file's URI.
  GText md5(g_compute_checksum_for_string(G_CHECKSUM_MD5, uri.c_str(), -1));
  const std::string cache = environment_or("XDG_CACHE_HOME", user_home() + "/.cache");
  const std::string mtime = std::to_string(floor_seconds(modified_ms));
  for (std::string_view folder : kCacheFolders) {
    auto png = read_png(cache + "/thumbnails/" + std::string(folder) + "/" + md5.get() + ".png");
    // An entry counts only when its Thumb::MTime text equals the seconds exactly. An entry without
    // that text, or with a stale one, is skipped and the next folder is tried.
    if (png && png_text_value(*png, "Thumb::MTime") == mtime) return png;
  }
  return std::nullopt;
}

std::vector<std::string> thumbnailer_folders() {
  std::vector<std::string> folders = {
      environment_or("XDG_DATA_HOME", user_home() + "/.local/share") + "/thumbnailers"};
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  // An unset or empty XDG_DATA_DIRS falls back to the standard default list.
  const std::string list = dirs != nullptr && *dirs ? dirs : "/usr/local/share:/usr/share";
  std::size_t start = 0;
  // The `<=` lets the last entry after the final colon be read. For example, "/a::/b" gives /a,
  // skips the empty entry, then gives /b; relative entries are skipped too.
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find(':', start), list.size());
    if (end > start && list[start] == '/')
      folders.push_back(list.substr(start, end - start) + "/thumbnailers");
    start = end + 1;
  }
  return folders;
}

// The Exec line of the first thumbnailer that declares `mime` and whose
// TryExec program is present; the user's folder shadows the system's.
std::optional<std::string> exec_line_for(const std::string& mime) {
  std::set<std::string> seen;
  for (const std::string& folder : thumbnailer_folders()) {
    std::error_code error;
    std::vector<std::filesystem::path> entries;
    // The error_code overload makes a missing folder yield no entries instead of throwing.
    for (const auto& item : std::filesystem::directory_iterator(folder, error))
      if (item.path().extension() == ".thumbnailer") entries.push_back(item.path());
    // Sorting makes the choice among several thumbnailers in one folder follow their names, not
    // the order the directory lists them in.
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
      // A name is marked seen before it is loaded. A file in an earlier folder therefore hides a
      // file of the same name in later folders, even when it fails to load or does not declare
      // this type.
      if (!seen.insert(entry.filename().string()).second) continue;
      std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> keys(g_key_file_new(), g_key_file_free);
      if (!g_key_file_load_from_file(keys.get(), entry.c_str(), G_KEY_FILE_NONE, nullptr)) continue;
      constexpr const char* kGroup = "Thumbnailer Entry";
      gchar** types = g_key_file_get_string_list(keys.get(), kGroup, "MimeType", nullptr, nullptr);
      bool handles = false;
      for (gchar** type = types; type != nullptr && *type != nullptr; ++type)
        handles = handles || mime == *type;
      g_strfreev(types);
      if (!handles) continue;
      GText try_exec(g_key_file_get_string(keys.get(), kGroup, "TryExec", nullptr));
      // An entry whose TryExec program is not on PATH is skipped; an entry with no TryExec is
      // still considered.
      if (try_exec && !GText(g_find_program_in_path(try_exec.get()))) continue;
      GText exec(g_key_file_get_string(keys.get(), kGroup, "Exec", nullptr));
      if (exec) return std::string(exec.get());
    }
  }
  return std::nullopt;
}

// The Exec line split as a shell would, with %i %u %o %s %% filled in.
std::optional<std::vector<std::string>> thumbnailer_argv(const std::string& exec,
                                                         const std::string& input,
                                                         const std::string& uri,
                                                         const std::string& output, int size) {
  gint count = 0;
  gchar** words = nullptr;
  // Only shell quoting rules are applied and nothing is run; an Exec line that cannot be parsed
  // gives no thumbnailer.
  if (!g_shell_parse_argv(exec.c_str(), &count, &words, nullptr)) return std::nullopt;
  std::vector<std::string> argv;
  for (gint i = 0; i < count; ++i) {
    std::string word;
    for (const char* c = words[i]; *c != '\0'; ++c) {
      // A '%' at the very end of a word is kept as it is. After a '%', any letter not listed below
      // is copied without the '%', so "%%" gives "%" and "%x" gives "x".
      if (*c != '%' || c[1] == '\0') {
        word += *c;
        continue;
      }
      switch (*++c) {
        case 'i':
          word += input;
          break;
        case 'u':
          word += uri;
          break;
        case 'o':
          word += output;
          break;
        case 's':
          // For example, "-s %s" with size 320 becomes the words "-s" and "320".
          word += std::to_string(size);
          break;
        default:
          word += *c;
          break;
      }
    }
    argv.push_back(std::move(word));
  }
  g_strfreev(words);
  return argv;
}

// The thumbnailer for the type of `posix_path`, run on the open `fd`: it is
// given a link of the file's own name to the descriptor's /proc entry, so it
// sees the name's extension and reads the very file that was opened,
// wherever the name leads meanwhile.
std::optional<std::string> run_thumbnailer(const std::string& posix_path, int fd, int size,
                                           std::chrono::milliseconds limit) {
  const std::string mime = mime_type_from_name(posix_path);
  if (mime.empty()) return std::nullopt;
  const auto exec = exec_line_for(mime);
  if (!exec) return std::nullopt;
  // The folder holds both the output and the link to the source, and is removed whole at the end
  // whatever happens.
  GText folder(g_dir_make_tmp("olvane-thumb-XXXXXX", nullptr));
  if (!folder) return std::nullopt;
  const std::string output = std::string(folder.get()) + "/thumbnail.png";
  const std::string source = std::string(folder.get()) + "/source";
  // The link carries the file's own name, so the thumbnailer sees its extension.
  const std::string input = source + "/" + std::filesystem::path(posix_path).filename().string();
  // The path names this process's pid rather than /proc/self, because the thumbnailer resolves it
  // in its own process, where "self" would point at its own descriptor table.
  const std::string opened = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
  GText uri(g_filename_to_uri(input.c_str(), nullptr, nullptr));
  std::optional<std::string> png;
  // If the URI, the folder or the link fails, the thumbnailer is not run and `png` stays none.
  if (uri && ::mkdir(source.c_str(), 0700) == 0 && ::symlink(opened.c_str(), input.c_str()) == 0) {
    if (auto argv = thumbnailer_argv(*exec, input, uri.get(), output, size)) {
      auto status = run_to_end(*argv, limit);
      // A non-zero exit status, a timeout or a missing output file all give none.
      if (status && *status == 0) png = read_png(output);
    }
  }
  std::error_code ignored;
  // remove_all deletes the link itself, not the file it points to.
  std::filesystem::remove_all(folder.get(), ignored);
  return png;
}

}  // namespace

std::optional<std::string> desktop_thumbnail_png(const std::string& posix_path, int fd,
                                                 std::int64_t modified_ms, int size,
                                                 std::chrono::milliseconds limit) {
  GText uri(g_filename_to_uri(posix_path.c_str(), nullptr, nullptr));
  if (!uri) return std::nullopt;
  // The cache is keyed by the URI of the real path, not of the link the thumbnailer is given.
  if (auto png = cached_thumbnail(uri.get(), modified_ms)) return png;
  return run_thumbnailer(posix_path, fd, size, limit);
}

std::optional<std::string> png_text_value(const std::string& png, std::string_view keyword) {
  constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  if (!std::string_view(png).starts_with(kSignature)) return std::nullopt;
  std::size_t at = kSignature.size();
  // Each chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte CRC, so a chunk
  // needs 12 bytes plus its data.
  while (at + 12 <= png.size()) {
    const auto byte = [&](std::size_t i) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(png[i]));
    };
    const std::uint32_t length =
        byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    const std::string_view type(png.data() + at + 4, 4);
    // Comparing against the bytes that remain cannot overflow; a chunk claiming more data than the
    // file holds ends the search.
    if (length > png.size() - at - 12) return std::nullopt;
    const std::string_view data(png.data() + at + 8, length);
    if (type == "tEXt") {
      const auto nul = data.find('\0');
      // tEXt data is the keyword, a NUL byte and the text, and the keyword must match exactly.
      if (nul != std::string_view::npos && data.substr(0, nul) == keyword)
        return std::string(data.substr(nul + 1));
    }
    // Nothing after IEND belongs to the image, so the search stops there.
    if (type == "IEND") break;
    at += 12 + length;
  }
  return std::nullopt;
}

}  // namespace olvane::platform

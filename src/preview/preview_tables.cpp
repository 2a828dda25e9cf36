/*
 * Maps a path's extension to a preview kind and a highlighting language by scanning two constant
 * tables, and builds the stream address of a local file. preview_extension lowers the extension,
 * and its result is what the lookups expect, since both tables hold only lower-case keys.
 * percent_encode_all escapes every byte except ASCII letters and digits, so a whole path travels
 * as one query value that percent_decode turns back into the same bytes.
 */
#include "preview/preview_tables.h"

#include <utility>

#include "platform/text_case.h"
#include "platform/windows_path.h"

namespace olvane::preview {
namespace {

using KindRow = std::pair<std::string_view, PreviewKind>;
// Extensions whose kind is decided without reading the file. Each extension appears once, so the
// first match of the scan is the only one. Matching is exact, so a key must be lower-case to meet
// preview_extension's output.
constexpr KindRow kKinds[] = {
    {"png", PreviewKind::kImage},  {"jpg", PreviewKind::kImage},   {"gif", PreviewKind::kImage},
    {"bmp", PreviewKind::kImage},  {"ico", PreviewKind::kImage},   {"svg", PreviewKind::kImage},
    {"jpeg", PreviewKind::kImage}, {"webp", PreviewKind::kImage},  {"avif", PreviewKind::kImage},
    {"mp4", PreviewKind::kVideo},  {"mov", PreviewKind::kVideo},   {"m4v", PreviewKind::kVideo},
    {"mkv", PreviewKind::kVideo},  {"webm", PreviewKind::kVideo},  {"mp3", PreviewKind::kAudio},
    {"wav", PreviewKind::kAudio},  {"ogg", PreviewKind::kAudio},   {"m4a", PreviewKind::kAudio},
    {"aac", PreviewKind::kAudio},  {"flac", PreviewKind::kAudio},  {"opus", PreviewKind::kAudio},
    {"pdf", PreviewKind::kPdf},    {"zip", PreviewKind::kArchive},
};

using LanguageRow = std::pair<std::string_view, std::string_view>;
// Several extensions share one language name (htm, html and xml give "xml"; toml gives "ini"). The
// "gitignore" row matches a name such as "a.gitignore" but not ".gitignore", whose only dot leads
// and which so has no extension.
constexpr LanguageRow kLanguages[] = {
    {"c", "c"},
    {"h", "c"},
    {"cc", "cpp"},
    {"cpp", "cpp"},
    {"hpp", "cpp"},
    {"cs", "csharp"},
    {"java", "java"},
    {"kt", "kotlin"},
    {"swift", "swift"},
    {"go", "go"},
    {"rs", "rust"},
    {"py", "python"},
    {"rb", "ruby"},
    {"php", "php"},
    {"js", "javascript"},
    {"jsx", "javascript"},
    {"mjs", "javascript"},
    {"cjs", "javascript"},
    {"ts", "typescript"},
    {"tsx", "typescript"},
    {"json", "json"},
    {"htm", "xml"},
    {"html", "xml"},
    {"xml", "xml"},
    {"css", "css"},
    {"scss", "css"},
    {"ini", "ini"},
    {"toml", "ini"},
    {"yml", "yaml"},
    {"yaml", "yaml"},
    {"sql", "sql"},
    {"sh", "bash"},
    {"bash", "bash"},
    {"ps1", "powershell"},
    {"bat", "dos"},
    {"cmd", "dos"},
    {"md", "markdown"},
    {"markdown", "markdown"},
    {"txt", "plaintext"},
    {"log", "plaintext"},
    {"env", "plaintext"},
    {"csv", "plaintext"},
    {"gitignore", "plaintext"},
};

}  // namespace

std::string_view preview_kind_text(PreviewKind kind) {
  switch (kind) {
    case PreviewKind::kImage:
      return "image";
    case PreviewKind::kVideo:
      return "video";
    case PreviewKind::kAudio:
      return "audio";
    case PreviewKind::kPdf:
      return "pdf";
    case PreviewKind::kArchive:
      return "archive";
    case PreviewKind::kText:
      return "text";
    case PreviewKind::kMarkdown:
      return "markdown";
    case PreviewKind::kBinary:
      return "binary";
  }
  // Reached only for a value that matches no enumerator, such as one cast from an integer.
  return "binary";
}

std::string preview_extension(std::string_view path) {
  const auto extension = winpath::extension(path);
  // A path without an extension yields an empty string, which matches no row of either table, so
  // both lookups then give none.
  return extension ? platform::ascii_lower(*extension) : std::string();
}

std::optional<PreviewKind> kind_for_extension(std::string_view extension) {
  for (const auto& [name, kind] : kKinds)
    if (name == extension) return kind;
  return std::nullopt;
}

std::optional<std::string_view> language_for_extension(std::string_view extension) {
  for (const auto& [name, language] : kLanguages)
    if (name == extension) return language;
  return std::nullopt;
}

std::string percent_encode_all(std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Three output bytes per input byte is the worst case, when every byte is escaped, so the string
  // never reallocates.
  out.reserve(text.size() * 3);
  for (const char c : text) {
    // Without the cast to unsigned char, a byte of 0x80 or above would be negative and `byte >> 4`
    // would not index the table.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= 'a' && byte <= 'z');
    if (plain) {
      out += c;
    } else {
      out += '%';
      // High nibble first: byte 0x5C ('\\') gives '5' then 'C', so the output is "%5C".
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

std::string file_stream_url(std::string_view origin, std::string_view path) {
  // The encoded path holds no '?', '&' or '=', so query_param finds it as one whole piece after
  // "path=".
  return std::string(origin) + "/file?path=" + percent_encode_all(path);
}

}  // namespace olvane::preview

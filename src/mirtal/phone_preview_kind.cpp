/*
 * Decides, from the lower-case extension and the MIME type alone, how a phone file is previewed
 * and what Content-Type its in-memory copy gets. The kind tests run in a fixed order (text, image,
 * PDF, video, audio), so a file matching several takes the earliest. The served type accepts the
 * phone's type only as one token "type/subtype" inside the kind's family. Otherwise it tries the
 * extension's type under the same test, and then falls back to octet-stream.
 */
#include "mirtal/phone_preview_kind.h"

#include <algorithm>
#include <array>

#include "cloud/cloud_item_fields.h"
#include "platform/mime_types.h"

namespace olvane::mirtal {
namespace {

constexpr std::string_view kOctetStream = "application/octet-stream";

constexpr std::array<std::string_view, 11> kTextExtensions = {
    "md", "rs", "ts", "js", "py", "json", "html", "txt", "csv", "xml", "log"};
constexpr std::array<std::string_view, 7> kImageExtensions = {"jpeg", "webp", "png", "jpg",
                                                              "gif",  "bmp",  "svg"};
constexpr std::array<std::string_view, 4> kVideoExtensions = {"webm", "mp4", "mov", "m4v"};
constexpr std::array<std::string_view, 6> kAudioExtensions = {"flac", "mp3", "wav",
                                                              "ogg",  "m4a", "aac"};

// Exact, case-sensitive comparison, so callers must pass the extension already lowered.
template <std::size_t N>
bool listed(const std::array<std::string_view, N>& table, std::string_view extension) {
  return std::find(table.begin(), table.end(), extension) != table.end();
}

// RFC 9110's token characters.
bool is_token(std::string_view text) {
  constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
  return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           kSymbols.find(c) != std::string_view::npos;
  });
}

// Splits at the first slash; both sides must be non-empty token runs, so "image/svg+xml" passes
// while "image/png; q=1" (space, semicolon) and "a/b/c" (second slash) fail.
bool is_single_type(std::string_view mime) {
  const auto slash = mime.find('/');
  return slash != std::string_view::npos && is_token(mime.substr(0, slash)) &&
         is_token(mime.substr(slash + 1));
}

// Kinds other than the four named here (text, markdown, binary) never match, so served_mime_type
// gives them octet-stream.
bool is_in_family(preview::PreviewKind kind, std::string_view mime) {
  if (!is_single_type(mime)) return false;
  switch (kind) {
    case preview::PreviewKind::kImage:
      return mime.starts_with("image/");
    case preview::PreviewKind::kPdf:
      return mime == "application/pdf";
    case preview::PreviewKind::kVideo:
      return mime.starts_with("video/");
    case preview::PreviewKind::kAudio:
      return mime.starts_with("audio/");
    default:
      return false;
  }
}

}  // namespace

std::string phone_mime_type(const ManifestFile& file) {
  // The manifest's type is returned unchecked; only served_mime_type validates a type before it
  // reaches a header.
  if (!file.mime_type.empty()) return file.mime_type;
  return platform::mime_type_for_extension(cloud::file_extension_lower(file.name));
}

preview::PreviewKind phone_preview_kind(std::string_view extension, std::string_view mime) {
  using preview::PreviewKind;
  // Text is tested first, so ("ts", "video/mp2t") is text; markdown comes only from the "md"
  // extension, so "text/markdown" under another extension is plain text.
  if (listed(kTextExtensions, extension) || mime.starts_with("text/"))
    return extension == "md" ? PreviewKind::kMarkdown : PreviewKind::kText;
  if (listed(kImageExtensions, extension) || mime.starts_with("image/")) return PreviewKind::kImage;
  if (extension == "pdf" || mime == "application/pdf") return PreviewKind::kPdf;
  if (listed(kVideoExtensions, extension) || mime.starts_with("video/")) return PreviewKind::kVideo;
  if (listed(kAudioExtensions, extension) || mime.starts_with("audio/")) return PreviewKind::kAudio;
  return PreviewKind::kBinary;
}

std::string served_mime_type(preview::PreviewKind kind, std::string_view mime,
                             std::string_view extension) {
  // When neither the phone's type nor the extension's passes the family test, for example kPdf
  // with type "text/plain" and an extension the table does not map to a PDF, the result is
  // octet-stream.
  if (is_in_family(kind, mime)) return std::string(mime);
  std::string by_extension = platform::mime_type_for_extension(extension);
  if (is_in_family(kind, by_extension)) return by_extension;
  return std::string(kOctetStream);
}

}  // namespace olvane::mirtal

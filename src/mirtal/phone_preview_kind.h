// What a phone file is shown as, from its manifest name and MIME type alone:
// the kind of its preview and the Content-Type its in-memory copy is served
// with. Pure: any thread.
#pragma once

#include <string>
#include <string_view>

#include "mirtal/manifest.h"
#include "preview/preview_tables.h"

namespace olvane::mirtal {

// The file's MIME type: the manifest's when not empty, else the first type
// the system table gives for the name's extension, else
// "application/octet-stream".
[[nodiscard]] std::string phone_mime_type(const ManifestFile& file);

// The preview kind of a file with this lower-case extension and MIME type:
// text by extension (md, rs, ts, js, py, json, html, txt, csv, xml, log) or a
// "text/" type, "markdown" for md; else the first of image, pdf, video and
// audio that its extension or type names; else binary. Only kText,
// kMarkdown, kImage, kPdf, kVideo, kAudio and kBinary come out.
// ("ts", "video/mp2t") -> kText; ("", "image/heic") -> kImage.
[[nodiscard]] preview::PreviewKind phone_preview_kind(std::string_view extension,
                                                      std::string_view mime);

// The Content-Type of an in-memory preview of `kind` (image, pdf, video or
// audio): `mime` when it is one "type/subtype" of token characters within the
// kind's family ("image/...", "application/pdf", "video/...", "audio/..."),
// else the extension's type from the system table under the same test, else
// "application/octet-stream". Whatever the phone says, the page never gets a
// header line of its choosing nor a document type on an app origin.
// (kImage, "text/html", "svg") -> "image/svg+xml".
[[nodiscard]] std::string served_mime_type(preview::PreviewKind kind, std::string_view mime,
                                           std::string_view extension);

}  // namespace olvane::mirtal

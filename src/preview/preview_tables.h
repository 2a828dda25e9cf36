// The fixed tables of file previews: a file's extension, its preview kind, its
// highlighting language, and the stream address through which the web view
// reads a local file. Pure text work: never blocks, any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace olvane::preview {

enum class PreviewKind { kImage, kVideo, kAudio, kPdf, kArchive, kText, kMarkdown, kBinary };

// "image", "video", ... "binary".
[[nodiscard]] std::string_view preview_kind_text(PreviewKind kind);

// The text after the last '.' of the path's last component, ASCII letters
// lowered: "C:\notes\a.RS" -> "rs". Empty without a dot, for a name whose only
// dot leads (".gitignore"), for ".." and for a path without a last component.
[[nodiscard]] std::string preview_extension(std::string_view path);

// The kind that the extension alone decides (image, video, audio, pdf,
// archive); none for the others, which are read as text or binary.
[[nodiscard]] std::optional<PreviewKind> kind_for_extension(std::string_view extension);

// The highlighting language of a text extension ("rs" -> "rust"); none when
// the table does not list it.
[[nodiscard]] std::optional<std::string_view> language_for_extension(std::string_view extension);

// Every byte except ASCII letters and digits as '%' and two upper-case hex
// digits: "C:\a b.mp4" -> "C%3A%5Ca%20b%2Emp4".
[[nodiscard]] std::string percent_encode_all(std::string_view text);

// "<origin>/file?path=<percent_encode_all(path)>": where the web view reads
// the local file `path` through the olvane-file scheme served at `origin`.
[[nodiscard]] std::string file_stream_url(std::string_view origin, std::string_view path);

}  // namespace olvane::preview

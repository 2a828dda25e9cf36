// Thumbnails that the desktop already knows how to make: the Linux stand-in
// for the Windows shell's thumbnail providers (IShellItemImageFactory), after
// the freedesktop.org thumbnail managing standard.
//
// First a fresh entry of the shared cache (~/.cache/thumbnails, the large
// sizes first) is taken: one whose Thumb::MTime equals the file's
// modification time. Otherwise the first registered thumbnailer
// ($XDG_DATA_HOME and each $XDG_DATA_DIRS folder, "thumbnailers/*.thumbnailer")
// that declares the file's MIME type is run with an argv vector into a
// private temporary file, within a time limit. The thumbnailer is given a
// link of the file's name to the descriptor the caller holds open (its
// /proc/PID/fd entry), so it reads the very file the caller opened.
//
// Blocks on the file system and on the helper program: run it on the
// blocking pool. Any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace olvane::platform {

inline constexpr std::chrono::milliseconds kThumbnailerLimit{10000};

// The PNG bytes of a thumbnail of `posix_path` (a regular file modified at
// `modified_ms`, open as `fd`) at least `size` pixels on its longer side
// where the source allows; none when neither the cache nor any thumbnailer
// gives one. The name gives the type and the cache entry; a thumbnailer
// reads `fd`, which must stay open until this returns.
[[nodiscard]] std::optional<std::string> desktop_thumbnail_png(
    const std::string& posix_path, int fd, std::int64_t modified_ms, int size,
    std::chrono::milliseconds limit = kThumbnailerLimit);

// The value of the PNG text chunk `keyword` ("Thumb::MTime"), if any.
[[nodiscard]] std::optional<std::string> png_text_value(const std::string& png,
                                                        std::string_view keyword);

}  // namespace olvane::platform

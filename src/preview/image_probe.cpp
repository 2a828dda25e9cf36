/*
 * Reads an image file's width and height from its header, choosing the decoder by extension alone.
 * PNG, JPEG, GIF and WebP decode through a vips source on the open descriptor, so only the header
 * is read. BMP and ICO go through the ImageMagick loader, which takes memory, so such a file is
 * read whole, up to 64 MiB.
 */
#include "preview/image_probe.h"

#include "platform/readable_file.h"
#include "preview/image_fit.h"
#include "preview/vips_support.h"

namespace olvane::preview {
namespace {

// Image files larger than this are not read whole for the ImageMagick
// formats, whose loader takes a memory buffer.
constexpr std::uint64_t kMaxBufferedHeaderFile = 64u << 20;

// A png, jpg, jpeg, gif or webp extension picks its loader; any other leaves `failed` at -1 and
// gives null.
VipsImage* load_header_from_source(VipsSource* source, std::string_view extension) {
  VipsImage* out = nullptr;
  int failed = -1;
  if (extension == "png") failed = vips().pngload_source(source, &out, nullptr);
  if (extension == "jpg" || extension == "jpeg")
    failed = vips().jpegload_source(source, &out, nullptr);
  if (extension == "gif") failed = vips().gifload_source(source, &out, nullptr);
  if (extension == "webp") failed = vips().webpload_source(source, &out, nullptr);
  return failed == 0 ? out : nullptr;
}

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> probe_image_size(
    const std::string& posix_path, std::string_view extension) {
  const bool via_magick = extension == "bmp" || extension == "ico";
  const bool native = extension == "png" || extension == "jpg" || extension == "jpeg" ||
                      extension == "gif" || extension == "webp";
  if ((!via_magick && !native) || !start_vips()) return std::nullopt;
  auto file = platform::ReadableFile::open(posix_path);
  if (!file) return std::nullopt;
  VipsImagePtr image;
  if (native) {
    VipsSourcePtr source(vips().source_new_from_descriptor(file->descriptor()));
    if (!source) return std::nullopt;
    image.reset(load_header_from_source(source.get(), extension));
  } else {
    auto size = file->size();
    std::string bytes;
    // An unknown size, a file over 64 MiB or a failed read gives none before any decoding.
    if (!size || *size > kMaxBufferedHeaderFile || !file->read_to_end(bytes)) return std::nullopt;
    image.reset(load_image_buffer(bytes, magick_loader()));
  }
  // Clears any error left by loading; success is judged by `image` alone.
  vips().error_clear();
  if (!image) return std::nullopt;
  return std::make_pair(static_cast<std::uint32_t>(vips().image_get_width(image.get())),
                        static_cast<std::uint32_t>(vips().image_get_height(image.get())));
}

}  // namespace olvane::preview

// Thumbnail pictures: decoding an image file with libvips, fitting it into
// the 320 by 320 box by exact area averaging, and encoding the result (PNG
// for pictures with alpha, baseline JPEG at quality 75 otherwise). CPU work
// only, no file access: any thread, best on the blocking pool.
#pragma once

#include <vips/vips.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <utility>
#include <vector>

namespace olvane::preview {

inline constexpr std::uint32_t kThumbnailBox = 320;
// The decoders refuse pictures whose pixels would take more than this.
inline constexpr std::uint64_t kDecodeMemoryLimit = 536'870'912;

// Decoded pixels, rows top-down, samples interleaved: 1 grey, 2 grey+alpha,
// 3 RGB or 4 RGBA bands of 8 or 16 bits (16-bit samples in native order).
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bands = 3;
  bool sixteen_bit = false;
  std::vector<std::uint8_t> samples;

  [[nodiscard]] bool has_alpha() const { return bands == 2 || bands == 4; }
};

struct EncodedImage {
  std::string bytes;
  std::string mime;  // "image/jpeg" or "image/png"
};

// (round(w * r), round(h * r)) with r = min(320 / w, 320 / h), each at least 1.
[[nodiscard]] std::pair<std::uint32_t, std::uint32_t> fit_size(std::uint32_t width,
                                                               std::uint32_t height);

// The picture resampled to `width` by `height`: every output pixel is the
// mean of the source area it covers, partly covered source pixels weighted by
// the part covered. Works for enlarging too.
[[nodiscard]] Picture area_resample(const Picture& picture, std::uint32_t width,
                                    std::uint32_t height);

// `area_resample` to `fit_size`.
[[nodiscard]] Picture fit_within_320(const Picture& picture);

// Decodes an image file's bytes. The format is recognised from the first
// bytes, else taken from `extension` (png, jpg, jpeg, gif, webp, bmp, ico);
// a JPEG is turned upright by its EXIF orientation. None when the format is
// unknown, the data is damaged or the pixels exceed kDecodeMemoryLimit.
[[nodiscard]] std::optional<Picture> decode_picture(const std::string& bytes,
                                                    std::string_view extension);

// Why `decode_fitted` gave no picture. kTooLarge is known from the header
// alone, before any pixel is decoded.
enum class DecodeFailure { kUnreadable, kTooLarge };

// `decode_picture` and `fit_within_320` in one go, the full-size pixels read
// strip by strip and never held whole: same result, a fraction of the memory.
[[nodiscard]] tl::expected<Picture, DecodeFailure> decode_fitted(const std::string& bytes,
                                                                 std::string_view extension);

// Fits the picture into the box and encodes it: PNG in its own colour type
// with fast compression and adaptive filtering when it has alpha, else 8-bit
// RGB baseline JPEG at quality 75. None when the encoder fails.
[[nodiscard]] std::optional<EncodedImage> encode_thumbnail(const Picture& picture);

// Encodes a picture that already fits the box, as encode_thumbnail does.
[[nodiscard]] std::optional<EncodedImage> encode_fitted(const Picture& fitted);

// The picture as 8-bit RGB: alpha dropped, grey spread over the three
// channels, 16-bit samples rounded to 8 bits.
[[nodiscard]] Picture to_rgb8(const Picture& picture);

// 8-bit RGB as baseline JPEG at quality 75.
[[nodiscard]] std::optional<std::string> encode_jpeg(const Picture& rgb8);

// libvips plumbing shared with the header probe: the loader that takes
// ImageMagick's formats from memory, and a load from memory with a named
// loader (a new reference, or null). Sequential access streams the pixels
// once, top to bottom.
[[nodiscard]] const char* magick_loader();
[[nodiscard]] VipsImage* load_image_buffer(const std::string& bytes, const char* loader,
                                           VipsAccess access = VIPS_ACCESS_RANDOM);

}  // namespace olvane::preview

/*
 * Turns the desktop's PNG thumbnail of a file into a JPEG that fits the thumbnail box. The PNG is
 * decoded, brought to 8-bit RGBA, flattened to RGB over a dark background, shrunk only when it is
 * larger than the box, and encoded. Any step that fails yields none.
 */
#include "preview/shell_thumbnail.h"

#include <algorithm>

#include "platform/desktop_thumbnails.h"

namespace olvane::preview {
namespace {

constexpr unsigned kBackground[3] = {20, 20, 22};

// The picture as 8-bit RGBA, whatever its bands and depth.
Picture to_rgba8(const Picture& picture) {
  Picture out;
  out.width = picture.width;
  out.height = picture.height;
  out.bands = 4;
  // The product is taken in size_t, so a large width times height cannot overflow int.
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
  out.samples.resize(pixels * 4);
  const auto sample = [&](std::size_t index) -> std::uint8_t {
    if (!picture.sixteen_bit) return picture.samples[index];
    // A 16-bit sample is read low byte first. (wide + 128) / 257 maps 0..65535 to 0..255 with
    // rounding: 65535 gives 255, and 32896 gives 128.
    const std::uint16_t wide = static_cast<std::uint16_t>(picture.samples[index * 2] |
                                                          picture.samples[index * 2 + 1] << 8);
    return static_cast<std::uint8_t>((wide + 128) / 257);
  };
  const std::size_t bands = picture.bands;
  for (std::size_t p = 0; p < pixels; ++p) {
    const std::size_t base = p * bands;
    for (std::size_t c = 0; c < 3; ++c)
      out.samples[p * 4 + c] = sample(base + (bands <= 2 ? 0 : c));
    // Alpha comes from the last band when the picture has one; otherwise every pixel is fully
    // opaque.
    out.samples[p * 4 + 3] = picture.has_alpha() ? sample(base + bands - 1) : 255;
  }
  return out;
}

}  // namespace

Picture flatten_shell_picture(const Picture& rgba8) {
  Picture rgb;
  rgb.width = rgba8.width;
  rgb.height = rgba8.height;
  const std::size_t pixels = static_cast<std::size_t>(rgba8.width) * rgba8.height;
  rgb.samples.resize(pixels * 3);
  // The first pass only decides whether any blending is needed. A picture with no pixels leaves
  // both flags true and gives an empty result.
  bool all_clear = true;
  bool all_opaque = true;
  for (std::size_t p = 0; p < pixels; ++p) {
    all_clear = all_clear && rgba8.samples[p * 4 + 3] == 0;
    all_opaque = all_opaque && rgba8.samples[p * 4 + 3] == 255;
  }
  // When every alpha is 0, or every alpha is 255, colours are copied as they are, so a fully clear
  // picture keeps its stored colours. Blending value 200 at alpha 128 over 20 gives (25600 + 127 *
  // 20) / 255 = 110.
  const bool blend = !all_clear && !all_opaque;
  for (std::size_t p = 0; p < pixels; ++p) {
    const unsigned alpha = rgba8.samples[p * 4 + 3];
    for (std::size_t c = 0; c < 3; ++c) {
      const unsigned value = rgba8.samples[p * 4 + c];
      rgb.samples[p * 3 + c] = static_cast<std::uint8_t>(
          blend ? std::min(255u, (value * alpha + (255 - alpha) * kBackground[c]) / 255) : value);
    }
  }
  return rgb;
}

std::optional<EncodedImage> shell_thumbnail(const std::string& posix_path, int fd,
                                            std::int64_t modified_ms) {
  const auto png = platform::desktop_thumbnail_png(posix_path, fd, modified_ms, kThumbnailBox);
  if (!png) return std::nullopt;
  auto decoded = decode_picture(*png, "png");
  if (!decoded) return std::nullopt;
  Picture picture = flatten_shell_picture(to_rgba8(*decoded));
  // A smaller picture keeps its size; only a larger one goes through fit_within_320.
  if (picture.width > kThumbnailBox || picture.height > kThumbnailBox)
    picture = fit_within_320(picture);
  auto jpeg = encode_jpeg(picture);
  if (!jpeg) return std::nullopt;
  return EncodedImage{std::move(*jpeg), "image/jpeg"};
}

}  // namespace olvane::preview

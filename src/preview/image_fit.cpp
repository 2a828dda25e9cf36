/*
 * Decodes image bytes with libvips into Picture buffers, fits them into the thumbnail box by exact
 * area averaging, and encodes the result as JPEG or PNG. open_decoded is the shared front: it
 * picks a loader from the content or else from the extension, loads for sequential reading,
 * refuses pictures too large from the header alone, turns JPEGs upright and normalises the bands
 * and depth. decode_picture then writes all pixels into one Picture, while decode_fitted feeds
 * strips through stream_resample, which uses the same spans and order of additions as resample.
 * Encoding wraps a Picture back into a vips image over its own samples.
 */
#include "preview/image_fit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "preview/vips_support.h"

namespace olvane::preview {
namespace {

// Deleter for buffers that vips allocates with GLib, so take_buffer's unique_ptr releases them
// with g_free.
struct GFree {
  void operator()(void* p) const { g_free(p); }
};

// The source span and weights of one output sample along one axis.
struct Span {
  // Source index of weights[0]; weights[k] applies to source index first + k.
  std::uint32_t first = 0;
  std::vector<double> weights;
};

// Output o covers the source interval [o * scale, (o + 1) * scale), and each source pixel it
// overlaps gets the overlapped length divided by the interval length, so the weights sum to 1.
// Example, in 5 and out 2, scale 2.5: output 0 covers [0, 2.5), first 0, weights 0.4, 0.4, 0.2;
// output 1 covers [2.5, 5), first 2, weights 0.2, 0.4, 0.4. Enlarging, in 2 and out 4: output 1
// covers [0.5, 1), first 0, a single weight 1.
std::vector<Span> area_spans(std::uint32_t in, std::uint32_t out) {
  std::vector<Span> spans(out);
  const double scale = static_cast<double>(in) / out;
  for (std::uint32_t o = 0; o < out; ++o) {
    const double begin = o * scale;
    // Clamped to `in` so rounding in (o + 1) * scale on the last output cannot reach past the last
    // source pixel.
    const double end = std::min<double>(in, (o + 1) * scale);
    Span& span = spans[o];
    span.first = static_cast<std::uint32_t>(begin);
    // `i < end` leaves out a pixel that the interval only touches at its edge: an end of 2.5 takes
    // pixel 2, an end of 2 does not.
    for (std::uint32_t i = span.first; i < in && i < end; ++i) {
      const double covered = std::min<double>(i + 1, end) - std::max<double>(i, begin);
      span.weights.push_back(covered / (end - begin));
    }
  }
  return spans;
}

// The column pass of one source row: each output column's area average.
template <class T>
void narrow_row(const T* row, const std::vector<Span>& columns, std::size_t bands, float* dest) {
  // Column c of band b sits at c * bands + b; the averages stay unrounded floats so that only the
  // row pass rounds.
  for (std::size_t x = 0; x < columns.size(); ++x) {
    const Span& span = columns[x];
    for (std::size_t b = 0; b < bands; ++b) {
      double sum = 0;
      for (std::size_t k = 0; k < span.weights.size(); ++k)
        sum += span.weights[k] * row[(span.first + k) * bands + b];
      dest[x * bands + b] = static_cast<float>(sum);
    }
  }
}

// Separable area resampling: every source row gets its column pass into `narrow` (out.width by
// in.height floats per band), then each output row is the weighted sum of the narrowed rows it
// covers.
template <class T>
void resample(const Picture& in, Picture& out) {
  // Picture keeps 16-bit samples as native-order bytes, so viewing them as T reads them as they
  // were written.
  const auto* source = reinterpret_cast<const T*>(in.samples.data());
  auto* target = reinterpret_cast<T*>(out.samples.data());
  const std::size_t bands = in.bands;
  const auto columns = area_spans(in.width, out.width);
  const auto rows = area_spans(in.height, out.height);
  // Columns first, into floats, then rows.
  std::vector<float> narrow(static_cast<std::size_t>(out.width) * in.height * bands);
  for (std::uint32_t y = 0; y < in.height; ++y) {
    const T* row = source + static_cast<std::size_t>(y) * in.width * bands;
    narrow_row(row, columns, bands,
               narrow.data() + static_cast<std::size_t>(y) * out.width * bands);
  }
  // 255 for 8 bits, 65535 for 16; rounding and clamping keep a sum a little past the top from
  // wrapping when it is cast to T.
  constexpr double kMax = (1 << (8 * sizeof(T))) - 1;
  const std::size_t stride = static_cast<std::size_t>(out.width) * bands;
  for (std::uint32_t y = 0; y < out.height; ++y) {
    const Span& span = rows[y];
    T* dest = target + y * stride;
    for (std::size_t i = 0; i < stride; ++i) {
      double sum = 0;
      for (std::size_t k = 0; k < span.weights.size(); ++k)
        sum += span.weights[k] * narrow[(span.first + k) * stride + i];
      dest[i] = static_cast<T>(std::clamp(std::round(sum), 0.0, kMax));
    }
  }
}

// The first sample of source row `y` in a prepared region that spans the
// image's width.
const VipsPel* region_row(VipsRegion* region, std::uint32_t y) {
  // region->data starts at the prepared rectangle's top row, valid.top, and bpl is its bytes per
  // line: with a strip from row 32, row 35 is 3 lines in.
  return region->data + (static_cast<std::size_t>(y) - region->valid.top) * region->bpl;
}

// The bytes of the decoded pixels of `image`.
std::uint64_t decoded_size(VipsImage* image) {
  // Product of bytes per sample, bands, width and height in 64 bits, so a large picture does not
  // overflow before it is compared: 2 bytes by 4 bands by 20000 by 10000 is 1.6e9, over
  // kDecodeMemoryLimit.
  return static_cast<std::uint64_t>(vips().format_sizeof(vips().image_get_format(image))) *
         vips().image_get_bands(image) * vips().image_get_width(image) *
         vips().image_get_height(image);
}

// The same resampling as `resample`, fed one strip of source rows at a time
// from a sequential image, so the full-size pixels are never held: each row
// gets its column pass, then adds its share to the output rows it covers, in
// the same order of additions as the whole-picture form.
template <class T>
bool stream_resample(VipsImage* image, Picture& out) {
  // Source rows asked of the region per request; only the region's own memory depends on it.
  constexpr std::uint32_t kStrip = 16;
  const auto in_width = static_cast<std::uint32_t>(vips().image_get_width(image));
  const auto in_height = static_cast<std::uint32_t>(vips().image_get_height(image));
  const std::size_t bands = out.bands;
  const auto columns = area_spans(in_width, out.width);
  const auto rows = area_spans(in_height, out.height);
  const std::size_t stride = static_cast<std::size_t>(out.width) * bands;
  // `narrow` holds one source row after its column pass; `sums` accumulates every output row in
  // double until all source rows have been seen.
  std::vector<float> narrow(stride);
  std::vector<double> sums(stride * out.height, 0.0);
  VipsRegionPtr region(vips().region_new(image));
  if (!region) return false;
  // Output rows below open_row are finished and skipped by the inner loop.
  std::uint32_t open_row = 0;  // rows before it have all their source rows
  for (std::uint32_t top = 0; top < in_height; top += kStrip) {
    VipsRect strip{0, static_cast<int>(top), static_cast<int>(in_width),
                   static_cast<int>(std::min(kStrip, in_height - top))};
    if (vips().region_prepare(region.get(), &strip) != 0) return false;
    for (std::uint32_t y = top; y < top + static_cast<std::uint32_t>(strip.height); ++y) {
      const auto* row = reinterpret_cast<const T*>(region_row(region.get(), y));
      narrow_row(row, columns, bands, narrow.data());
      // Spans' `first` does not decrease as o grows, so the loop stops at the first output row
      // that starts after source row y.
      for (std::uint32_t o = open_row; o < out.height && rows[o].first <= y; ++o) {
        const Span& span = rows[o];
        // Row y lies past this output row's span, so the row is finished; only the lowest
        // unfinished row moves open_row. Example, in 5 and out 2: at y 3, row 0 (first 0, three
        // weights) is finished and open_row becomes 1, and row 1 (first 2) adds weights[1].
        if (y - span.first >= span.weights.size()) {
          if (o == open_row) ++open_row;
          continue;
        }
        const double weight = span.weights[y - span.first];
        double* sum = sums.data() + o * stride;
        for (std::size_t i = 0; i < stride; ++i) sum[i] += weight * narrow[i];
      }
    }
  }
  // Rounded and clamped as in resample, so both forms give the same samples.
  constexpr double kMax = (1 << (8 * sizeof(T))) - 1;
  auto* target = reinterpret_cast<T*>(out.samples.data());
  for (std::size_t i = 0; i < sums.size(); ++i)
    target[i] = static_cast<T>(std::clamp(std::round(sums[i]), 0.0, kMax));
  return true;
}

// Fallback when sniffing the content finds no loader; bmp and ico go to the ImageMagick loader,
// any other extension to none.
const char* loader_for_extension(std::string_view extension) {
  if (extension == "png") return "pngload_buffer";
  if (extension == "jpg" || extension == "jpeg") return "jpegload_buffer";
  if (extension == "gif") return "gifload_buffer";
  if (extension == "webp") return "webpload_buffer";
  if (extension == "bmp" || extension == "ico") return magick_loader();
  return nullptr;
}

// One step of a vips pipeline: replaces `image` by the result, false on error.
template <class Step>
bool apply(VipsImagePtr& image, Step step) {
  // The step follows the vips convention: 0 and a new image in `out` on success. On failure
  // `image` keeps its old reference; on success reset drops it.
  VipsImage* out = nullptr;
  if (step(image.get(), &out) != 0) return false;
  image.reset(out);
  return true;
}

// Turns a decoded image into what Picture holds: sRGB or grey, at most four
// bands, 8 or 16 bits.
bool normalise(VipsImagePtr& image) {
  const auto interpretation = vips().image_get_interpretation(image.get());
  // Only CMYK and LAB are converted to sRGB; every other interpretation is kept as decoded.
  if (interpretation == VIPS_INTERPRETATION_CMYK || interpretation == VIPS_INTERPRETATION_LAB) {
    if (!apply(image, [](VipsImage* in, VipsImage** out) {
          return vips().colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
        }))
      return false;
  }
  // Above four bands, only the first four are kept.
  if (vips().image_get_bands(image.get()) > 4 && !apply(image, [](VipsImage* in, VipsImage** out) {
        return vips().extract_band(in, out, 0, "n", 4, nullptr);
      }))
    return false;
  const auto format = vips().image_get_format(image.get());
  // Formats other than 8 and 16 bits unsigned are cast to 8 bits.
  return format == VIPS_FORMAT_UCHAR || format == VIPS_FORMAT_USHORT ||
         apply(image, [](VipsImage* in, VipsImage** out) {
           return vips().cast(in, out, VIPS_FORMAT_UCHAR, nullptr);
         });
}

// An empty picture of `width` by `height` in the normalised image's layout.
Picture picture_like(VipsImage* image, std::uint32_t width, std::uint32_t height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.bands = vips().image_get_bands(image);
  picture.sixteen_bit = vips().image_get_format(image) == VIPS_FORMAT_USHORT;
  // width * height * bands * (2 at 16 bits): 320 by 240 by 4 bands at 16 bits is 614400 bytes.
  picture.samples.resize(static_cast<std::size_t>(width) * height * picture.bands *
                         (picture.sixteen_bit ? 2 : 1));
  return picture;
}

// Loads, turns upright and normalises an image file's bytes, ready to be
// read once from top to bottom. Only the header is read here: the pixels are
// decoded as they are read.
tl::expected<VipsImagePtr, DecodeFailure> open_decoded(const std::string& bytes,
                                                       std::string_view extension) {
  const auto unreadable = tl::unexpected(DecodeFailure::kUnreadable);
  if (!start_vips()) return unreadable;
  // Sniffs the format from the content; the error it may leave behind is cleared at once.
  const char* loader = vips().foreign_find_load_buffer(bytes.data(), bytes.size());
  vips().error_clear();
  if (loader == nullptr) loader = loader_for_extension(extension);
  if (loader == nullptr) return unreadable;
  // Sequential access decodes the pixels once, top to bottom, as they are read.
  VipsImagePtr image(load_image_buffer(bytes, loader, VIPS_ACCESS_SEQUENTIAL));
  if (!image) return unreadable;
  // Judged from the header alone, before any pixel is decoded.
  if (decoded_size(image.get()) > kDecodeMemoryLimit)
    return tl::unexpected(DecodeFailure::kTooLarge);
  // A photo taken sideways carries its turn in EXIF: show it upright.
  const char* used_loader = nullptr;
  // VIPS_META_LOADER names the loader that was used; only JPEGs are turned, and only when the
  // orientation is above 1.
  const bool is_jpeg = vips().image_get_string(image.get(), VIPS_META_LOADER, &used_loader) == 0 &&
                       std::string_view(used_loader).starts_with("jpegload");
  if (is_jpeg && vips().image_get_orientation(image.get()) > 1) {
    // Reloaded with random access, since turning the picture reads the pixels out of top-to-bottom
    // order. The size check still holds, as turning keeps width times height.
    image.reset(load_image_buffer(bytes, loader, VIPS_ACCESS_RANDOM));
    if (!image || !apply(image, [](VipsImage* in, VipsImage** out) {
          return vips().autorot(in, out, nullptr);
        }))
      image.reset();
  }
  if (image && !normalise(image)) image.reset();
  // Clears whatever the failed steps left in the vips error state.
  vips().error_clear();
  if (!image) return unreadable;
  return image;
}

// image_new_from_memory refers to the picture's samples, so the picture has to outlive the
// returned image.
VipsImagePtr wrap(const Picture& picture) {
  VipsImagePtr image(vips().image_new_from_memory(
      picture.samples.data(), picture.samples.size(), static_cast<int>(picture.width),
      static_cast<int>(picture.height), picture.bands,
      picture.sixteen_bit ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR));
  if (!image) return image;
  // One or two bands are tagged as grey, three or four as colour, so the encoders read the layout
  // Picture holds.
  const bool grey = picture.bands <= 2;
  const auto interpretation = picture.sixteen_bit
                                  ? (grey ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_RGB16)
                                  : (grey ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB);
  if (!apply(image, [&](VipsImage* in, VipsImage** out) {
        return vips().copy(in, out, "interpretation", interpretation, nullptr);
      }))
    image.reset();
  return image;
}

std::optional<std::string> take_buffer(int failed, void* buffer, std::size_t size) {
  // Takes ownership before checking `failed`, so the buffer is released on every return.
  std::unique_ptr<void, GFree> owned(buffer);
  vips().error_clear();
  if (failed != 0 || !owned) return std::nullopt;
  return std::string(static_cast<const char*>(owned.get()), size);
}

}  // namespace

const char* magick_loader() { return "magickload_buffer"; }

// Loads `bytes` with the loader named `loader` and returns a new reference the caller owns, or
// null with the vips error cleared. The blob is a copy of `bytes`, and this function drops its own
// reference after the call.
VipsImage* load_image_buffer(const std::string& bytes, const char* loader, VipsAccess access) {
  if (!start_vips()) return nullptr;
  VipsBlob* blob = vips().blob_copy(bytes.data(), bytes.size());
  VipsImage* out = nullptr;
  const int failed = vips().call(loader, blob, &out, "access", access, nullptr);
  vips().area_unref(VIPS_AREA(blob));
  if (failed != 0) {
    vips().error_clear();
    return nullptr;
  }
  return out;
}

// Example: 1000 by 500 gives r = 0.32 and 320 by 160; 100 by 50 is enlarged, r = 3.2, to 320 by
// 160; 1 by 5000 gives r = 0.064, and round(0.064) = 0 is raised to width 1 beside height 320.
std::pair<std::uint32_t, std::uint32_t> fit_size(std::uint32_t width, std::uint32_t height) {
  const double ratio = std::min(static_cast<double>(kThumbnailBox) / width,
                                static_cast<double>(kThumbnailBox) / height);
  const auto scaled = [&](std::uint32_t side) {
    return static_cast<std::uint32_t>(std::max<long long>(1, std::llround(side * ratio)));
  };
  return {scaled(width), scaled(height)};
}

Picture area_resample(const Picture& picture, std::uint32_t width, std::uint32_t height) {
  Picture out;
  out.width = width;
  out.height = height;
  out.bands = picture.bands;
  out.sixteen_bit = picture.sixteen_bit;
  out.samples.resize(static_cast<std::size_t>(width) * height * picture.bands *
                     (picture.sixteen_bit ? 2 : 1));
  if (picture.sixteen_bit)
    resample<std::uint16_t>(picture, out);
  else
    resample<std::uint8_t>(picture, out);
  return out;
}

Picture fit_within_320(const Picture& picture) {
  const auto [width, height] = fit_size(picture.width, picture.height);
  return area_resample(picture, width, height);
}

std::optional<Picture> decode_picture(const std::string& bytes, std::string_view extension) {
  auto opened = open_decoded(bytes, extension);
  if (!opened) return std::nullopt;
  const VipsImagePtr image = std::move(*opened);
  Picture picture =
      picture_like(image.get(), static_cast<std::uint32_t>(vips().image_get_width(image.get())),
                   static_cast<std::uint32_t>(vips().image_get_height(image.get())));
  // The pixels are written straight into the picture's own buffer.
  VipsImagePtr target(vips().image_new_from_memory(
      picture.samples.data(), picture.samples.size(), static_cast<int>(picture.width),
      static_cast<int>(picture.height), picture.bands, vips().image_get_format(image.get())));
  // Writing pulls the whole pipeline into `target`, decoding every pixel into the picture's
  // samples.
  const bool written = target && vips().image_write(image.get(), target.get()) == 0;
  vips().error_clear();
  if (!written) return std::nullopt;
  return picture;
}

tl::expected<Picture, DecodeFailure> decode_fitted(const std::string& bytes,
                                                   std::string_view extension) {
  auto opened = open_decoded(bytes, extension);
  if (!opened) return tl::unexpected(opened.error());
  const VipsImagePtr image = std::move(*opened);
  const auto [width, height] =
      fit_size(static_cast<std::uint32_t>(vips().image_get_width(image.get())),
               static_cast<std::uint32_t>(vips().image_get_height(image.get())));
  Picture fitted = picture_like(image.get(), width, height);
  // The fitted picture takes the normalised image's bands and depth, which picks the sample type.
  const bool resampled = fitted.sixteen_bit ? stream_resample<std::uint16_t>(image.get(), fitted)
                                            : stream_resample<std::uint8_t>(image.get(), fitted);
  vips().error_clear();
  if (!resampled) return tl::unexpected(DecodeFailure::kUnreadable);
  return fitted;
}

std::optional<EncodedImage> encode_thumbnail(const Picture& picture) {
  return encode_fitted(fit_within_320(picture));
}

std::optional<EncodedImage> encode_fitted(const Picture& fitted) {
  // Without alpha the picture goes down to 8-bit RGB for JPEG; with alpha, PNG keeps its bands and
  // depth.
  if (!fitted.has_alpha()) {
    auto jpeg = encode_jpeg(to_rgb8(fitted));
    if (!jpeg) return std::nullopt;
    return EncodedImage{std::move(*jpeg), "image/jpeg"};
  }
  if (!start_vips()) return std::nullopt;
  VipsImagePtr image = wrap(fitted);
  if (!image) return std::nullopt;
  void* buffer = nullptr;
  std::size_t size = 0;
  // Compression 1 is fast, filter ALL picks the filter per row, and strip drops metadata.
  const int failed = vips().pngsave_buffer(image.get(), &buffer, &size, "compression", 1, "filter",
                                           VIPS_FOREIGN_PNG_FILTER_ALL, "interlace", FALSE, "strip",
                                           TRUE, nullptr);
  auto png = take_buffer(failed, buffer, size);
  if (!png) return std::nullopt;
  return EncodedImage{std::move(*png), "image/png"};
}

std::optional<std::string> encode_jpeg(const Picture& rgb8) {
  if (!start_vips()) return std::nullopt;
  VipsImagePtr image = wrap(rgb8);
  if (!image) return std::nullopt;
  void* buffer = nullptr;
  std::size_t size = 0;
  const int failed =
      vips().jpegsave_buffer(image.get(), &buffer, &size, "Q", 75, "interlace", FALSE,
                             "optimize_coding", FALSE, "strip", TRUE, nullptr);
  return take_buffer(failed, buffer, size);
}

Picture to_rgb8(const Picture& picture) {
  Picture rgb;
  rgb.width = picture.width;
  rgb.height = picture.height;
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
  rgb.samples.resize(pixels * 3);
  const auto sample = [&](std::size_t index) -> std::uint8_t {
    if (!picture.sixteen_bit) return picture.samples[index];
    std::uint16_t wide = 0;
    std::memcpy(&wide, picture.samples.data() + index * 2, 2);
    // Rounds 16 bits to 8 bits: 65535 gives 65663 / 257 = 255, and 0 gives 0.
    return static_cast<std::uint8_t>((wide + 128) / 257);
  };
  for (std::size_t p = 0; p < pixels; ++p) {
    for (std::size_t c = 0; c < 3; ++c) {
      // Grey pictures (one or two bands) repeat band 0 in all three channels; the alpha band is
      // never read, since c stops at 2.
      const std::size_t band = picture.bands <= 2 ? 0 : c;
      rgb.samples[p * 3 + c] = sample(p * picture.bands + band);
    }
  }
  return rgb;
}

}  // namespace olvane::preview

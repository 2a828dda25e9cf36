// The streaming fit used for thumbnails against the whole-picture decode and
// fit: the same samples, byte for byte, whatever the layout of the picture.
#include "preview/image_fit.h"

#include <gtest/gtest.h>

#include "preview/preview_fixtures.h"

namespace olvane::preview {
namespace {

using testing::PreviewTree;
using testing::run_tool;
using testing::shell_quoted;

// Each picture is decoded whole and then fitted to 320, and also decoded by the streaming fit.
// Both results must match in size, band count, depth and every sample.
TEST(ImageFit, StreamedFitEqualsTheWholePictureFit) {
  PreviewTree tree;
  struct Case {
    std::string file;
    std::string args;
    std::string format;
  };
  // The cases cover JPEG, 16-bit PNG with alpha, grey with alpha, a picture already under 320, a
  // 1-pixel-wide strip, and a JPEG carrying an EXIF orientation tag.
  const Case cases[] = {
      {"photo.jpg", "-size 1003x757 plasma:fractal", ""},
      {"deep_alpha.png", "-size 700x333 gradient:white-none -depth 16", "PNG64:"},
      {"grey_alpha.png", "-size 517x1029 gradient:black-none -colorspace Gray", "PNG32:"},
      {"small.png", "-size 50x30 plasma:fractal", ""},
      {"tall.png", "-size 1x5000 gradient:red-blue", ""},
      {"sideways.jpg", "-size 300x77 gradient:red-blue", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto path = tree.root() / c.file;
    run_tool(testing::convert_tool() + " " + c.args + " " + shell_quoted(c.format + path.string()));
    // Orientation 6 is written into the JPEG so both decode paths are compared on a picture whose
    // stored orientation tag is set.
    if (c.file == "sideways.jpg")
      run_tool("exiftool -q -overwrite_original -Orientation=6 -n " + shell_quoted(path));
    const std::string bytes = testing::read_bytes(path);
    // The text after the last dot picks the decoder for both paths.
    const std::string extension = c.file.substr(c.file.rfind('.') + 1);
    const auto whole = decode_picture(bytes, extension);
    const auto streamed = decode_fitted(bytes, extension);
    ASSERT_TRUE(whole && streamed);
    const Picture fitted = fit_within_320(*whole);
    EXPECT_EQ(streamed->width, fitted.width);
    EXPECT_EQ(streamed->height, fitted.height);
    EXPECT_EQ(streamed->bands, fitted.bands);
    EXPECT_EQ(streamed->sixteen_bit, fitted.sixteen_bit);
    // Samples are compared with == inside EXPECT_TRUE so a mismatch does not print the whole
    // buffers.
    EXPECT_TRUE(streamed->samples == fitted.samples);
  }
  // Undecodable bytes give an empty result instead of a picture.
  EXPECT_FALSE(decode_fitted("not a picture", "png"));
}

}  // namespace
}  // namespace olvane::preview

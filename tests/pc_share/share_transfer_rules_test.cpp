/*
 * Table-driven tests of three transfer rules: how requested_range turns a Range header into a byte
 * span, how upload_name_candidate picks alternative names for an upload that collides, and how
 * parse_decimal reads unsigned numbers.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pc_share/path_policy.h"
#include "pc_share/share_range.h"
#include "pc_share/share_request.h"

namespace olvane::pc_share {
namespace {

// 10 MiB is larger than the 4 MiB window, so a capped open range is visible.
constexpr std::uint64_t kTenMiB = 10'485'760;

// Only a lower-case "bytes=" prefix counts. An end that is missing or not a number becomes start +
// 4,194,303; for "2-x" that is 4,194,305. The end is then lowered to size - 1, so "0-1,5-6" on 10
// bytes gives 0–9. A start at or past the size, or an end below the start, gives nullopt.
TEST(ShareStream, RangesServedOrIgnored) {
  struct Case {
    std::optional<std::string_view> value;
    std::uint64_t size;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> range;
  };
  const Case cases[] = {
      {"bytes=0-", kTenMiB, {{0, 4'194'303}}},  // an open range gets the 4 MiB window
      {"bytes=100-199", kTenMiB, {{100, 199}}},
      {"bytes=5-", 10, {{5, 9}}},           // the end lowered to the last byte
      {"bytes=-100", kTenMiB, {{0, 100}}},  // no start reads as 0, not a suffix
      {"bytes=+3-+4", 10, {{3, 4}}},
      {"bytes=2-x", kTenMiB, {{2, 4'194'305}}},
      {"bytes=2", kTenMiB, {{2, 4'194'305}}},
      {"bytes=0-1-5", 10, {{0, 1}}},    // pieces after the second "-" ignored
      {"bytes=0-1,5-6", 10, {{0, 9}}},  // "1,5" is no number: the window
      {"bytes=18446744073709551615-", UINT64_MAX, std::nullopt},
      {"bytes=10-5", kTenMiB, std::nullopt},
      {"bytes=10-", 10, std::nullopt},  // starts at the size
      {"bytes=0-", 0, std::nullopt},    // empty file
      {"Bytes=0-10", kTenMiB, std::nullopt},
      {"items=0-10", kTenMiB, std::nullopt},
      {"bytes", kTenMiB, std::nullopt},
      {std::nullopt, kTenMiB, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value.value_or("(none)")) + " of " + std::to_string(c.size));
    const auto range = requested_range(c.value, c.size);
    ASSERT_EQ(range.has_value(), c.range.has_value());
    if (range) {
      EXPECT_EQ(std::make_pair(range->first, range->last), *c.range);
    }
  }
}

// Number 0 keeps the name. Otherwise " (n)" goes before the last dot, or at the end when the only
// dot leads the name. Past kUploadNameNumbers the result is the stem, "_", 32 characters and the
// extension, different on each call.
TEST(ShareUpload, CandidateNamesInOrder) {
  struct Case {
    std::string_view name;
    int number;
    std::string_view candidate;
  };
  const Case cases[] = {
      {"foto.jpg", 0, "foto.jpg"},     {"foto.jpg", 1, "foto (1).jpg"},
      {"foto.jpg", 2, "foto (2).jpg"}, {"archive.tar.gz", 1, "archive.tar (1).gz"},
      {".bashrc", 1, ".bashrc (1)"},   {"README", 9999, "README (9999)"},
      {"notes.", 1, "notes (1)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(upload_name_candidate(c.name, c.number), c.candidate);
  }
  const std::string random = upload_name_candidate("foto.jpg", kUploadNameNumbers + 1);
  EXPECT_TRUE(random.starts_with("foto_") && random.ends_with(".jpg")) << random;
  EXPECT_EQ(random.size(), std::string("foto_.jpg").size() + 32);
  EXPECT_NE(random, upload_name_candidate("foto.jpg", kUploadNameNumbers + 1));
}

// The same rules as Content-Length: one optional "+", then digits only, within 64 bits.
TEST(ShareRequest, DecimalNumbers) {
  struct Case {
    std::string_view text;
    std::optional<std::uint64_t> value;
  };
  const Case cases[] = {
      {"2147483648", 2'147'483'648},
      {"+12", 12},
      {"0", 0},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-1", std::nullopt},
      {"1 2", std::nullopt},
      {"0x10", std::nullopt},
      {"18446744073709551616", std::nullopt},  // overflow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_decimal(c.text), c.value);
  }
}

}  // namespace
}  // namespace olvane::pc_share

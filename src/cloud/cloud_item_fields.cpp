/*
 * Converts provider metadata into FileEntry fields and orders listings. Stamps are read at fixed
 * byte positions and turned into a day count with a civil-calendar formula. An item's kind comes
 * from its name's extension before its MIME type. Sorting goes through compare_with, which puts
 * folders first and then applies one key. sort_remote_entries lowers each name once and sorts
 * indices, so the lowered names stay matched to their entries.
 */
#include "cloud/cloud_item_fields.h"

#include <algorithm>
#include <charconv>
#include <numeric>

#include "platform/text_case.h"

namespace olvane::cloud {
namespace {

// An optional sign and decimal digits, nothing else.
std::optional<std::int64_t> parse_signed(std::string_view text) {
  // A leading '+' is dropped because from_chars does not accept it; empty text and "-" alone are
  // refused before parsing.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text == "-") return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing bytes fail the whole field, so "12Z" is not read as 12.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::int64_t field(std::string_view stamp, std::size_t from, std::size_t to,
                   std::int64_t fallback) {
  // Callers keep from and to inside the text, since parse_rfc3339_ms checks for 19 bytes first.
  return parse_signed(stamp.substr(from, to - from)).value_or(fallback);
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  // Rounds toward negative infinity: floor_div(-1, 400) is 0 - 1 = -1, where plain division would
  // give 0.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
  // Counts months from March so the leap day ends the year. Trace for 1970-01-01: y 1969, m 10,
  // era 4, year_of_era 369, day_of_year 306, day_of_era 135080, and 146097*4 + 135080 - 719468 =
  // 0.
  const std::int64_t y = month <= 2 ? year - 1 : year;
  const std::int64_t m = month <= 2 ? month + 9 : month - 3;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t year_of_era = y - 400 * era;
  const std::int64_t day_of_year = (153 * m + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      365 * year_of_era + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return 146097 * era + day_of_era - 719468;
}

int compare_bytes(std::string_view a, std::string_view b) {
  const int order = a.compare(b);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

template <class T>
int compare_values(T a, T b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

int compare_keys(const fs::FileEntry& a, const fs::FileEntry& b, std::string_view sort_by,
                 std::string_view lower_a, std::string_view lower_b) {
  // Any sort_by other than these three falls through to the lowered names, which matches
  // sorts_by_name.
  if (sort_by == "size") return compare_values(a.size, b.size);
  if (sort_by == "type") return compare_bytes(a.extension, b.extension);
  if (sort_by == "modified") return compare_values(a.modified_ms, b.modified_ms);
  return compare_bytes(lower_a, lower_b);
}

int compare_with(const fs::FileEntry& a, const fs::FileEntry& b, std::string_view sort_by,
                 bool descending, std::string_view lower_a, std::string_view lower_b) {
  // Only two folders, or two files, go on to the key.
  if (a.is_dir != b.is_dir) return a.is_dir ? -1 : 1;
  const int order = compare_keys(a, b, sort_by, lower_a, lower_b);
  return descending ? -order : order;
}

bool sorts_by_name(std::string_view sort_by) {
  return sort_by != "size" && sort_by != "type" && sort_by != "modified";
}

}  // namespace

std::string file_extension_lower(std::string_view name) {
  return fs::lowercase_extension(name, false);
}

std::int64_t parse_rfc3339_ms(const std::optional<std::string_view>& stamp) {
  // Example: "1969-12-31T23:59:59" gives days -1 and seconds -86400 + 86399 = -1, so the result is
  // -1000; stamps before 1970 come out negative.
  if (!stamp || stamp->size() < 19) return 0;
  const std::string_view text = *stamp;
  const std::int64_t days =
      days_from_civil(field(text, 0, 4, 1970), field(text, 5, 7, 1), field(text, 8, 10, 1));
  const std::int64_t seconds = days * 86400 + field(text, 11, 13, 0) * 3600 +
                               field(text, 14, 16, 0) * 60 + field(text, 17, 19, 0);
  return seconds * 1000;
}

std::pair<std::string, fs::Category> cloud_entry_kind(std::string_view name,
                                                      std::string_view mime_type, bool is_dir) {
  using fs::Category;
  if (is_dir) return {"", Category::kFolder};
  // Example: "notes.txt" with MIME type application/pdf gives "txt" and that extension's category,
  // since the MIME type is consulted only when the name has no extension.
  if (std::string extension = file_extension_lower(name); !extension.empty()) {
    const Category category = fs::category_from_extension(extension, false);
    return {std::move(extension), category};
  }
  // Exact MIME matches are tested before the image, video and audio prefixes; anything else is
  // ("", other).
  if (mime_type == "application/pdf") return {"pdf", Category::kPdf};
  if (mime_type == "application/vnd.google-apps.document") return {"gdoc", Category::kDocument};
  if (mime_type == "application/vnd.google-apps.spreadsheet")
    return {"gsheet", Category::kDocument};
  if (mime_type == "application/vnd.google-apps.presentation")
    return {"gslide", Category::kDocument};
  if (mime_type.starts_with("image/")) return {"img", Category::kImage};
  if (mime_type.starts_with("video/")) return {"vid", Category::kVideo};
  if (mime_type.starts_with("audio/")) return {"aud", Category::kAudio};
  return {"", Category::kOther};
}

int compare_remote_entries(const fs::FileEntry& a, const fs::FileEntry& b, std::string_view sort_by,
                           bool descending) {
  // Non-name keys pass empty views, which compare_keys never reads for those keys.
  if (!sorts_by_name(sort_by)) return compare_with(a, b, sort_by, descending, {}, {});
  const std::string lower_a = platform::to_lower_full(a.name);
  const std::string lower_b = platform::to_lower_full(b.name);
  return compare_with(a, b, sort_by, descending, lower_a, lower_b);
}

void sort_remote_entries(std::vector<fs::FileEntry>& entries, std::string_view sort_by,
                         bool descending) {
  // Stays empty for non-name keys; lower_of then hands out empty views.
  std::vector<std::string> lowered;
  if (sorts_by_name(sort_by)) {
    lowered.reserve(entries.size());
    for (const fs::FileEntry& entry : entries)
      lowered.push_back(platform::to_lower_full(entry.name));
  }
  // Sorting positions rather than entries keeps lowered[i] matched to entries[i] throughout the
  // sort.
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0);
  const auto lower_of = [&](std::size_t index) {
    return lowered.empty() ? std::string_view() : std::string_view(lowered[index]);
  };
  // stable_sort keeps equal entries, such as two files of the same size, in their listed order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    return compare_with(entries[x], entries[y], sort_by, descending, lower_of(x), lower_of(y)) < 0;
  });
  std::vector<fs::FileEntry> sorted;
  sorted.reserve(entries.size());
  // Each entry is moved once into the new vector, which then replaces entries.
  for (std::size_t index : order) sorted.push_back(std::move(entries[index]));
  entries = std::move(sorted);
}

}  // namespace olvane::cloud

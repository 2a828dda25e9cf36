/*
 * Reads a single "bytes=START-END" range against a file size, parsing both ends with parse_decimal
 * and capping an open end at kOpenRangeWindow bytes past the start.
 */
#include "pc_share/share_range.h"

#include <algorithm>

#include "pc_share/share_request.h"

namespace olvane::pc_share {

std::optional<ByteRange> requested_range(std::optional<std::string_view> value,
                                         std::uint64_t size) {
  constexpr std::string_view kUnit = "bytes=";
  if (!value || value->size() < kUnit.size() || !value->starts_with(kUnit)) return std::nullopt;
  std::string_view rest = value->substr(kUnit.size());
  const std::size_t dash = rest.find('-');
  const std::string_view first_piece = rest.substr(0, dash);
  std::string_view second_piece;
  if (dash != std::string_view::npos) {
    second_piece = rest.substr(dash + 1);
    second_piece = second_piece.substr(0, second_piece.find('-'));
  }
  const std::uint64_t first = parse_decimal(first_piece).value_or(0);
  // Saturates instead of wrapping: a start within the window of UINT64_MAX gives an end of
  // UINT64_MAX.
  const std::uint64_t window_end =
      first > UINT64_MAX - kOpenRangeWindow ? UINT64_MAX : first + kOpenRangeWindow;
  const std::uint64_t last = dash == std::string_view::npos
                                 ? window_end
                                 : parse_decimal(second_piece).value_or(window_end);
  // With size 1000, "bytes=500-" gives 500..999, and "bytes=-100" reads its start as 0 and gives
  // 0..100, not the last 100 bytes.
  if (first >= size || last < first) return std::nullopt;
  return ByteRange{first, std::min(last, size - 1)};
}

}  // namespace olvane::pc_share

#include "preview/file_scheme.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string>

#include "platform/mime_types.h"
#include "platform/readable_file.h"
#include "platform/text_case.h"
#include "preview/preview_tables.h"

namespace olvane::preview {
namespace {

struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;  // inclusive
};

std::optional<std::string_view> range_header(const HeaderPairs& headers) {
  for (const auto& [name, value] : headers) {
    if (platform::ascii_lower(name) != "range") continue;
    const bool visible = std::all_of(value.begin(), value.end(),
                                     [](char c) { return c == '\t' || (c >= 0x20 && c < 0x7F); });
    if (!visible || !std::string_view(value).starts_with("bytes=")) return std::nullopt;
    return std::string_view(value).substr(6);
  }
  return std::nullopt;
}

// A decimal u64 with an optional leading '+'.
std::optional<std::uint64_t> read_u64(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The range that "bytes=" + `spec` asks of a file of `size` bytes, read the
// lenient way: the first part up to '-', the second up to the next '-'.
std::optional<ByteRange> parse_range(std::string_view spec, std::uint64_t size) {
  const auto dash = spec.find('-');
  const std::uint64_t start = read_u64(spec.substr(0, dash)).value_or(0);
  if (start >= size) return std::nullopt;
  std::optional<std::uint64_t> end;
  if (dash != std::string_view::npos) {
    const std::string_view rest = spec.substr(dash + 1);
    end = read_u64(rest.substr(0, rest.find('-')));
  }
  const std::uint64_t last = std::min(end.value_or(start + kDefaultRangeLength - 1), size - 1);
  if (last < start) return std::nullopt;
  return ByteRange{start, last};
}

// Everything a file whose length is not known before it is read (/proc, /sys)
// holds, read up
// to `limit` bytes; none when the read fails or the file holds more.
std::optional<std::string> read_unsized(platform::ReadableFile& file, std::size_t limit) {
  constexpr std::size_t kPiece = 65'536;
  std::string bytes;
  for (;;) {
    const std::size_t old_size = bytes.size();
    bytes.resize(old_size + kPiece);
    const auto got = file.read_some(bytes.data() + old_size, kPiece);
    if (!got) return std::nullopt;
    bytes.resize(old_size + *got);
    if (*got == 0) return bytes;
    if (bytes.size() > limit) return std::nullopt;
  }
}

}  // namespace

HttpAnswer serve_file_request(const platform::PathMap& drives, std::string_view method,
                              std::string_view uri, const HeaderPairs& headers) {
  const auto path = path_query_param(uri);
  if (!path) return bare_status(400);
  const auto posix = drives.to_posix(*path);
  if (!posix) return bare_status(404);
  auto file = platform::ReadableFile::open(*posix);
  if (!file) return bare_status(404);
  const auto size = file->size();
  if (!size) return bare_status(404);
  std::string mime = platform::mime_type_for_extension(preview_extension(*path));
  const bool head = method == "HEAD";
  // A length of 0 may mean that the kernel does not know it, and the kernel's
  // own files report a length they need not hold: such a file is answered
  // whole with the bytes it actually gives.
  std::optional<std::string> unsized;
  if (*size == 0 || file->is_made_when_read()) {
    unsized = read_unsized(*file, kUnsizedFileLimit);
    if (!unsized) return bare_status(500);
  }

  ByteRange range{0, *size - 1};
  int status = 200;
  if (const auto spec = range_header(headers); spec && !unsized) {
    if (const auto asked = parse_range(*spec, *size)) {
      range = *asked;
      status = 206;
    }
  }
  const std::uint64_t length = unsized ? unsized->size() : range.end - range.start + 1;
  HttpAnswer answer{status,
                    {{"Content-Type", std::move(mime)},
                     {"Accept-Ranges", "bytes"},
                     {"Content-Length", std::to_string(length)}},
                    {},
                    {}};
  if (status == 206)
    answer.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.start) + "-" +
                                                     std::to_string(range.end) + "/" +
                                                     std::to_string(*size));
  answer.headers.emplace_back("Access-Control-Allow-Origin", "*");
  if (head) return answer;
  if (unsized)
    answer.body = std::move(*unsized);
  else
    answer.stream = std::make_shared<FileSlice>(std::move(*file), range.start, length);
  return answer;
}

}  // namespace olvane::preview

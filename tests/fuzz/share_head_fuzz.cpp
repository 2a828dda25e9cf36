// The PC share's head reader on arbitrary bytes from the network: the bytes
// go through the read buffer in chunks (the first byte picks their size) and
// the lines through the head builder, as a connection reads them; then the
// length and the byte range the transfer routes read from the head.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc_share/share_range.h"
#include "pc_share/share_request.h"
#include "platform/utf8.h"

using namespace olvane::pc_share;

namespace {

// Feeds `bytes` to the buffer as the stream would, `chunk` at a time.
class Feed {
 public:
  Feed(std::string_view bytes, std::size_t chunk) : bytes_(bytes), chunk_(chunk) {}
  // One line as the connection reads it; false at the end or past the bound.
  bool line(ReadBuffer& buffer, std::string& line) {
    line.clear();
    for (;;) {
      const bool complete = buffer.take_line(line);
      if (line.size() > kMaxLineBytes) return false;
      if (complete) return true;
      if (bytes_.empty()) return !line.empty();
      auto room = buffer.space();
      const std::size_t size = std::min({room.size(), chunk_, bytes_.size()});
      std::copy_n(bytes_.data(), size, room.data());
      buffer.filled(size);
      bytes_.remove_prefix(size);
    }
  }

 private:
  std::string_view bytes_;
  std::size_t chunk_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Feed feed(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), data[0] + 1u);
  ReadBuffer buffer;
  HeadBuilder builder;
  std::string line;
  if (!feed.line(buffer, line) || builder.request_line(line) != HeadBuilder::Step::kMore) return 0;
  std::size_t lines = 0;
  for (;;) {
    const bool got = feed.line(buffer, line);
    if (!got && !line.empty()) return 0;  // too long
    ++lines;
    const auto step = builder.header_line(got ? line : std::string());
    if (step == HeadBuilder::Step::kNoReply) return 0;
    if (step == HeadBuilder::Step::kDone) break;
  }
  if (lines > kMaxHeaderLines + 1) __builtin_trap();
  const PcRequest request = builder.take();
  if (request.path.find('?') != std::string::npos || request.method.empty()) __builtin_trap();
  for (const auto& [key, value] : request.query)
    if (!olvane::platform::is_valid_utf8(key) || !olvane::platform::is_valid_utf8(value))
      __builtin_trap();
  for (const auto& [name, value] : request.headers)
    for (const char c : name)
      if (c >= 'A' && c <= 'Z') __builtin_trap();
  (void)query_param(request.query, "path");
  // What the stream and upload routes read from the head.
  const auto length = request.header("content-length");
  const std::uint64_t file_size = length ? parse_decimal(*length).value_or(data[0]) : data[0];
  if (const auto range = requested_range(request.header("range"), file_size))
    if (range->first > range->last || range->last >= file_size) __builtin_trap();
  return 0;
}

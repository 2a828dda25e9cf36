// The MCP endpoint's request-head reader on arbitrary bytes from the network.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mcp/mcp_http.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto end = olvane::mcp::find_head_end(bytes);
  if (end && (*end > size || bytes.substr(*end - 4, 4) != "\r\n\r\n")) __builtin_trap();
  const auto head = olvane::mcp::parse_request_head(end ? bytes.substr(0, *end) : bytes);
  if (head.path.find('?') != std::string_view::npos) __builtin_trap();
  for (const char c : head.host)
    if (c >= 'A' && c <= 'Z') __builtin_trap();
  (void)olvane::mcp::response_head(head.content_length % 600, head.authorization.size(),
                                   {{head.method, head.path}});
  return 0;
}

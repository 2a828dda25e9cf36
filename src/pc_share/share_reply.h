// The share's replies: every one is "Connection: close" with exactly
// Content-Type, Content-Length, Cache-Control: no-store and Connection, then
// the route's extra lines. JSON bodies are nlohmann values (members sorted by
// name) written compactly and whole before the head goes out.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "pc_share/share_connection.h"
#include "platform/result.h"
#include "runtime/runtime.h"

namespace olvane::pc_share {

struct PcReply {
  std::uint16_t status = 200;
  std::string reason = "OK";
  std::string content_type;
  std::string body;
  std::vector<std::string> extra_lines;  // "Name: value", without the line end
};

// "OK", "Bad Request", "Forbidden", "Not Found", "Payload Too Large",
// "Unsupported Media Type", "Internal Server Error", "Bad Gateway".
[[nodiscard]] std::string_view reason_phrase(std::uint16_t status);

// The head of a reply whose body has `body_bytes` bytes.
[[nodiscard]] std::string reply_head(std::uint16_t status, std::string_view reason,
                                     std::string_view content_type, std::uint64_t body_bytes,
                                     const std::vector<std::string>& extra_lines);

// {"error": text}.
[[nodiscard]] nlohmann::json api_error(std::string_view text);

// The JSON text of a reply body: compact, invalid UTF-8 replaced.
[[nodiscard]] std::string compact_json(const nlohmann::json& value);

// Writes the head and the body, in one write: the head goes in front of the
// body in the body's own buffer, which the reply gives up. The failure is
// the write error's text.
runtime::Task<Result<void>> write_response(ShareConnection& connection, PcReply& reply);

// A JSON reply with "application/json; charset=utf-8".
runtime::Task<Result<void>> send_json(ShareConnection& connection, std::uint16_t status,
                                      const nlohmann::json& value);

// send_json with {"error": text}.
runtime::Task<Result<void>> send_error(ShareConnection& connection, std::uint16_t status,
                                       std::string_view text);

}  // namespace olvane::pc_share

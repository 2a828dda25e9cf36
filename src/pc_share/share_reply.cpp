/*
 * Builds HTTP/1.1 reply heads and JSON bodies and writes them. send_error wraps a text as
 * {"error": ...}, send_json serialises compactly, and write_response puts the head in front of the
 * body string and sends both in one connection write.
 */
#include "pc_share/share_reply.h"

#include "platform/error_text.h"

namespace olvane::pc_share {

std::string_view reason_phrase(std::uint16_t status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 413:
      return "Payload Too Large";
    case 415:
      return "Unsupported Media Type";
    case 502:
      return "Bad Gateway";
    default:
      // Any status not listed, for example 409, gets "Internal Server Error" as its phrase.
      return "Internal Server Error";
  }
}

std::string reply_head(std::uint16_t status, std::string_view reason, std::string_view content_type,
                       std::uint64_t body_bytes, const std::vector<std::string>& extra_lines) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " ";
  head += reason;
  head += "\r\nContent-Type: ";
  head += content_type;
  // Content-Length is whatever the caller passes, so the head must be built once the body is
  // final.
  head += "\r\nContent-Length: " + std::to_string(body_bytes) +
          "\r\nCache-Control: no-store\r\nConnection: close\r\n";
  // Extra lines go after the fixed headers as given, each ended with CRLF here.
  for (const std::string& line : extra_lines) head += line + "\r\n";
  head += "\r\n";
  return head;
}

nlohmann::json api_error(std::string_view text) { return {{"error", text}}; }

std::string compact_json(const nlohmann::json& value) {
  // An indent of -1 gives no newlines or spaces; the replace handler writes U+FFFD for invalid
  // UTF-8 instead of throwing from dump.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

runtime::Task<Result<void>> write_response(ShareConnection& connection, PcReply& reply) {
  // One write puts the head in the body's first TLS record rather than in one,
  // and a send, of its own. A listing's writer reserved more than it wrote, so
  // the head usually fits in front of the body without a new buffer.
  std::string& message = reply.body;
  // The body size is taken before the insert, so Content-Length counts only the body; afterwards
  // reply.body holds the head and the body together.
  message.insert(0, reply_head(reply.status, reply.reason, reply.content_type, message.size(),
                               reply.extra_lines));
  // message refers to reply.body, so the reply must outlive this awaited write.
  const std::error_code error = co_await connection.write(message);
  if (error) co_return fail(platform::io_error_text(error));
  co_return Result<void>{};
}

runtime::Task<Result<void>> send_json(ShareConnection& connection, std::uint16_t status,
                                      const nlohmann::json& value) {
  // The reason comes from reason_phrase, so an unlisted status is labelled "Internal Server
  // Error".
  PcReply reply{status,
                std::string(reason_phrase(status)),
                "application/json; charset=utf-8",
                compact_json(value),
                {}};
  co_return co_await write_response(connection, reply);
}

runtime::Task<Result<void>> send_error(ShareConnection& connection, std::uint16_t status,
                                       std::string_view text) {
  co_return co_await send_json(connection, status, api_error(text));
}

}  // namespace olvane::pc_share

// The `path` value of a scheme request's address and the answers of the
// local schemes, kept free of any host so that the web view's schemes, the
// loopback bridge and the PC share server can all use them. Pure: any thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "preview/file_slice.h"

namespace olvane::preview {

// An HTTP answer: status, headers in order, body. 400, 404 and 500 answers
// carry no header and no body. A file answer streams its body from `stream`
// (then `body` is empty): the host reads it while sending.
struct HttpAnswer {
  int status = 404;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::shared_ptr<FileSlice> stream;
};

[[nodiscard]] inline HttpAnswer bare_status(int status) { return HttpAnswer{status, {}, {}, {}}; }

// Plain percent-decoding: "%41" -> "A"; '+' stays '+', and a '%' not
// followed by two hex digits stays as it is. The bytes are not checked.
[[nodiscard]] std::string percent_decode(std::string_view text);

// The value of the first query piece "<key>=..." of `uri` (everything after
// the first '?', split at '&'; pieces without '=' skipped), percent-decoded as
// below; none without '?', without such a piece, or when the decoded bytes
// are not valid UTF-8.
[[nodiscard]] std::optional<std::string> query_param(std::string_view uri, std::string_view key);

// The value of the first query piece "path=..." of `uri` (everything after
// the first '?', split at '&'), percent-decoded ('+' stays '+', a '%' not
// followed by two hex digits stays as it is). None without '?', without such a
// piece, or when the decoded bytes are not valid UTF-8.
// "/thumb?x=1&path=C%3A%5Ca+b.txt" -> "C:\a+b.txt".
[[nodiscard]] std::optional<std::string> path_query_param(std::string_view uri);

}  // namespace olvane::preview

// The four data schemes the page loads outside the command bridge:
// "olvane-thumb" (local thumbnails), "olvane-file" (local files with byte
// ranges), "olvane-cloud" and "olvane-mirtal" (remote thumbnails and in-memory
// previews). A host receives a request for one of them, hands it to
// SchemeResponders and sends the response whenever it arrives; the responder
// may answer from any thread. A scheme without a responder answers 404 with no
// headers and no body. A large body comes as a stream that the host reads
// while sending (StreamedBody).
//
// The page and the back end build addresses for these schemes from one table
// of origins that the host supplies (SchemeOrigins): the desktop shell serves
// them as custom schemes, the loopback bridge under its own /scheme/ route.
// The desktop shell also names a loopback origin for media (the web view
// plays <video> and <audio> only over HTTP): the media responder serves the
// olvane-file answers there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/result.h"

namespace olvane::bridge {

inline constexpr std::array<std::string_view, 4> kDataSchemes = {"olvane-thumb", "olvane-file",
                                                                 "olvane-cloud", "olvane-mirtal"};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct SchemeRequest {
  std::string method;  // "GET", "HEAD", ...
  std::string target;  // path and query, e.g. "/thumb?path=C%3A%5Ca.jpg"
  HeaderList headers;  // as received, Range included
};

// A body sent while it is read, for answers too large to hold in memory (a
// whole video). `read` fills up to `size` bytes and returns how many, 0 once
// all `length` bytes were given, and an error when the source fails or ends
// early: the host then drops the answer unfinished. It blocks on the file
// system: a host calls it from one thread at a time, off its UI thread and off
// the runtime's threads. Dropping the last copy closes the source.
struct StreamedBody {
  std::uint64_t length = 0;
  std::function<OsResult<std::size_t>(char* data, std::size_t size)> read;
};

struct SchemeResponse {
  int status = 404;
  HeaderList headers;
  std::string body;                    // empty when `stream` is set
  std::optional<StreamedBody> stream;  // the body, read while sending

  // Bytes of the body, from whichever holds it.
  [[nodiscard]] std::uint64_t body_length() const { return stream ? stream->length : body.size(); }
};

using SchemeRespond = std::function<void(SchemeResponse)>;
using SchemeResponder = std::function<void(SchemeRequest, SchemeRespond)>;

class SchemeResponders {
 public:
  // Set before the host starts serving; read-only afterwards.
  void set(std::string_view scheme, SchemeResponder responder);
  // Calls `respond` exactly once, possibly later and from another thread.
  void handle(std::string_view scheme, SchemeRequest request, SchemeRespond respond) const;

 private:
  std::unordered_map<std::string, SchemeResponder> responders_;
};

// Where the page reaches each data scheme, and the loopback origin of media
// streams (which the web view cannot play from a custom scheme). Managed as a
// state so that the back end builds the same addresses as the page.
struct SchemeOrigins {
  std::vector<std::pair<std::string, std::string>> origins;  // scheme -> origin
  // Where video and audio stream from, with the olvane-file request form
  // ("<media_origin>/file?path=..."); empty when the olvane-file origin plays
  // them itself. The in-memory previews of olvane-cloud and olvane-mirtal
  // stream from "<media_origin>/<scheme>" with their own request form.
  std::string media_origin;

  // The origin of `scheme`; empty when the table does not name it.
  [[nodiscard]] std::string origin_of(std::string_view scheme) const;
  // Where video and audio of `scheme` play from: its place under the media
  // origin when there is one, else its own origin.
  [[nodiscard]] std::string media_origin_of(std::string_view scheme) const;
  // {"olvane-thumb":"olvane-thumb://localhost",...}: what the page reads.
  [[nodiscard]] std::string to_json() const;
};

// The desktop shell's table: each scheme at "<scheme>://localhost".
[[nodiscard]] SchemeOrigins custom_scheme_origins();

// The loopback bridge's table: each scheme at "<base>/scheme/<scheme>", where
// `base` is the bridge's own origin ("http://127.0.0.1:4100").
[[nodiscard]] SchemeOrigins loopback_scheme_origins(std::string_view base);

}  // namespace olvane::bridge

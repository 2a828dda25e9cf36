// The four data schemes the page loads outside the command bridge:
// "olvane-thumb" (local thumbnails), "olvane-file" (local files with byte
// ranges), "olvane-cloud" and "olvane-mirtal" (remote thumbnails and in-memory
// previews). A host receives a request for one of them, hands it to
// SchemeResponders and sends the response whenever it arrives; the responder
// may answer from any thread. A scheme without a responder answers 404 with no
// headers and no body.
//
// The page and the back end build addresses for these schemes from one table
// of origins that the host supplies (SchemeOrigins): the desktop shell serves
// them as custom schemes, the loopback bridge under its own /scheme/ route.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace olvane::app {

inline constexpr std::array<std::string_view, 4> kDataSchemes = {"olvane-thumb", "olvane-file",
                                                                 "olvane-cloud", "olvane-mirtal"};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct SchemeRequest {
  std::string method;  // "GET", "HEAD", ...
  std::string target;  // path and query, e.g. "/thumb?path=C%3A%5Ca.jpg"
  HeaderList headers;  // as received, Range included
};

struct SchemeResponse {
  int status = 404;
  HeaderList headers;
  std::string body;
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

  // The origin of `scheme`; empty when the table does not name it.
  [[nodiscard]] std::string origin_of(std::string_view scheme) const;
  // {"olvane-thumb":"olvane-thumb://localhost",...}: what the page reads.
  [[nodiscard]] std::string to_json() const;
};

// The desktop shell's table: each scheme at "<scheme>://localhost".
[[nodiscard]] SchemeOrigins custom_scheme_origins();

}  // namespace olvane::app

// Pieces the item commands share. Pure.
#pragma once

#include <string>

#include "net/http_types.h"

namespace olvane::cloud {

// The request with "Authorization: Bearer {token}" first and its answer's
// body dropped unread, whatever its size.
[[nodiscard]] net::HttpRequest authorized(net::HttpRequest request, const std::string& token);

}  // namespace olvane::cloud

// Turns an HttpRequest into a configured curl easy handle, and a finished
// transfer into its result. Internal to the HTTP client.
#pragma once

#include <memory>
#include <string>
#include <tl/expected.hpp>

#include "net/curl_service.h"
#include "net/http_client.h"

namespace olvane::net {

// A transfer ready to perform, or the reason the request cannot be sent.
[[nodiscard]] tl::expected<std::shared_ptr<CurlTransfer>, std::string> prepare_transfer(
    const HttpRequest& request, const HttpClientOptions& options);

// The response, or the description of the failure.
[[nodiscard]] HttpResult transfer_result(CurlTransfer& transfer);

// 301, 302, 303, 307 and 308: the statuses whose Location the client follows.
[[nodiscard]] bool is_redirect(int status);

}  // namespace olvane::net

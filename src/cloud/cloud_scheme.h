// The "olvane-cloud" scheme: "/thumb?path=<cloud path>" answers the item's
// thumbnail, any other address "?key=<preview key>" a previewed file kept in
// memory. Successes carry Content-Type, Cache-Control "no-store" and
// Access-Control-Allow-Origin "*"; 400 and 404 carry nothing.
#pragma once

#include <string>

#include "bridge/scheme_responders.h"
#include "cloud/cloud_manager.h"
#include "preview/query_param.h"
#include "runtime/runtime.h"

namespace olvane::cloud {

// 200 with the bytes and their MIME type (octet-stream when the type cannot
// be sent as a header value).
[[nodiscard]] preview::HttpAnswer cloud_blob_answer(const CachedBlob& blob);

// The answer to one request of the scheme.
runtime::Task<preview::HttpAnswer> serve_cloud_scheme(CloudManager manager, std::string target);

// Each request a task of its own on `runtime`, which must outlive
// `responders`; the manager's parts are shared, not copied.
void register_cloud_scheme(bridge::SchemeResponders& responders, runtime::Runtime& runtime,
                           const CloudManager& manager);

}  // namespace olvane::cloud

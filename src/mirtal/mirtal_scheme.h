// The olvane-mirtal scheme: the phone thumbnails of the listings
// ("/thumb?path=<percent-encoded mirtal://file/<id>>") and the in-memory
// previews ("/ram?key=<key>"). Any address holding "/thumb?" asks for a
// thumbnail, every other one for a RAM entry, whatever its path.
//
// Answers: 200 with Content-Type, Cache-Control "no-store" and
// Access-Control-Allow-Origin "*" (the whole file: a Range header is not
// looked at); 400 without a query, without the parameter, or with a value
// that is not UTF-8 once decoded; 404 for an unknown key and for any failure
// of a thumbnail. 400 and 404 carry no header and no body, and no text of a
// failure ever leaves.
//
// Thumbnails: files of 1 to 16 MiB by the manifest, at most four fetched and
// made at once (the manager's permits; the cache is looked at again once a
// permit is held), decoded on the blocking pool, kept in the thumbnail cache.
// RAM requests and cache hits never wait for a permit.
#pragma once

#include <string>

#include "bridge/scheme_responders.h"
#include "mirtal/mirtal_manager.h"
#include "preview/query_param.h"
#include "runtime/runtime.h"

namespace olvane::mirtal {

// The answer to `uri` (the request's path and query, or its whole address).
[[nodiscard]] runtime::Task<preview::HttpAnswer> serve_mirtal_scheme(MirtalManager manager,
                                                                     std::string uri);

// Serves "olvane-mirtal" from `manager`'s parts: each request a task of its
// own on `runtime`. `runtime` must outlive `responders`.
void register_mirtal_scheme(bridge::SchemeResponders& responders, runtime::Runtime& runtime,
                            const MirtalManager& manager);

}  // namespace olvane::mirtal

// POST /pc-api/upload: one file from the phone into an allowed folder of the
// PC. The folder is held open by its descriptor from the check on; the body
// goes to a private temporary file there (".olvane_up_{uuid}.tmp", 0600),
// hashed as it arrives, and is renamed onto the first free name without ever
// replacing an entry, a link included. A temporary file never outlives its
// upload: it is removed on failure and when the connection's task is dropped.
#pragma once

#include <cstdint>

#include "pc_share/share_routes.h"

namespace olvane::pc_share {

inline constexpr std::uint64_t kMaxUploadBytes = 2'147'483'648;

runtime::Task<Result<void>> upload_route(RouteContext& context);

}  // namespace olvane::pc_share

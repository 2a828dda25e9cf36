// Whether the process runs with administrator rights: the Linux stand-in for
// the elevated-token query is an effective user id of 0. Never blocks.
#pragma once

namespace olvane::platform {

[[nodiscard]] bool is_elevated();

}  // namespace olvane::platform

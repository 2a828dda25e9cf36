// The vault's plain text: the remembered sessions as a compact JSON array, and
// its strict reader. Pure; the sealing and the file are CloudManager's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cloud/cloud_session.h"
#include "platform/result.h"

namespace olvane::cloud {

// One object per session, the twelve keys in declaration order.
[[nodiscard]] std::string write_vault_sessions(const std::vector<CloudSession>& sessions);

// One array of session objects (keys in any order, unknown keys skipped, none
// twice) or twelve-value arrays; only JSON white space around it; at most 128
// levels deep. Any broken rule rejects the whole text.
[[nodiscard]] Result<std::vector<CloudSession>> read_vault_sessions(std::string_view text);

}  // namespace olvane::cloud

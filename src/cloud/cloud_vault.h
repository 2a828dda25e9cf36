// The vault's plain text: the remembered sessions as a compact JSON array, and
// its strict reader; and where the vault and its key lie. Pure but for the
// look-up of the data folder; the sealing and the file are CloudManager's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/cloud_session.h"
#include "platform/result.h"

namespace olvane::cloud {

// "$XDG_DATA_HOME/Olvane/cloud_vault.dpapi"; none without a data folder.
[[nodiscard]] std::optional<std::string> default_vault_path();

// The key file beside the vault: "<vault's folder>/cloud_vault.key".
[[nodiscard]] std::string vault_key_path(const std::string& vault_path);

// One object per session, the twelve keys in declaration order.
[[nodiscard]] std::string write_vault_sessions(const std::vector<CloudSession>& sessions);

// One array of session objects (keys in any order, unknown keys skipped, none
// twice) or twelve-value arrays; only JSON white space around it; at most 128
// levels deep. Any broken rule rejects the whole text.
[[nodiscard]] Result<std::vector<CloudSession>> read_vault_sessions(std::string_view text);

}  // namespace olvane::cloud

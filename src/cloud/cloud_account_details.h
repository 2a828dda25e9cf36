// The account details a provider answers for a token (Drive's about
// resource, Graph's drive of the signed-in user), read from the reply's
// bytes. Pure: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/cloud_provider_kind.h"
#include "platform/result.h"

namespace olvane::cloud {

struct AccountDetails {
  std::optional<std::string> display_name;
  std::optional<std::string> email;
  std::uint64_t used_bytes = 0;
  std::uint64_t total_bytes = 0;
};

// Names, e-mail and quota; a member that is missing or of another type reads
// as none or 0. Refused with the reader's description when the body is not
// JSON or nests too deep, and with "Respuesta inválida de {label}: faltan los
// datos de la cuenta" when it is not an object holding the account's object
// ("user" for Drive, "owner" for OneDrive).
[[nodiscard]] Result<AccountDetails> read_account_details(CloudProvider provider,
                                                          std::string_view body);

}  // namespace olvane::cloud

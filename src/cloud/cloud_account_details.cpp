/*
 * Parses an account-info reply with the bounded parser and maps its provider-specific shape onto
 * AccountDetails. For kGdrive, the account sits under user and the quota under storageQuota as
 * decimal text. For every other provider, the account sits under owner.user and the quota under
 * quota as unsigned numbers.
 */
#include "cloud/cloud_account_details.h"

#include "cloud/cloud_json.h"
#include "json/bounded_parse.h"

namespace olvane::cloud {

Result<AccountDetails> read_account_details(CloudProvider provider, std::string_view body) {
  auto details = json::parse_bounded(body);
  if (!details) return tl::unexpected(std::move(details.error()));
  const bool drive = provider == CloudProvider::kGdrive;
  // Only this object must be present; without it, the body is refused with a message naming the
  // provider.
  const nlohmann::json* account = json_member(*details, {drive ? "user" : "owner"});
  if (!account || !account->is_object())
    return fail("Respuesta inválida de " + provider_label(provider) +
                ": faltan los datos de la cuenta");
  AccountDetails read;
  if (drive) {
    read.display_name = json_text(*details, {"user", "displayName"});
    read.email = json_text(*details, {"user", "emailAddress"});
    read.used_bytes = json_decimal_text(*details, {"storageQuota", "usage"});
    read.total_bytes = json_decimal_text(*details, {"storageQuota", "limit"});
  } else {
    read.display_name = json_text(*details, {"owner", "user", "displayName"});
    read.email = json_text(*details, {"owner", "user", "email"});
    // When json_unsigned yields nothing, the used and total quotas read as 0.
    read.used_bytes = json_unsigned(*details, {"quota", "used"}).value_or(0);
    read.total_bytes = json_unsigned(*details, {"quota", "total"}).value_or(0);
  }
  return read;
}

}  // namespace olvane::cloud

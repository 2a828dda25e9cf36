// The failure text of a transfer of several files that stopped at one of
// them: the files done before it stay where they went (on the PC, the phone
// or the cloud, and freed on the phone when asked), so the text says how
// many that is before the failure itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace olvane::mirtal {

// "{kept} de {total} copiados; " followed by `failure` when `kept` files were
// done before the failing one; `failure` alone when none was.
[[nodiscard]] std::string partial_transfer_failure(std::uint64_t kept, std::uint64_t total,
                                                   std::string failure);

// How many of `paths` name a phone file ("mirtal://file/<id>"): the total of
// a transfer from the phone.
[[nodiscard]] std::uint64_t count_phone_files(const std::vector<std::string>& paths);

}  // namespace olvane::mirtal

// The cloud vault's reader on arbitrary plain text: whatever it accepts must
// come back unchanged through its writer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cloud/cloud_vault.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto sessions = olvane::cloud::read_vault_sessions(text);
  if (!sessions) return 0;
  const auto again =
      olvane::cloud::read_vault_sessions(olvane::cloud::write_vault_sessions(*sessions));
  if (!again || *again != *sessions) __builtin_trap();
  return 0;
}

// A provider's account-details answer on arbitrary bytes: the first byte
// picks Drive or Graph, the rest is the body. Whatever the bytes, the reader
// answers (never a crash, never a stack or memory blow-up on deep nesting);
// what it accepts is JSON of at most the depth limit with the account's
// object.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cloud/cloud_account_details.h"
#include "json/bounded_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using olvane::cloud::CloudProvider;
  const CloudProvider provider = (data[0] & 1) ? CloudProvider::kOnedrive : CloudProvider::kGdrive;
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto details = olvane::cloud::read_account_details(provider, body);
  if (!details) {
    if (details.error().text.empty()) __builtin_trap();
    return 0;
  }
  const auto parsed = olvane::json::parse_bounded(body);
  if (!parsed || !parsed->is_object()) __builtin_trap();
  if (!parsed->contains(provider == CloudProvider::kGdrive ? "user" : "owner")) __builtin_trap();
  return 0;
}

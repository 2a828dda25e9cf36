// A provider's listing answer on arbitrary bytes: the first byte picks Drive
// or Graph, the rest is the body. Whatever is accepted must give one node per
// entry, each under the provider's prefix with a non-empty id.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cloud/cloud_listing_items.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using olvane::cloud::CloudProvider;
  const CloudProvider provider = (data[0] & 1) ? CloudProvider::kOnedrive : CloudProvider::kGdrive;
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto listed = olvane::cloud::parse_listed_items(provider, "root", body);
  if (!listed) return 0;
  if (listed->entries.size() != listed->nodes.size()) __builtin_trap();
  for (std::size_t i = 0; i < listed->entries.size(); ++i) {
    const auto& [id, node] = listed->nodes[i];
    if (id.empty()) __builtin_trap();
    if (listed->entries[i].path != olvane::cloud::cloud_path_of(provider, id)) __builtin_trap();
    if (listed->entries[i].is_dir != node.is_dir) __builtin_trap();
  }
  return 0;
}

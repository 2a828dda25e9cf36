// The phone's manifest reader on arbitrary bytes: it reads exactly the bodies
// that are JSON, and every record it keeps has an id.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "mirtal/manifest_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto files = olvane::mirtal::read_manifest_body(body);
  if (files.has_value() != nlohmann::json::accept(body)) __builtin_trap();
  if (!files) return 0;
  for (const auto& file : *files)
    if (file.id.empty()) __builtin_trap();
  return 0;
}

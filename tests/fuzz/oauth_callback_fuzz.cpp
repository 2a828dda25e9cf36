// The browser sign-in's callback reader on arbitrary bytes from the loopback
// listener: whatever arrives yields a query or the invalid-address text, and
// only a callback that carries the flow's state is answered with success.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cloud/cloud_oauth_callback.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (olvane::cloud::callback_arrived(bytes, true) != (size > 0)) __builtin_trap();
  constexpr std::string_view kState = "0123456789abcdef0123456789abcdef";
  const auto query = olvane::cloud::read_callback(bytes);
  if (!query) {
    if (!query.error().text.starts_with("Callback URL inválida: ")) __builtin_trap();
    return 0;
  }
  const auto code = olvane::cloud::callback_code(*query, kState);
  if (code.has_value() != olvane::cloud::callback_succeeded(*query, kState)) __builtin_trap();
  if (code && query->state != kState) __builtin_trap();
  return 0;
}

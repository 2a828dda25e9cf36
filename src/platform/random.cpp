#include "platform/random.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace olvane::platform {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

std::array<std::byte, 16> uuid_v4_bytes() {
  std::array<std::byte, 16> bytes{};
  fill_random(bytes);
  bytes[6] = (bytes[6] & std::byte{0x0F}) | std::byte{0x40};  // version 4
  bytes[8] = (bytes[8] & std::byte{0x3F}) | std::byte{0x80};  // RFC 4122 variant
  return bytes;
}

void append_hex(std::string& out, std::byte value) {
  const auto bits = std::to_integer<unsigned>(value);
  out += kHexDigits[bits >> 4];
  out += kHexDigits[bits & 0xF];
}

}  // namespace

void fill_random(std::span<std::byte> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    const ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<std::size_t>(got);
  }
}

std::string uuid_v4() {
  const auto bytes = uuid_v4_bytes();
  std::string out;
  out.reserve(36);
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    if (index == 4 || index == 6 || index == 8 || index == 10) out += '-';
    append_hex(out, bytes[index]);
  }
  return out;
}

std::string random_token() {
  std::string out;
  out.reserve(64);
  for (int uuid = 0; uuid < 2; ++uuid) {
    for (const std::byte value : uuid_v4_bytes()) append_hex(out, value);
  }
  return out;
}

}  // namespace olvane::platform

/*
 * Draws random bytes from the kernel with getrandom(2) and turns them into the identifier forms
 * declared in the header. fill_random is the one source of randomness. uuid_v4_bytes stamps the
 * version and variant bits onto 16 drawn bytes; uuid_v4 writes them with hyphens, and random_token
 * writes two such draws without hyphens. unique_token draws only once per process and after that
 * just counts.
 */
#include "platform/random.h"

#include <sys/random.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace olvane::platform {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Byte 6 keeps its low nibble under a high nibble of 4, and byte 8 keeps its low six bits under a
// top pair of 10. For example, 0xA7 becomes 0x47 and 0xFF becomes 0xBF.
std::array<std::byte, 16> uuid_v4_bytes() {
  std::array<std::byte, 16> bytes{};
  fill_random(bytes);
  bytes[6] = (bytes[6] & std::byte{0x0F}) | std::byte{0x40};  // version 4
  bytes[8] = (bytes[8] & std::byte{0x3F}) | std::byte{0x80};  // RFC 4122 variant
  return bytes;
}

// The high nibble goes first, so 0x4F appends "4f".
void append_hex(std::string& out, std::byte value) {
  const auto bits = std::to_integer<unsigned>(value);
  out += kHexDigits[bits >> 4];
  out += kHexDigits[bits & 0xF];
}

// The finaliser of splitmix64: a bijection on 64-bit values, so distinct
// counter values give distinct tokens.
std::uint64_t mixed(std::uint64_t value) {
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
  return value ^ (value >> 31);
}

std::uint64_t random_start() {
  std::uint64_t start = 0;
  fill_random(std::as_writable_bytes(std::span(&start, 1)));
  return start;
}

}  // namespace

void fill_random(std::span<std::byte> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    // A call may fill less than was asked, so each pass resumes at `filled`. EINTR is retried and
    // any other error throws.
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
    // Hyphens before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits: 32 digits plus 4
    // hyphens make the 36 reserved.
    if (index == 4 || index == 6 || index == 8 || index == 10) out += '-';
    append_hex(out, bytes[index]);
  }
  return out;
}

std::string random_token() {
  std::string out;
  out.reserve(64);
  // Each UUID keeps 6 fixed bits, so 244 of the token's 256 bits are random.
  for (int uuid = 0; uuid < 2; ++uuid) {
    for (const std::byte value : uuid_v4_bytes()) append_hex(out, value);
  }
  return out;
}

std::string unique_token() {
  // Both statics are set up once, thread-safely. The counter needs only fetch_add's uniqueness,
  // not ordering, hence relaxed. The sum wraps modulo 2^64 and mixed is one-to-one, so a value
  // repeats only after 2^64 calls.
  static const std::uint64_t start = random_start();
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t value = mixed(start + counter.fetch_add(1, std::memory_order_relaxed));
  std::string out(16, '0');
  // Digits are filled from the right, lowest nibble first. 16 digits use up all 64 bits and keep
  // leading zeros.
  for (auto digit = out.rbegin(); digit != out.rend(); ++digit, value >>= 4)
    *digit = kHexDigits[value & 0xF];
  return out;
}

}  // namespace olvane::platform

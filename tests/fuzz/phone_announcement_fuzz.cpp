// A discovery datagram on arbitrary bytes, from a local or a public address
// (the first byte picks it): a phone is only ever read from a local address,
// with a port in range, a name of at most 60 code points and a local USB
// address or none.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mirtal/announcement.h"
#include "mirtal/local_host.h"
#include "mirtal/mirtal_session.h"

namespace {

std::size_t code_points(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using namespace olvane::mirtal;
  const std::string_view source = (data[0] & 1) ? "8.8.8.8" : "192.168.1.20";
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto device = read_announcement(source, bytes, 1000);
  if (!device) return 0;
  if (!is_local_host(source) || device->ip != source) __builtin_trap();
  if (device->port < 1024 && device->port != kDefaultPhonePort) __builtin_trap();
  if (code_points(device->device) > kMaxDeviceNameChars) __builtin_trap();
  if (!device->usb_ip.empty() && !is_local_host(device->usb_ip)) __builtin_trap();
  return 0;
}

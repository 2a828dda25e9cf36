#include "platform/error_text.h"

#include <cerrno>

namespace olvane::platform {
namespace {

constexpr std::uint32_t kFail = 0x80004005;

bool is_errno(std::error_code error) {
  return error.category() == std::generic_category() || error.category() == std::system_category();
}

std::string hex8(std::uint32_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(8, '0');
  for (int index = 7; index >= 0; --index) {
    out[static_cast<std::size_t>(index)] = kDigits[value & 0xF];
    value >>= 4;
  }
  return out;
}

}  // namespace

std::string io_error_text(std::error_code error) {
  return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

std::uint32_t hresult_for(std::error_code error) {
  if (!is_errno(error)) return kFail;
  switch (error.value()) {
    case ENOENT:
      return 0x80070002;
    case ENOTDIR:
      return 0x80070003;
    case EACCES:
    case EPERM:
      return 0x80070005;
    case EEXIST:
      return 0x800700B7;
    case EBUSY:
      return 0x80070020;
    case ENOSPC:
      return 0x80070070;
    default:
      return kFail;
  }
}

std::string windows_error_text(std::error_code error) {
  return error.message() + " (0x" + hex8(hresult_for(error)) + ")";
}

}  // namespace olvane::platform

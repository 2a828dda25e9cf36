#include "platform/error_text.h"

#include <cerrno>

namespace olvane::platform {
namespace {

constexpr std::uint32_t kFail = 0x80004005;

bool is_errno(std::error_code error) {
  return error.category() == std::generic_category() || error.category() == std::system_category();
}

}  // namespace

std::string io_error_text(std::error_code error) {
  if (!is_errno(error)) return error.message();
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

}  // namespace olvane::platform

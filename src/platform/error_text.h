// The suffixes that failure texts carry when an operating-system call failed.
//
// An I/O failure reads "<system message> (os error N)"; a failure shown as a
// Windows error reads "<system message> (0xHHHHHHHH)" with the HRESULT that
// stands for the errno. Pure functions: they never block.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace olvane::platform {

// "No such file or directory (os error 2)".
[[nodiscard]] std::string io_error_text(std::error_code error);

// The HRESULT for an errno: ENOENT 0x80070002, ENOTDIR 0x80070003,
// EACCES/EPERM 0x80070005, EEXIST 0x800700B7, EBUSY 0x80070020,
// ENOSPC 0x80070070, anything else 0x80004005 (E_FAIL).
[[nodiscard]] std::uint32_t hresult_for(std::error_code error);

// "No such file or directory (0x80070002)".
[[nodiscard]] std::string windows_error_text(std::error_code error);

}  // namespace olvane::platform

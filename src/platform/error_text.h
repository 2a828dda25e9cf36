// The suffixes that failure texts carry when an operating-system call failed.
//
// A failure reads "<system message> (os error N)" with its errno, the message
// in Spanish for the common errors, or the message alone when it has no errno (a launcher's own
// failure, say): the texts users see carry the code the system gave, never a Windows code made up
// for it. Pure functions: they never block.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace olvane::platform {

// The system's message for an errno in Spanish whatever the process locale:
// "No existe el archivo o la carpeta" for ENOENT, "Acceso denegado" for
// EACCES; strerror's text for the errors users rarely meet, and the category's
// own message for an error that is no errno.
[[nodiscard]] std::string system_error_message(std::error_code error);

// "No existe el archivo o la carpeta (os error 2)"; "No hay ninguna aplicación
// asociada para abrir este elemento" for an error of a category of our own.
[[nodiscard]] std::string io_error_text(std::error_code error);

// ENOENT: the error of a path that is not there, or that no drive maps.
[[nodiscard]] std::error_code not_found_error();

// The HRESULT for an errno, for the codes the emulated registry reports:
// ENOENT 0x80070002, ENOTDIR 0x80070003, EACCES/EPERM 0x80070005, EEXIST
// 0x800700B7, EBUSY 0x80070020, ENOSPC 0x80070070, anything else 0x80004005
// (E_FAIL).
[[nodiscard]] std::uint32_t hresult_for(std::error_code error);

}  // namespace olvane::platform

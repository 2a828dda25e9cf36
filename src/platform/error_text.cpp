/*
 * Turns std::error_code values into the texts and HRESULTs users see. A code of the generic or
 * system category is treated as an errno. system_error_message looks it up in a fixed Spanish
 * table and otherwise uses error.message(). io_error_text adds the number as "(os error N)", and
 * hresult_for switches on a few errno values. A code of any other category keeps its own message
 * and maps to kFail.
 */
#include "platform/error_text.h"

#include <cerrno>
#include <string_view>

namespace olvane::platform {
namespace {

constexpr std::uint32_t kFail = 0x80004005;

struct SpanishText {
  int code;
  std::string_view text;
};

// The system errors users meet, in the interface's language whatever the
// process locale; strerror gives the rest.
constexpr SpanishText kSpanishTexts[] = {
    {ENOENT, "No existe el archivo o la carpeta"},
    {EACCES, "Acceso denegado"},
    {EPERM, "Acceso denegado"},
    {EEXIST, "Ya existe un archivo o carpeta con ese nombre"},
    {ENOTEMPTY, "La carpeta no está vacía"},
    {ENOSPC, "No queda espacio en el disco"},
    {EDQUOT, "Se superó la cuota de disco"},
    {EROFS, "La unidad es de solo lectura"},
    {ENAMETOOLONG, "El nombre es demasiado largo"},
    {EMLINK, "Demasiados enlaces"},
    {ELOOP, "Demasiados niveles de enlaces simbólicos"},
    {EBUSY, "El recurso está en uso"},
    {ETXTBSY, "El archivo está en uso por un programa en ejecución"},
    {EISDIR, "Es una carpeta"},
    {ENOTDIR, "No es una carpeta"},
    {EINVAL, "Argumento no válido"},
    {EIO, "Error de entrada/salida"},
    {EMFILE, "Demasiados archivos abiertos"},
    {ENFILE, "Demasiados archivos abiertos en el sistema"},
    {EXDEV, "El origen y el destino están en unidades distintas"},
    {EFBIG, "El archivo es demasiado grande"},
    {ENOMEM, "No hay memoria suficiente"},
    {EAGAIN, "Recurso no disponible temporalmente"},
    {ENOTSUP, "Operación no admitida"},
    {ECONNREFUSED, "Conexión rechazada"},
    {ECONNRESET, "La conexión se restableció"},
    {ETIMEDOUT, "Se agotó el tiempo de espera de la conexión"},
    {EADDRINUSE, "La dirección ya está en uso"},
    {EHOSTUNREACH, "No se puede llegar al equipo"},
    {ENETUNREACH, "No se puede llegar a la red"},
    {EPIPE, "La conexión se cerró"},
};

// On Linux both categories carry errno values, so a code from either one is looked up by its
// number.
bool is_errno(std::error_code error) {
  return error.category() == std::generic_category() || error.category() == std::system_category();
}

}  // namespace

std::string system_error_message(std::error_code error) {
  if (is_errno(error)) {
    // Linear scan over the table. EACCES and EPERM have separate rows with the same text, so
    // either finds a match.
    for (const SpanishText& known : kSpanishTexts)
      if (known.code == error.value()) return std::string(known.text);
  }
  return error.message();
}

std::string io_error_text(std::error_code error) {
  if (!is_errno(error)) return error.message();
  // A code of another category returned above, so only an errno ever gets the "(os error N)"
  // suffix with its number.
  return system_error_message(error) + " (os error " + std::to_string(error.value()) + ")";
}

std::error_code not_found_error() {
  return std::make_error_code(std::errc::no_such_file_or_directory);
}

std::uint32_t hresult_for(std::error_code error) {
  // A code of another category has no errno to switch on, so it gets kFail, as does any errno not
  // listed below.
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

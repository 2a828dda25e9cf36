/*
 * Checks the translations of std::error_code. io_error_text gives common errno values Spanish text
 * with an "(os error N)" suffix, whether they come in the generic or the system category. For the
 * launcher's own category, both io_error_text and system_error_message give Spanish text with no
 * suffix. hresult_for maps errno values to fixed 32-bit codes. Codes from an unrelated category
 * fall back to their own message() text, or to the catch-all code.
 */
#include "platform/error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <string>
#include <system_error>
#include <utility>

#include "platform/launcher.h"

namespace olvane::platform {
namespace {

TEST(ErrorText, SpanishTextsOfCommonErrorsWhateverTheLocale) {
  // The process runs in the C locale, whose strerror texts are English.
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  struct Case {
    int code;
    std::string text;
  };
  // EPERM and EACCES share one text but keep their own numbers in the suffix.
  const Case cases[] = {
      {ENOENT, "No existe el archivo o la carpeta (os error 2)"},
      {EACCES, "Acceso denegado (os error 13)"},
      {EPERM, "Acceso denegado (os error 1)"},
      {EEXIST, "Ya existe un archivo o carpeta con ese nombre (os error 17)"},
      {ENOTEMPTY, "La carpeta no está vacía (os error 39)"},
      {ENOSPC, "No queda espacio en el disco (os error 28)"},
      {EDQUOT, "Se superó la cuota de disco (os error 122)"},
      {EROFS, "La unidad es de solo lectura (os error 30)"},
      {ENAMETOOLONG, "El nombre es demasiado largo (os error 36)"},
      {EMLINK, "Demasiados enlaces (os error 31)"},
      {ELOOP, "Demasiados niveles de enlaces simbólicos (os error 40)"},
      {EBUSY, "El recurso está en uso (os error 16)"},
      {ETXTBSY, "El archivo está en uso por un programa en ejecución (os error 26)"},
      {EISDIR, "Es una carpeta (os error 21)"},
      {ENOTDIR, "No es una carpeta (os error 20)"},
      {EINVAL, "Argumento no válido (os error 22)"},
      {EIO, "Error de entrada/salida (os error 5)"},
      {EMFILE, "Demasiados archivos abiertos (os error 24)"},
      {ENFILE, "Demasiados archivos abiertos en el sistema (os error 23)"},
      {EXDEV, "El origen y el destino están en unidades distintas (os error 18)"},
      {EFBIG, "El archivo es demasiado grande (os error 27)"},
      {ENOMEM, "No hay memoria suficiente (os error 12)"},
      {EAGAIN, "Recurso no disponible temporalmente (os error 11)"},
      {ENOTSUP, "Operación no admitida (os error 95)"},
      {ECONNREFUSED, "Conexión rechazada (os error 111)"},
      {ECONNRESET, "La conexión se restableció (os error 104)"},
      {ETIMEDOUT, "Se agotó el tiempo de espera de la conexión (os error 110)"},
      {EADDRINUSE, "La dirección ya está en uso (os error 98)"},
      {EHOSTUNREACH, "No se puede llegar al equipo (os error 113)"},
      {ENETUNREACH, "No se puede llegar a la red (os error 101)"},
      {EPIPE, "La conexión se cerró (os error 32)"},
      // The rest keep the system's own text.
      {ENOEXEC, "Exec format error (os error 8)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Both categories must give the same text, so a value is translated whichever of the two
    // carries it.
    EXPECT_EQ(io_error_text(std::error_code(c.code, std::generic_category())), c.text);
    EXPECT_EQ(io_error_text(std::error_code(c.code, std::system_category())), c.text);
  }
  // io_errc::stream belongs to neither errno category, so both functions must return its message()
  // unchanged.
  const std::error_code foreign = std::make_error_code(std::io_errc::stream);
  EXPECT_EQ(io_error_text(foreign), foreign.message());
  EXPECT_EQ(system_error_message(foreign), foreign.message());
}

// The categories of our own carry the text the user reads: Spanish, with no
// errno suffix, for every value including one no failure uses.
TEST(ErrorText, SpanishTextsOfOurOwnCategories) {
  struct Case {
    std::error_code error;
    std::string text;
  };
  // Values 0 and 99 match no LaunchError constant, yet both get the category's catch-all text.
  const Case cases[] = {
      {make_error_code(LaunchError::kNoApplication),
       "No hay ninguna aplicación asociada para abrir este elemento"},
      {make_error_code(LaunchError::kNoFileManager),
       "Ningún administrador de archivos ofrece una ventana de propiedades"},
      {std::error_code(0, launch_category()), "Error desconocido al iniciar el programa"},
      {std::error_code(99, launch_category()), "Error desconocido al iniciar el programa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error.value());
    // Both functions must return the same text for this category.
    EXPECT_EQ(io_error_text(c.error), c.text);
    EXPECT_EQ(system_error_message(c.error), c.text);
  }
}

TEST(ErrorText, RegistryCodesOfErrnos) {
  // EPERM and EACCES map to the same code. EIO shares its value with the unrelated-category code
  // checked last, which is the catch-all.
  const std::pair<int, std::uint32_t> cases[] = {
      {ENOENT, 0x80070002}, {ENOTDIR, 0x80070003}, {EACCES, 0x80070005}, {EPERM, 0x80070005},
      {EEXIST, 0x800700B7}, {EBUSY, 0x80070020},   {ENOSPC, 0x80070070}, {EIO, 0x80004005},
  };
  for (const auto& [code, hresult] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(hresult_for(std::error_code(code, std::generic_category())), hresult);
  }
  EXPECT_EQ(hresult_for(std::make_error_code(std::io_errc::stream)), 0x80004005u);
}

}  // namespace
}  // namespace olvane::platform

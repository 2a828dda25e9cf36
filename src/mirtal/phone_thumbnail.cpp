#include "mirtal/phone_thumbnail.h"

#include "preview/image_fit.h"

namespace olvane::mirtal {

Result<std::string> make_phone_thumbnail(const std::string& bytes) {
  // No extension: a phone's name for a file says nothing of its format.
  auto fitted = preview::decode_fitted(bytes, "");
  if (!fitted) {
    if (fitted.error() == preview::DecodeFailure::kTooLarge)
      return fail("Imagen demasiado grande para miniatura rápida");
    return fail("Imagen no reconocida");
  }
  auto jpeg = preview::encode_jpeg(preview::to_rgb8(*fitted));
  if (!jpeg) return fail("No se pudo codificar la miniatura");
  return std::move(*jpeg);
}

}  // namespace olvane::mirtal

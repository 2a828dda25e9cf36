/*
 * Gives each provider the name messages use, falling back to Google Drive.
 */
#include "cloud/cloud_provider_kind.h"

namespace olvane::cloud {

std::string provider_label(CloudProvider provider) {
  switch (provider) {
    case CloudProvider::kGdrive:
      break;
    case CloudProvider::kOnedrive:
      return "OneDrive";
  }
  return "Google Drive";
}

}  // namespace olvane::cloud

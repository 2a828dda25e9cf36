/*
 * Recognises cloud paths. The scheme prefix picks the provider, and what follows becomes the item
 * id once its slashes and white space are stripped, or "root" when nothing is left.
 */
#include "cloud/cloud_path.h"

#include "platform/text_case.h"

namespace olvane::cloud {
namespace {

std::string_view trim_slashes(std::string_view text) {
  while (!text.empty() && text.front() == '/') text.remove_prefix(1);
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<CloudLocation> parse_cloud_path(std::string_view text) {
  const std::string_view trimmed = platform::trim_unicode_whitespace(text);
  CloudLocation location;
  std::string_view rest;
  if (trimmed.starts_with("gdrive://")) {
    location.provider = CloudProvider::kGdrive;
    rest = trimmed.substr(9);
  } else if (trimmed.starts_with("onedrive://")) {
    location.provider = CloudProvider::kOnedrive;
    rest = trimmed.substr(11);
  } else {
    return std::nullopt;
  }
  const std::string_view id = platform::trim_unicode_whitespace(trim_slashes(rest));
  location.item_id = id.empty() ? "root" : std::string(id);
  return location;
}

}  // namespace olvane::cloud

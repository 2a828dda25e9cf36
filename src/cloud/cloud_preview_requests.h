// What a cloud preview or thumbnail asks of the providers, and how the item is
// shown: the content, export and thumbnail addresses, the classes of an item,
// and which thumbnail hosts may see the access token. Pure: any thread.
#pragma once

#include <string>
#include <string_view>

#include "cloud/cloud_endpoints.h"
#include "cloud/cloud_provider.h"

namespace olvane::cloud {

inline constexpr std::string_view kGoogleNativePrefix = "application/vnd.google-apps.";

// How a previewed item is shown, from its lower-case extension and its
// effective MIME type; an item may be in several classes.
struct PreviewClasses {
  bool image = false;
  bool pdf = false;
  bool text = false;
};

[[nodiscard]] PreviewClasses classify_preview(std::string_view extension, std::string_view mime);

// The bytes of an item: Drive "files/<id>?alt=media" or, for a Google
// document, "files/<id>/export?mimeType=application/pdf"; Graph
// "items/<id>/content". The id is one percent-encoded path segment.
[[nodiscard]] std::string content_url(const CloudEndpoints& endpoints, CloudProvider provider,
                                      std::string_view id, bool google_native);

// Graph's medium thumbnail of an item, asked when the listed one fails.
[[nodiscard]] std::string graph_thumbnail_url(const CloudEndpoints& endpoints, std::string_view id);

// A Drive thumbnail address asked at 360 pixels: a final "=s220" becomes
// "=s360".
[[nodiscard]] std::string drive_thumbnail_size(std::string url);

// Whether a Drive thumbnail address may receive the access token: https to a
// host that is, or ends in "." and, googleusercontent.com, googleapis.com or
// google.com (no user part, any port), or an address under the Drive API base
// of a test run.
[[nodiscard]] bool thumbnail_gets_bearer(std::string_view url, const CloudEndpoints& endpoints);

}  // namespace olvane::cloud

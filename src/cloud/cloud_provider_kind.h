// CloudProvider alone: the two cloud drives an account can be connected to,
// for code that names a provider without reading it from command arguments,
// and the name messages show.
#pragma once

#include <string>

namespace olvane::cloud {

enum class CloudProvider { kGdrive, kOnedrive };

// "Google Drive" or "OneDrive", as messages name it.
[[nodiscard]] std::string provider_label(CloudProvider provider);

}  // namespace olvane::cloud

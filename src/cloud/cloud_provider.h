// CloudProvider: the two cloud drives an account can be connected to. The
// wire names ("gdrive", "onedrive") are ArgEnum<CloudProvider>::kVariants in
// enumerator order; provider_label gives the name messages show.
#pragma once

#include <array>
#include <string_view>

#include "bridge/arg_convert.h"
#include "cloud/cloud_provider_kind.h"

namespace olvane::cloud {

// "Google Drive" or "OneDrive".
[[nodiscard]] std::string_view provider_label(CloudProvider provider);

}  // namespace olvane::cloud

namespace olvane::bridge {

template <>
struct ArgEnum<cloud::CloudProvider> {
  static constexpr std::array<std::string_view, 2> kVariants = {"gdrive", "onedrive"};
};

}  // namespace olvane::bridge

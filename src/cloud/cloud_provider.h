// CloudProvider as command arguments read it: the wire names ("gdrive",
// "onedrive") are ArgEnum<CloudProvider>::kVariants in enumerator order.
#pragma once

#include <array>
#include <string_view>

#include "bridge/arg_convert.h"
#include "cloud/cloud_provider_kind.h"

namespace olvane::bridge {

template <>
struct ArgEnum<cloud::CloudProvider> {
  static constexpr std::array<std::string_view, 2> kVariants = {"gdrive", "onedrive"};
};

}  // namespace olvane::bridge

// Reads PcShareConfig from the `config` argument, as an object or as an
// array of its five fields, all required.
#pragma once

#include "bridge/arg_convert.h"
#include "pc_share/pc_share_config.h"

namespace olvane::bridge {

template <>
struct ArgRecord<pc_share::PcShareConfig> {
  static Converted<pc_share::PcShareConfig> read(const ArgValue& value);
};

}  // namespace olvane::bridge

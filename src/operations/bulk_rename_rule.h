// BulkRenameRule: how a bulk rename turns each name into its new one (find
// and replace, a case change, prefix, suffix and a running number). Read
// from the `rule` argument as an object or as an array of its ten fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bridge/arg_convert.h"

namespace olvane::operations {

struct BulkRenameRule {
  std::string find{};
  std::string replace{};
  bool use_regex = false;
  bool case_sensitive = false;
  std::string prefix{};
  std::string suffix{};
  std::string case_mode{};                        // "lower", "upper", "title"; other: no change
  std::optional<std::int64_t> numbering_start{};  // none: no numbering
  std::uint64_t numbering_pad = 0;
  bool include_extension = false;

  bool operator==(const BulkRenameRule&) const = default;
};

}  // namespace olvane::operations

namespace olvane::bridge {

template <>
struct ArgRecord<operations::BulkRenameRule> {
  static Converted<operations::BulkRenameRule> read(const ArgValue& value);
};

}  // namespace olvane::bridge

// The two enumerations a queued file operation is made with: what it does
// and how copy and move settle a name that already exists at the target.
// Their wire names are the lower-case texts in ArgEnum<...>::kVariants, in
// enumerator order.
#pragma once

#include <array>
#include <string_view>

#include "bridge/arg_convert.h"

namespace olvane::operations {

enum class OperationKind { kCopy, kMove, kDelete, kCompressZip, kExtractZip };

enum class ConflictStrategy { kRename, kOverwrite, kSkip };

}  // namespace olvane::operations

namespace olvane::bridge {

template <>
struct ArgEnum<operations::OperationKind> {
  static constexpr std::array<std::string_view, 5> kVariants = {"copy", "move", "delete",
                                                                "compress_zip", "extract_zip"};
};

template <>
struct ArgEnum<operations::ConflictStrategy> {
  static constexpr std::array<std::string_view, 3> kVariants = {"rename", "overwrite", "skip"};
};

}  // namespace olvane::bridge

// Reading the body of GET /api/manifest into ManifestFile records, straight
// from the bytes (no JSON tree is built: a manifest may list 100,000 files).
//
// A body that is not an object, or has no "files" array, is an empty list.
// Each element of "files" that is an object with a non-empty text "id" is
// one record, in order; the others are skipped. A member that is absent or
// of another type takes its default (name "archivo", MIME type
// "application/octet-stream", category "Otros", sizes and times 0); a size
// must be a non-negative integer, a time an integer within 64 signed bits.
// When a key appears twice, the last one counts. Pure: any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirtal/manifest.h"
#include "platform/result.h"

namespace olvane::mirtal {

// The records, or the parser's description when the body is not JSON.
[[nodiscard]] tl::expected<std::vector<ManifestFile>, std::string> read_manifest_body(
    std::string_view body);

}  // namespace olvane::mirtal

// GET /pc-api/stream: one local file to the phone, whole or one byte range,
// with its SHA-256 in a header when asked for; cloud paths answer through the
// cloud drives. The file is opened once through the path policy and every
// byte (the hash's too) is read from that one descriptor, so what was checked
// is what is sent; only regular files are served. The body never runs past
// the Content-Length announced: a file that grows is cut there, one that
// shrinks ends the connection short.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc_share/path_policy.h"
#include "pc_share/share_range.h"
#include "pc_share/share_routes.h"

namespace olvane::pc_share {

// Whole files up to this size get "X-File-SHA256" when asked for.
inline constexpr std::uint64_t kHashSizeLimit = 536'870'912;

// The SHA-256 of the first `size` bytes of the open file, 64 lower-case hex
// digits; none when a read fails or the file ends sooner. Blocks (hashing
// lane).
[[nodiscard]] std::optional<std::string> hash_file_sha256(int fd, std::uint64_t size);

// Writes the 200 or 206 reply of an open regular file; the failure is the
// text of the first I/O error, or of a file that ended before the announced
// length (the reply is then cut short).
runtime::Task<Result<void>> stream_file(ShareConnection& connection, const AllowedFile& file,
                                        std::optional<std::string_view> range, bool with_hash);

runtime::Task<Result<void>> stream_route(RouteContext& context);

}  // namespace olvane::pc_share

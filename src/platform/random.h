// Random identifiers and secrets from the kernel's generator (getrandom(2)).
//
// Used for operation ids (UUIDs), for tokens that guard local servers and for
// the names of temporary files.
// Calls may block only while the kernel's generator is not yet seeded, which
// happens at early boot alone; callable from any thread.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace olvane::platform {

// Fills `out` with random bytes; throws std::system_error if the kernel
// refuses, which does not happen on a working system.
void fill_random(std::span<std::byte> out);

// A version 4 UUID, lower-case and hyphenated: "1b4e28ba-2fa1-41d2-883f-0016d3cca427".
[[nodiscard]] std::string uuid_v4();

// Two version 4 UUIDs written as 32 lower-case hex digits each, without
// hyphens, one after the other: 64 characters.
[[nodiscard]] std::string random_token();

// 16 lower-case hex digits that no other call in this process returns: a
// counter started at a random point drawn once per process, scrambled by a
// one-to-one mix. Keeps names apart across processes without a draw per
// call; not a secret (for names that are created exclusively anyway).
[[nodiscard]] std::string unique_token();

}  // namespace olvane::platform

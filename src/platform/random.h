// Random identifiers and secrets from the kernel's generator (getrandom(2)).
//
// Used for operation ids (UUIDs) and for tokens that guard local servers.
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

}  // namespace olvane::platform

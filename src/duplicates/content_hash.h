// BLAKE3 fingerprints of a regular file for the duplicate finder: a sample
// of its head and tail, and its whole contents. Only regular files are
// opened (a FIFO or a device is refused before open()).
//
// Blocking reads; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace olvane::duplicates {

inline constexpr std::uint64_t kHeadBytes = 16'384;
inline constexpr std::uint64_t kTailBytes = 4'096;
inline constexpr std::uint64_t kTailFrom = 20'480;  // sizes above this also hash the tail
inline constexpr std::size_t kFullHashChunk = 262'144;

using Digest = std::array<std::uint8_t, 32>;

// The first min(size, 16 KiB) bytes and, for sizes above 20 KiB, the last
// 4 KiB of the file now; none when it cannot be opened or ends early.
[[nodiscard]] std::optional<Digest> head_and_tail_hash(const std::string& posix_path,
                                                       std::uint64_t size);

// Every byte of the file, in 256 KiB reads; none on any failure.
[[nodiscard]] std::optional<Digest> full_hash(const std::string& posix_path);

[[nodiscard]] std::string to_hex(const Digest& digest);

}  // namespace olvane::duplicates

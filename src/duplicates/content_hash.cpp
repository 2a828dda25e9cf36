/*
 * Computes BLAKE3 digests of files for comparing contents: a cheap sample of the head and tail,
 * and a full pass in 256 KiB chunks. Both return none on any open or read failure. `to_hex`
 * renders a digest as lower-case text.
 */
#include "duplicates/content_hash.h"

#include <memory>

#include "blake3.h"
#include "platform/readable_file.h"

namespace olvane::duplicates {
namespace {

Digest finish(blake3_hasher& hasher) {
  Digest digest;
  blake3_hasher_finalize(&hasher, digest.data(), digest.size());
  return digest;
}

}  // namespace

std::optional<Digest> head_and_tail_hash(const std::string& posix_path, std::uint64_t size) {
  auto file = platform::ReadableFile::open(posix_path);
  if (!file) return std::nullopt;
  char buffer[kHeadBytes];
  blake3_hasher hasher;
  blake3_hasher_init(&hasher);
  // A file of size 10000 hashes its first 10000 bytes only; a file of size 30000 hashes its first
  // 16384 bytes and then its last 4096.
  const std::size_t head = static_cast<std::size_t>(std::min(size, kHeadBytes));
  if (!file->read_exact_at(0, buffer, head)) return std::nullopt;
  blake3_hasher_update(&hasher, buffer, head);
  if (size > kTailFrom) {
    // The tail is placed from the file's size at read time, not from `size`; a file now shorter
    // than 4096 bytes gives none.
    const auto end = file->size();
    if (!end || *end < kTailBytes) return std::nullopt;
    if (!file->read_exact_at(*end - kTailBytes, buffer, kTailBytes)) return std::nullopt;
    blake3_hasher_update(&hasher, buffer, kTailBytes);
  }
  return finish(hasher);
}

std::optional<Digest> full_hash(const std::string& posix_path) {
  auto file = platform::ReadableFile::open(posix_path);
  if (!file) return std::nullopt;
  // One buffer per thread of the data-parallel pool, reused across files.
  thread_local const std::unique_ptr<char[]> buffer =
      std::make_unique_for_overwrite<char[]>(kFullHashChunk);
  blake3_hasher hasher;
  blake3_hasher_init(&hasher);
  for (;;) {
    const auto got = file->read_some(buffer.get(), kFullHashChunk);
    if (!got) return std::nullopt;
    // A read of zero bytes is taken as the end of the file.
    if (*got == 0) break;
    blake3_hasher_update(&hasher, buffer.get(), *got);
  }
  return finish(hasher);
}

std::string to_hex(const Digest& digest) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string out(digest.size() * 2, '0');
  for (std::size_t i = 0; i < digest.size(); ++i) {
    // High nibble first: byte 0xA7 becomes "a7", so the 32-byte digest gives 64 characters.
    out[i * 2] = kDigits[digest[i] >> 4];
    out[i * 2 + 1] = kDigits[digest[i] & 0xF];
  }
  return out;
}

}  // namespace olvane::duplicates

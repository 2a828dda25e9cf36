/*
 * Computes a file's BLAKE3 and SHA-256 digests in one read pass and writes them as JSON.
 * file_hashes maps the Windows path through PathMap, opens the file, and alternates two buffers.
 * SHA-256 runs as a task on a tbb task_group while BLAKE3 and the next read run on the calling
 * thread. Both digests are turned into lower-case hex by to_hex, and the elapsed time is recorded.
 */
#include "preview/file_hashes.h"

#include <openssl/evp.h>
#include <tbb/task_group.h>

#include <array>
#include <chrono>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "blake3.h"
#include "platform/error_text.h"
#include "platform/readable_file.h"

namespace olvane::preview {
namespace {

// Each byte becomes two digits, high nibble first, so 0x3a gives "3a" and a 32-byte digest gives
// 64 characters.
std::string to_hex(const unsigned char* bytes, std::size_t size) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string out(size * 2, '0');
  for (std::size_t i = 0; i < size; ++i) {
    out[i * 2] = kDigits[bytes[i] >> 4];
    out[i * 2 + 1] = kDigits[bytes[i] & 0xF];
  }
  return out;
}

std::error_code cancelled() { return std::make_error_code(std::errc::operation_canceled); }

}  // namespace

void write_file_hashes(json::Writer& writer, const FileHashes& hashes) {
  writer.begin_object();
  writer.key("blake3").string(hashes.blake3);
  writer.key("sha256").string(hashes.sha256);
  writer.key("elapsed_ms").u64(hashes.elapsed_ms);
  writer.end_object();
}

Result<FileHashes> file_hashes(const platform::PathMap& drives, std::string_view path,
                               std::stop_token stop) {
  const auto started = std::chrono::steady_clock::now();
  const auto posix = drives.to_posix(path);
  // A path that PathMap cannot map is reported as ENOENT, so it fails with the same open text as a
  // missing file.
  auto file = posix ? platform::ReadableFile::open(*posix)
                    : OsResult<platform::ReadableFile>(
                          os_error(static_cast<int>(std::errc::no_such_file_or_directory)));
  if (!file) return fail("No se pudo abrir archivo: " + platform::io_error_text(file.error()));

  blake3_hasher blake3;
  blake3_hasher_init(&blake3);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> sha256(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!sha256 || EVP_DigestInit_ex(sha256.get(), EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("OpenSSL has no SHA-256");
  // Two 1 MiB buffers: while SHA-256 digests a chunk on the data-parallel
  // pool, this thread feeds the same chunk to BLAKE3 and reads the next one
  // into the other buffer, so a chunk costs the slowest of the three rather
  // than their sum. Every chunk reaches both digests, in file order.
  std::array<std::vector<char>, 2> buffers{std::vector<char>(kHashBufferSize),
                                           std::vector<char>(kHashBufferSize)};
  tbb::task_group sha256_side;
  auto got = file->read_some(buffers[0].data(), kHashBufferSize);
  for (std::size_t current = 0; got && *got > 0; current ^= 1) {
    // Checked before each chunk's task starts; the previous task has already been waited for, so
    // returning here leaves no task using the buffers or the context.
    if (stop.stop_requested()) return fail(platform::io_error_text(cancelled()));
    const std::span<const char> chunk(buffers[current].data(), *got);
    // The span is captured by value and points only into buffers[current]. The read below fills
    // the other buffer, so the two never touch the same bytes.
    sha256_side.run(
        [&sha256, chunk] { EVP_DigestUpdate(sha256.get(), chunk.data(), chunk.size()); });
    blake3_hasher_update(&blake3, chunk.data(), chunk.size());
    got = file->read_some(buffers[current ^ 1].data(), kHashBufferSize);
    // Waiting here keeps SHA-256 updates in file order and one at a time on the context. It also
    // frees buffers[current] before the loop after next reads into it again.
    sha256_side.wait();
  }
  // A failed read discards both partial digests; a read of 0 bytes ends the loop normally.
  if (!got) return fail(platform::io_error_text(got.error()));
  unsigned char blake3_digest[BLAKE3_OUT_LEN];
  blake3_hasher_finalize(&blake3, blake3_digest, BLAKE3_OUT_LEN);
  unsigned char sha256_digest[EVP_MAX_MD_SIZE];
  unsigned int sha256_size = 0;
  EVP_DigestFinal_ex(sha256.get(), sha256_digest, &sha256_size);

  FileHashes hashes;
  hashes.blake3 = to_hex(blake3_digest, BLAKE3_OUT_LEN);
  hashes.sha256 = to_hex(sha256_digest, sha256_size);
  hashes.elapsed_ms =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - started)
                                     .count());
  return hashes;
}

}  // namespace olvane::preview

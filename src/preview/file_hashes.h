// A file's fingerprints for the quick look, the inspector and the MCP hash
// tool: BLAKE3 and SHA-256 computed together in one sequential pass.
//
// `file_hashes` blocks on the file system (blocking pool); the writer is pure.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>

#include "json/writer.h"
#include "platform/path_map.h"
#include "platform/result.h"

namespace olvane::preview {

inline constexpr std::size_t kHashBufferSize = 1'048'576;

struct FileHashes {
  std::string blake3;  // 64 lower-case hex digits
  std::string sha256;  // 64 lower-case hex digits
  std::uint64_t elapsed_ms = 0;
};

void write_file_hashes(json::Writer& writer, const FileHashes& hashes);

// Reads the regular file `path` (a Windows path, used exactly as given) once,
// in reads of up to 1 MiB, feeding each chunk to BLAKE3 and SHA-256; SHA-256
// runs on the data-parallel pool beside BLAKE3 and the next read.
// Fails with "No se pudo abrir archivo: {}" when it cannot be opened (a folder,
// a FIFO and a device included, which are never read) and with the bare I/O
// error text when a read fails part-way. A stop requested through `stop` ends
// the reading between two chunks with the text of ECANCELED.
[[nodiscard]] Result<FileHashes> file_hashes(const platform::PathMap& drives, std::string_view path,
                                             std::stop_token stop = {});

}  // namespace olvane::preview

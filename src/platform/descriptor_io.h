// Reads and writes on a descriptor the caller already holds: the Linux
// stand-in for ReadFile/WriteFile with an explicit offset and CloseHandle
// whose failure is reported. Interrupted calls are retried.
//
// Calls block on the file system (blocking pool). Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/unique_fd.h"

namespace olvane::platform {

// One pread(2) of up to out.size() bytes at `offset`; 0 at the end of the file.
[[nodiscard]] OsResult<std::size_t> read_at(int fd, std::uint64_t offset, std::span<char> out);

// Everything from the current position to the end, appended to `out`.
[[nodiscard]] OsResult<void> read_to_end(int fd, std::string& out);

// Writes all of `bytes` at the current position; a write that takes no bytes
// fails with EIO.
[[nodiscard]] OsResult<void> write_all(int fd, std::string_view bytes);

// Closes the descriptor and reports what close(2) saw (a delayed write error
// of a network file system, ENOSPC of a quota).
[[nodiscard]] OsResult<void> close_reporting(UniqueFd fd);

}  // namespace olvane::platform

// The NTFS change journal as a record source: the Linux stand-in for opening
// "\\.\C:" and asking it FSCTL_QUERY_USN_JOURNAL and FSCTL_ENUM_USN_DATA.
//
// No Linux volume keeps an NTFS change journal, so `open_usn_volume` always
// fails and `usn_journal_supported` is false: the index is then built by
// walking folders. The interface stays so that the journal reader above it
// (record enumeration, reference masks, parent resolution) runs against a
// source a test supplies, with the exact byte layouts Windows returns.
//
// Calls block on the volume (blocking pool). A source is used by one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/result.h"

namespace olvane::platform {

// USN_JOURNAL_DATA_V0, 56 bytes.
struct UsnJournalData {
  std::uint64_t journal_id = 0;
  std::int64_t first_usn = 0;
  std::int64_t next_usn = 0;
  std::int64_t lowest_valid_usn = 0;
  std::int64_t max_usn = 0;
  std::uint64_t maximum_size = 0;
  std::uint64_t allocation_delta = 0;
};

// MFT_ENUM_DATA_V0, 24 bytes.
struct MftEnumData {
  std::uint64_t start_file_reference_number = 0;
  std::int64_t low_usn = 0;
  std::int64_t high_usn = 0;
};

// Byte offsets of the USN_RECORD_V2 fields the reader uses; the fixed part
// is 64 bytes (60 plus alignment), the UTF-16 name follows at its offset.
namespace usn_record {
inline constexpr std::size_t kRecordLength = 0;
inline constexpr std::size_t kFileReference = 8;
inline constexpr std::size_t kParentReference = 16;
inline constexpr std::size_t kFileAttributes = 52;
inline constexpr std::size_t kFileNameLength = 56;
inline constexpr std::size_t kFileNameOffset = 58;
inline constexpr std::size_t kFixedSize = 64;
inline constexpr std::uint32_t kDirectoryAttribute = 0x10;
}  // namespace usn_record

class UsnVolume {
 public:
  virtual ~UsnVolume() = default;
  // FSCTL_QUERY_USN_JOURNAL.
  [[nodiscard]] virtual OsResult<UsnJournalData> query_journal() = 0;
  // FSCTL_ENUM_USN_DATA: fills `output` with the next reference number (8
  // bytes) and USN_RECORD_V2 records; returns the bytes written. The end of
  // the volume's records is reported as a failure.
  [[nodiscard]] virtual OsResult<std::size_t> enumerate(const MftEnumData& input,
                                                        std::span<std::byte> output) = 0;
};

// Opens the volume of drive `letter` for reading its journal. On Linux this
// always fails with ENOTSUP.
[[nodiscard]] OsResult<std::unique_ptr<UsnVolume>> open_usn_volume(char letter);

// Whether any volume of this system can offer a change journal; false here.
[[nodiscard]] bool usn_journal_supported();

}  // namespace olvane::platform

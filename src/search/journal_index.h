// The change-journal road of an index build: each root that is a whole drive
// ("C:", "c:\") is read from its volume's journal in large batches, and every
// record's folder is rebuilt from its ancestors' records. No folder is
// excluded on this road; sizes and times are 0.
//
// Blocks on the volumes (the build's thread).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/usn_journal.h"
#include "search/search_index.h"

namespace olvane::search {

using VolumeOpener =
    std::function<OsResult<std::unique_ptr<platform::UsnVolume>>(char drive_letter)>;

inline constexpr std::uint64_t kReferenceMask = 0xFFFF'FFFF'FFFFull;
inline constexpr std::uint64_t kRootReference = 5;
inline constexpr std::size_t kMaxAncestors = 64;

struct JournalRecord {
  std::string name;
  std::uint64_t parent = 0;  // masked
  bool is_dir = false;
};

// Masked file reference -> record; a later record of a reference replaces
// the earlier one.
using JournalRecords = std::unordered_map<std::uint64_t, JournalRecord>;

// The drive letter of a root that names a whole drive ("C:", "c:\\\\"), a
// to z upper-cased; none for anything else ("C:\Users", "\\\\", "").
[[nodiscard]] std::optional<char> journal_root_letter(std::string_view root);

// Reads every record of a volume whose journal was queried.
void enumerate_journal(platform::UsnVolume& volume, std::int64_t high_usn, JournalRecords& records);

// Pushes each record whose folder can be rebuilt within 63 ancestors, under
// the drive prefix "C:\".
void push_journal_records(const JournalRecords& records, char letter, IndexBuilder& builder);

// Reads all roots into `builder`; false as soon as a root is not a whole
// drive or its volume or journal cannot be opened (the caller then walks).
[[nodiscard]] bool read_journal_roots(const std::vector<std::string>& roots,
                                      const VolumeOpener& open_volume, IndexBuilder& builder);

}  // namespace olvane::search

// What a move carried over from its sources, entry by entry, and the removal
// of exactly that from the sources once the copy is done.
//
// An entry is removed only while it is still the one that was copied: the
// same object (device and inode) at the same place (its folder, by device
// and inode, and its name there), and for a file or link with the length and
// modification time it had when read. A folder goes once the carried entries
// in it are gone and nothing else is left in it. Whatever was written to,
// replaced or added since its copy stays where it is and is noted as kept:
// the destination lacks what changed. Removal goes through held folders, so
// a folder or link swapped in on the way cannot lead it elsewhere.
//
// Blocking: runs on the operation's thread of the blocking pool; one object
// belongs to one operation.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_copy.h"
#include "platform/file_stat.h"
#include "platform/result.h"

namespace olvane::operations {

// Where a source entry lies: the folder holding it, by device and inode, and
// the entry's raw name there.
struct EntryPlace {
  std::uint64_t folder_device = 0;
  std::uint64_t folder_inode = 0;
  std::string name;

  auto operator<=>(const EntryPlace&) const = default;
};

// The place of the entry at `posix_path`, its folder reached as that path
// reaches it; none when the folder cannot be read or the path names none.
[[nodiscard]] std::optional<EntryPlace> place_of_path(const std::string& posix_path);

// A source entry left in place by a move.
struct KeptEntry {
  std::string path;        // Windows path
  bool was_added = false;  // not there when its folder was copied; else changed since its copy
};

class CarriedEntries {
 public:
  // Notes the entry at `place` as copied, as `seen` describes it.
  void note(EntryPlace place, const platform::FileStat& seen);

  // Removes what was carried of the moved source `posix_path` (`path`, its
  // Windows path), noting what stays. A failed removal fails with the system
  // error text alone.
  [[nodiscard]] Result<void> remove_source(const std::string& path, const std::string& posix_path);

  // The entries left in the sources, in the order they were met.
  [[nodiscard]] const std::vector<KeptEntry>& kept() const { return kept_; }

 private:
  struct Seen {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ms = 0;
  };

  [[nodiscard]] Result<void> remove_entry(const platform::OpenFolder& folder,
                                          const EntryPlace& place, const std::string& path);
  [[nodiscard]] Result<void> remove_folder(const platform::OpenFolder& parent,
                                           const EntryPlace& place, const Seen& seen,
                                           const std::string& path);

  std::map<EntryPlace, Seen> carried_;
  std::vector<KeptEntry> kept_;
};

}  // namespace olvane::operations

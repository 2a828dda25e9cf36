// What the bulk rename planner asks of the file system about one batch,
// following links: whether a path is a folder and whether a target exists.
//
// The folders that hold two or more of the batch's paths are opened once.
// Those not much larger than the batch's share of them are also listed once,
// so that most answers are found among their entries instead of asking the
// kernel for each path; a name the list lacks counts as absent only where the
// file system tells names apart by case (a folder on a case-blind one, such
// as FAT, would otherwise hide "A.TXT" behind "a.txt"). Other paths are read
// by their full path. A folder is known by its path as written, so a target
// beside its source (the same folder text, a new name) goes through the same
// folder.
//
// Construction blocks on the file system briefly; afterwards the lookups may
// run on any number of threads at once.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_stat.h"
#include "platform/path_map.h"
#include "platform/unique_fd.h"

namespace olvane::operations {

class BatchLookup {
 public:
  BatchLookup(const platform::PathMap& drives, const std::vector<std::string>& paths);

  [[nodiscard]] bool is_folder(std::string_view path) const;
  [[nodiscard]] bool exists(std::string_view path) const;

 private:
  enum class Presence { kFolder, kOther, kAbsent };
  // What a listed entry tells without a further read: a link, or an entry
  // of a kind the listing does not give, is read.
  enum class Listed { kFolder, kOther, kUnsure };

  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  using Entries = std::unordered_map<std::string, Listed, TextHash, std::equal_to<>>;

  struct Folder {
    platform::UniqueFd fd;
    bool listed = false;
    bool misses_are_absent = false;
    Entries entries;
  };

  [[nodiscard]] Presence presence(std::string_view path) const;
  static Presence presence_of(const OsResult<platform::FileStat>& stat);
  static void list(Folder& folder, std::size_t batch_share);

  const platform::PathMap& drives_;
  std::unordered_map<std::string, Folder, TextHash, std::equal_to<>> folders_;
};

}  // namespace olvane::operations

#include "disk_analyzer/dir_size.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/folder_reader.h"
#include "platform/path_map.h"
#include "platform/text_case.h"

namespace olvane::disk_analyzer {
namespace {

constexpr std::uint64_t kClockEvery = 512;
// Open folders a walk keeps for opening their subfolders by name; below
// more of them than this, subfolders are opened by their whole path.
constexpr std::size_t kHeldFolders = 32;

// A folder waiting on the walk's stack: its path, and the open folder that
// holds it while one is kept for it.
struct Pending {
  std::string path;
  std::shared_ptr<const platform::UniqueFd> parent;
};

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t sum = a + b;
  return sum < a ? UINT64_MAX : sum;
}

std::string last_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

bool is_skipped_system_folder(std::string_view name) {
  static constexpr std::array<std::string_view, 7> kNames = {"winsxs",
                                                             "windows",
                                                             "programdata",
                                                             "$recycle.bin",
                                                             "$windows.~bt",
                                                             "$windows.~ws",
                                                             "system volume information"};
  return platform::is_one_of_ascii_lower(name, kNames);
}

DirTotals dir_size_recursive(const std::string& posix_path, const std::atomic<bool>& cancel,
                             Deadline deadline) {
  DirTotals totals;
  std::uint64_t entries = 0;
  const auto out_of_time = [&] {
    return deadline && entries % kClockEvery == 0 && std::chrono::steady_clock::now() >= *deadline;
  };
  // A subfolder is opened by its name in its parent, kept open until its
  // last subfolder is: the kernel then never walks a whole path again, and
  // no path is too long for it.
  std::size_t held = 0;
  const auto hold = [&held](platform::UniqueFd folder) {
    ++held;
    return std::shared_ptr<const platform::UniqueFd>(new platform::UniqueFd(std::move(folder)),
                                                     [&held](const platform::UniqueFd* kept) {
                                                       --held;
                                                       delete kept;
                                                     });
  };
  std::vector<Pending> stack;
  stack.push_back({posix_path, nullptr});
  bool is_start = true;
  while (!stack.empty()) {
    if (cancel.load(std::memory_order_relaxed) || out_of_time()) {
      totals.complete = false;
      return totals;
    }
    Pending folder = std::move(stack.back());
    stack.pop_back();
    auto reader = folder.parent ? platform::FolderReader::open_at(folder.parent->get(),
                                                                  last_name(folder.path))
                                : platform::FolderReader::open(folder.path, is_start);
    folder.parent.reset();
    is_start = false;
    if (!reader) continue;
    const std::size_t first_child = stack.size();
    platform::FolderItem item;
    while (reader->next(item)) {
      ++entries;
      if (out_of_time() || cancel.load(std::memory_order_relaxed)) {
        totals.complete = false;
        return totals;
      }
      switch (item.kind) {
        case platform::ItemKind::kFolder:
          if (deadline && is_skipped_system_folder(item.name)) break;
          stack.push_back({platform::join_posix(folder.path, item.name), nullptr});
          ++totals.dir_count;
          break;
        case platform::ItemKind::kFolderLink:
        case platform::ItemKind::kMountPoint:
          break;
        case platform::ItemKind::kFile:
        case platform::ItemKind::kFileLink:
        case platform::ItemKind::kSpecial:
          ++totals.file_count;
          totals.size = saturating_add(totals.size, item.size);
          break;
      }
    }
    if (stack.size() == first_child || held >= kHeldFolders) continue;
    const auto kept = hold(reader->take_folder());
    for (std::size_t i = first_child; i < stack.size(); ++i) stack[i].parent = kept;
  }
  return totals;
}

}  // namespace olvane::disk_analyzer

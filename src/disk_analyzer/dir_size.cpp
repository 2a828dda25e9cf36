#include "disk_analyzer/dir_size.h"

#include <array>
#include <string_view>
#include <vector>

#include "platform/folder_reader.h"
#include "platform/text_case.h"

namespace olvane::disk_analyzer {
namespace {

constexpr std::uint64_t kClockEvery = 512;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t sum = a + b;
  return sum < a ? UINT64_MAX : sum;
}

std::string join_posix(const std::string& folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path.append(folder);
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path.append(name);
}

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
  std::vector<std::string> stack{posix_path};
  bool is_start = true;
  while (!stack.empty()) {
    if (cancel.load(std::memory_order_relaxed) || out_of_time()) {
      totals.complete = false;
      return totals;
    }
    const std::string folder = std::move(stack.back());
    stack.pop_back();
    auto reader = platform::FolderReader::open(folder, is_start);
    is_start = false;
    if (!reader) continue;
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
          stack.push_back(join_posix(folder, item.name));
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
  }
  return totals;
}

}  // namespace olvane::disk_analyzer

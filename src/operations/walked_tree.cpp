/*
 * Records each folder a walk passes through, with the index of the folder above it and the device
 * and inode the walk saw. It then reopens any of them later by going down name by name from a
 * source path, or from the one folder it keeps open. At each level it checks that the folder is
 * still the same one. The kept folder is the only state shared between calls to open.
 */
#include "operations/walked_tree.h"

#include <cerrno>

namespace olvane::operations {

std::size_t WalkedTree::add_source(std::string posix_path, const platform::FileStat& seen) {
  folders_.push_back({kNone, std::move(posix_path), seen.device, seen.inode});
  return folders_.size() - 1;
}

std::size_t WalkedTree::add_folder(std::size_t parent, std::string name,
                                   const platform::FileStat& seen) {
  folders_.push_back({parent, std::move(name), seen.device, seen.inode});
  return folders_.size() - 1;
}

OsResult<const platform::OpenFolder*> WalkedTree::open(std::size_t index) {
  // Climbs parents from `index` until it reaches a source (kNone) or the held folder. For example,
  // with folder 3 held and folder 5 a child of 3, `way` is {5} and only 5 is opened, through 3.
  if (held_ && held_index_ == index) return &*held_;
  // The folders from `index` up to a source, or to the one held.
  std::vector<std::size_t> way;
  std::size_t at = index;
  while (at != kNone && !(held_ && at == held_index_)) {
    way.push_back(at);
    at = folders_[at].parent;
  }
  std::optional<platform::OpenFolder> current;
  if (at != kNone) current.emplace(std::move(*held_));
  // The held folder is dropped before any step can fail, so after an error nothing is held and the
  // next call starts again from a source path.
  held_.reset();
  held_index_ = kNone;
  for (auto step = way.rbegin(); step != way.rend(); ++step) {
    const Folder& folder = folders_[*step];
    auto opened = current ? platform::OpenFolder::open_at(*current, folder.name)
                          : platform::OpenFolder::open(folder.name);
    if (!opened) return tl::unexpected(opened.error());
    // An empty name stats the opened descriptor itself, without following links, giving the
    // identity of what was actually reached.
    const auto itself = platform::stat_at(opened->descriptor(), "", platform::FollowLinks::kNo);
    if (!itself) return tl::unexpected(itself.error());
    if (itself->device != folder.device || itself->inode != folder.inode) return os_error(ESTALE);
    current.emplace(std::move(*opened));
  }
  held_.emplace(std::move(*current));
  held_index_ = index;
  return &*held_;
}

bool is_replaced_entry(std::error_code error) {
  return error == std::errc::too_many_symbolic_link_levels || error == std::errc::not_a_directory ||
         error == std::errc::is_a_directory || error == std::errc::invalid_argument ||
         error.value() == ESTALE;
}

}  // namespace olvane::operations

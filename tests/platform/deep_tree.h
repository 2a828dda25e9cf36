// A chain of folders deeper than any path may name (PATH_MAX is 4096 bytes),
// with one file at the bottom. No path reaches that file, so the chain is
// built and removed one level at a time through open folder descriptors.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace olvane::testing {

class DeepTree {
 public:
  // Makes `levels` folders named `level` below the existing folder `top`,
  // each inside the one before, and the file `leaf` holding `content` in the
  // last.
  DeepTree(std::filesystem::path top, std::size_t levels, std::string level, std::string leaf,
           const std::string& content)
      : top_(std::move(top)), levels_(levels), level_(std::move(level)), leaf_(std::move(leaf)) {
    int folder = ::open(top_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t i = 0; i < levels_ && folder >= 0; ++i) {
      if (::mkdirat(folder, level_.c_str(), 0755) != 0 && errno != EEXIST) break;
      folder = descend(folder, level_.c_str());
    }
    const int file = folder < 0 ? -1
                                : ::openat(folder, leaf_.c_str(),
                                           O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = file >= 0 && ::write(file, content.data(), content.size()) ==
                                          static_cast<ssize_t>(content.size());
    if (file >= 0) ::close(file);
    if (folder >= 0) ::close(folder);
    if (!written) {
      remove();
      throw std::runtime_error("the deep tree could not be built");
    }
  }
  ~DeepTree() { remove(); }
  DeepTree(const DeepTree&) = delete;
  DeepTree& operator=(const DeepTree&) = delete;

  // The path of the deepest folder below `base`, joined with `separator`.
  std::string deepest_below(std::string base, char separator) const {
    for (std::size_t i = 0; i < levels_; ++i) base.append(1, separator).append(level_);
    return base;
  }

 private:
  // Opens `name` in `folder` and closes `folder`: only one level is held.
  static int descend(int folder, const char* name) {
    const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(folder);
    return inner;
  }

  // Goes down as far as the chain reaches, removes the leaf, then climbs
  // back through ".." removing each level on the way up.
  void remove() const {
    int folder = ::open(top_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::size_t depth = 0;
    while (folder >= 0 && depth < levels_) {
      const int inner =
          ::openat(folder, level_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (inner < 0) break;
      ::close(folder);
      folder = inner;
      ++depth;
    }
    if (folder < 0) return;
    ::unlinkat(folder, leaf_.c_str(), 0);
    for (; depth > 0; --depth) {
      const int parent = descend(folder, "..");
      if (parent < 0) return;
      ::unlinkat(parent, level_.c_str(), AT_REMOVEDIR);
      folder = parent;
    }
    ::close(folder);
  }

  std::filesystem::path top_;
  std::size_t levels_;
  std::string level_;
  std::string leaf_;
};

}  // namespace olvane::testing

// A tmpfs mounted on a folder for the life of one test, for the rule that
// walks never cross into another file system. Mounting needs privilege; the
// test is skipped where it is missing.
#pragma once

#include <sys/mount.h>

#include <filesystem>
#include <string>

namespace olvane::testing {

class ScratchMount {
 public:
  explicit ScratchMount(const std::filesystem::path& where) : where_(where) {
    std::filesystem::create_directories(where_);
    mounted_ = ::mount("olvane-test", where_.c_str(), "tmpfs", 0, "size=4m") == 0;
  }
  ~ScratchMount() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;

  bool mounted() const { return mounted_; }

 private:
  std::filesystem::path where_;
  bool mounted_ = false;
};

}  // namespace olvane::testing

// PcShareConfig: what the paired phone may do through the PC share (reach the
// PC at all, write, which folders, the cloud drives). The member initialisers
// are the values every process starts with.
#pragma once

#include <string>
#include <vector>

namespace olvane::pc_share {

struct PcShareConfig {
  bool enabled = true;
  bool write_enabled = false;
  std::string scope_mode = "user_and_drives";  // or "custom_folders"
  std::vector<std::string> allowed_folders;    // used by "custom_folders"
  bool include_cloud = false;

  bool operator==(const PcShareConfig&) const = default;
};

}  // namespace olvane::pc_share

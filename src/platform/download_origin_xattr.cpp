/*
 * Asks getxattr for the attribute's size with no buffer; any failure returns -1, which gives
 * false.
 */
#include <sys/xattr.h>

#include "platform/download_origin.h"

namespace olvane::platform {

bool has_download_origin(const std::string& posix_path) {
  return getxattr(posix_path.c_str(), kDownloadOriginAttribute, nullptr, 0) >= 0;
}

}  // namespace olvane::platform

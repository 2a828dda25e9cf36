/*
 * Formats the failure of a multi-file transfer with how many files were kept, and counts the paths
 * that parse_phone_file_id accepts.
 */
#include "mirtal/partial_transfer.h"

#include <algorithm>

#include "mirtal/manifest.h"

namespace olvane::mirtal {

std::string partial_transfer_failure(std::uint64_t kept, std::uint64_t total, std::string failure) {
  if (kept == 0) return failure;
  // Example: kept 2 and total 5 give "2 de 5 copiados; " followed by the failure.
  return std::to_string(kept) + " de " + std::to_string(total) + " copiados; " + failure;
}

std::uint64_t count_phone_files(const std::vector<std::string>& paths) {
  return static_cast<std::uint64_t>(
      std::count_if(paths.begin(), paths.end(),
                    [](const std::string& path) { return parse_phone_file_id(path).has_value(); }));
}

}  // namespace olvane::mirtal

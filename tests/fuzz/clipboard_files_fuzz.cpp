// The clipboard's file lists as other programs may leave them: arbitrary
// bytes split into the GNOME list, the URI list and the KDE cut mark.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_uri.h"
#include "shellint/clipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<std::string> parts[3];
  for (auto& part : parts) {
    if (bytes.empty()) break;
    const std::size_t end = bytes.find('\0');
    part = std::string(bytes.substr(0, end));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
  }
  static const auto drives = olvane::platform::PathMap::from_drives_text("D:=/mnt/data");
  const auto files = olvane::shellint::clipboard_files_from(drives, parts[0], parts[1], parts[2]);
  for (const std::string& path : files.paths)
    if (!path.starts_with("C:\\") && !path.starts_with("D:\\")) __builtin_trap();

  // Any POSIX path survives the trip through a file URI.
  if (parts[0] && parts[0]->find('\0') == std::string::npos) {
    const std::string posix = "/" + *parts[0];
    if (olvane::platform::file_uri_path(olvane::platform::file_uri(posix)) != posix)
      __builtin_trap();
  }
  return 0;
}

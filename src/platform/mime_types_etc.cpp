/*
 * Loads /etc/mime.types into a map from lower-cased extension to type on first use, then answers
 * every lookup from memory. A missing or unreadable table gives an empty map, so each lookup falls
 * back to application/octet-stream.
 */
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "platform/mime_types.h"
#include "platform/text_case.h"

namespace olvane::platform {
namespace {

constexpr const char* kTablePath = "/etc/mime.types";
constexpr std::string_view kUnknown = "application/octet-stream";

// "type ext ext ..." lines; '#' starts a comment. The first type listing an
// extension keeps it.
std::unordered_map<std::string, std::string> read_table() {
  std::unordered_map<std::string, std::string> table;
  std::ifstream in(kTablePath);
  std::string line;
  while (std::getline(in, line)) {
    // Drops everything from '#' on; a line that is blank or all comment then yields no type and is
    // skipped.
    if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string type;
    std::string extension;
    if (!(words >> type)) continue;
    while (words >> extension) table.emplace(ascii_lower(extension), type);
  }
  return table;
}

}  // namespace

std::string mime_type_for_extension(std::string_view extension) {
  // A function-local static: C++ runs read_table exactly once, on the first call, even when
  // several threads arrive together.
  static const std::unordered_map<std::string, std::string> table = read_table();
  if (extension.empty()) return std::string(kUnknown);
  const auto found = table.find(ascii_lower(extension));
  return found != table.end() ? found->second : std::string(kUnknown);
}

}  // namespace olvane::platform

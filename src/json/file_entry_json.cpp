/*
 * Converts file entries to nlohmann JSON objects with fixed snake_case member names, one object
 * per entry, giving the category as its wire text.
 */
#include "json/file_entry_json.h"

#include <string>

namespace olvane::json {

nlohmann::json file_entry_to_json(const fs::FileEntry& entry) {
  return nlohmann::json{
      {"name", entry.name},
      {"path", entry.path},
      {"is_dir", entry.is_dir},
      {"is_symlink", entry.is_symlink},
      {"is_hidden", entry.is_hidden},
      {"is_system", entry.is_system},
      {"is_readonly", entry.is_readonly},
      {"size", entry.size},
      {"modified_ms", entry.modified_ms},
      {"created_ms", entry.created_ms},
      {"extension", entry.extension},
      {"category", std::string(fs::category_wire_text(entry.category))},
  };
}

// An empty vector gives an empty JSON array, not null, because the array is created explicitly;
// entries keep their order.
nlohmann::json file_entries_to_json(const std::vector<fs::FileEntry>& entries) {
  nlohmann::json array = nlohmann::json::array();
  for (const fs::FileEntry& entry : entries) array.push_back(file_entry_to_json(entry));
  return array;
}

}  // namespace olvane::json

/*
 * Renders FileEntry in the servers' JSON shape, either as an nlohmann::json tree or streamed
 * through json::Writer. nlohmann::json's default object type keeps its keys in sorted order on its
 * own, so the order of the initializer list does not matter. The streaming writers must instead
 * write the members in sorted order by hand. The two forms then match member for member.
 */
#include "fs/file_entry_json.h"

#include <string>

namespace olvane::fs {

nlohmann::json file_entry_to_json(const FileEntry& entry) {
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

nlohmann::json file_entries_to_json(const std::vector<FileEntry>& entries) {
  nlohmann::json array = nlohmann::json::array();
  for (const FileEntry& entry : entries) array.push_back(file_entry_to_json(entry));
  return array;
}

// Keys are written in ascending byte order of their names. A new member must go in at its sorted
// place here to keep matching file_entry_to_json.
void write_file_entry_sorted(json::Writer& writer, const FileEntry& entry) {
  writer.begin_object();
  writer.key("category").string(fs::category_wire_text(entry.category));
  writer.key("created_ms").i64(entry.created_ms);
  writer.key("extension").string(entry.extension);
  writer.key("is_dir").boolean(entry.is_dir);
  writer.key("is_hidden").boolean(entry.is_hidden);
  writer.key("is_readonly").boolean(entry.is_readonly);
  writer.key("is_symlink").boolean(entry.is_symlink);
  writer.key("is_system").boolean(entry.is_system);
  writer.key("modified_ms").i64(entry.modified_ms);
  writer.key("name").string(entry.name);
  writer.key("path").string(entry.path);
  writer.key("size").u64(entry.size);
  writer.end_object();
}

void write_file_entries_sorted(json::Writer& writer, const std::vector<FileEntry>& entries) {
  writer.begin_array();
  for (const FileEntry& entry : entries) write_file_entry_sorted(writer, entry);
  writer.end_array();
}

}  // namespace olvane::fs

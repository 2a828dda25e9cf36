/*
 * Checks the JSON form of a FileEntry two ways: a nlohmann value from file_entry_to_json, dumped
 * compactly, and the bytes that write_file_entry_sorted streams into a json::Writer. Both must
 * match the same text, with keys in alphabetical order. Booleans, the category wire name, extreme
 * sizes, negative times and names that are not valid UTF-8 are all covered. The list forms must
 * keep the given order inside brackets.
 */
#include "fs/file_entry_json.h"

#include <gtest/gtest.h>

#include <string>

namespace olvane::fs {
namespace {

std::string compact(const nlohmann::json& value) {
  // No indentation (-1), non-ASCII bytes left as they are (false), and the replace handler puts
  // U+FFFD in place of invalid UTF-8 instead of throwing.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TEST(FileEntryJson, WritesEveryMemberSortedByName) {
  FileEntry folder;
  folder.name = "fotos";
  folder.path = R"(C:\home\ana\fotos)";
  folder.is_dir = true;
  folder.modified_ms = 1700000000000;
  folder.created_ms = 1600000000000;
  folder.category = fs::Category::kFolder;
  FileEntry old_file;
  old_file.name = "viejo.TXT";
  old_file.path = R"(C:\tmp\viejo.TXT)";
  // The chained assignment sets all four flags true, so every boolean key is seen both ways across
  // the cases.
  old_file.is_symlink = old_file.is_hidden = old_file.is_system = old_file.is_readonly = true;
  // The largest 64-bit unsigned value must come out in full and unsigned.
  old_file.size = 18446744073709551615ull;
  // One day before the epoch (86400000 ms = 24 h). Negative times are written as given, not
  // clamped.
  old_file.modified_ms = -86400000;
  old_file.created_ms = -1;
  old_file.extension = "txt";
  old_file.category = fs::Category::kDocument;
  // A name whose bytes are not UTF-8 is written, not refused.
  FileEntry bad_name;
  bad_name.name = "a\xff.bin";
  bad_name.path = "C:\\a\xff.bin";
  bad_name.extension = "bin";
  // The entries are held by reference; they live in the enclosing scope for the whole loop.
  struct Case {
    const FileEntry& entry;
    std::string expected;
  };
  const Case cases[] = {
      {folder,
       R"({"category":"folder","created_ms":1600000000000,"extension":"","is_dir":true,)"
       R"("is_hidden":false,"is_readonly":false,"is_symlink":false,"is_system":false,)"
       R"("modified_ms":1700000000000,"name":"fotos","path":"C:\\home\\ana\\fotos","size":0})"},
      {old_file, R"({"category":"document","created_ms":-1,"extension":"txt","is_dir":false,)"
                 R"("is_hidden":true,"is_readonly":true,"is_symlink":true,"is_system":true,)"
                 R"("modified_ms":-86400000,"name":"viejo.TXT","path":"C:\\tmp\\viejo.TXT",)"
                 R"("size":18446744073709551615})"},
      {bad_name,
       R"({"category":"other","created_ms":0,"extension":"bin","is_dir":false,)"
       R"("is_hidden":false,"is_readonly":false,"is_symlink":false,"is_system":false,)"
       "\"modified_ms\":0,\"name\":\"a\xEF\xBF\xBD.bin\",\"path\":\"C:\\\\a\xEF\xBF\xBD.bin\","
       "\"size\":0}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.path);
    EXPECT_EQ(compact(file_entry_to_json(c.entry)), c.expected);
    // The streaming form writes the very same bytes.
    json::Writer writer;
    write_file_entry_sorted(writer, c.entry);
    EXPECT_EQ(writer.view(), c.expected);
  }
  json::Writer list;
  // Entries are joined by a bare comma with no spaces, in the order passed.
  write_file_entries_sorted(list, {folder, bad_name});
  EXPECT_EQ(list.view(), "[" + cases[0].expected + "," + cases[2].expected + "]");
}

// Output follows input order ("b" before "a"), not name order; an empty list dumps as "[]".
TEST(FileEntryJson, ListKeepsItsOrder) {
  std::vector<FileEntry> entries(2);
  entries[0].name = "b";
  entries[1].name = "a";
  const nlohmann::json array = file_entries_to_json(entries);
  ASSERT_EQ(array.size(), 2u);
  EXPECT_EQ(array[0]["name"], "b");
  EXPECT_EQ(array[1]["name"], "a");
  EXPECT_EQ(compact(file_entries_to_json({})), "[]");
}

}  // namespace
}  // namespace olvane::fs

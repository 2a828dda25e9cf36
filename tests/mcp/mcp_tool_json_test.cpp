/*
 * Checks that every MCP tool result record is turned into JSON with all of its members present and
 * its keys sorted. Each case builds one value of a record kind and compares its compact dump with
 * an exact string. Unset fields appear with their defaults or as null, so the expected strings
 * also pin those defaults.
 */
#include "mcp/mcp_tool_json.h"

#include <gtest/gtest.h>

#include <limits>

#include "mcp/mcp_jsonrpc.h"

namespace olvane::mcp {
namespace {

using nlohmann::json;

// Compact dump without ASCII escaping. Invalid UTF-8 is replaced rather than throwing, so a bad
// byte shows up as a mismatch instead of aborting the test.
std::string compact(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A file entry named name under C:\d, with every other field left at its default.
fs::FileEntry entry_named(std::string name) {
  fs::FileEntry entry;
  entry.path = "C:\\d\\" + name;
  entry.name = std::move(name);
  return entry;
}

TEST(McpToolJson, RecordsComeOutSortedWithEveryMember) {
  search::SearchResult result;
  // The negative modified_ms and score must pass through unchanged.
  result.items.push_back({.name = "a.pdf",
                          .path = "C:\\d\\a.pdf",
                          .parent = "C:\\d",
                          .size = 3,
                          .modified_ms = -5,
                          .extension = "pdf",
                          .category = fs::Category::kPdf,
                          .score = -7});
  result.total_matches = 9;
  result.engine = "memory-index";

  duplicates::DuplicateFile copy;
  copy.name = "x";
  copy.path = "C:\\d\\x";
  copy.parent = "C:\\d";
  copy.size = 4;
  duplicates::DuplicateGroup group;
  group.hash = "ab";
  group.size = group.wasted_bytes = 4;
  group.files = {copy};
  duplicates::DuplicateReport report;
  report.root = "C:\\d";
  // The totals are not summed from the groups: total_wasted_bytes stays 0 in the output even
  // though the group wastes 4.
  report.duplicate_groups = {group};

  // A folder at 50 % holding a file at 100 %, and a node whose share is NaN.
  disk_analyzer::DiskUsageNode leaf;
  leaf.name = "f";
  leaf.path = "C:\\d\\sub\\f";
  leaf.percent = 100;
  disk_analyzer::DiskUsageNode folder = leaf;
  folder.name = "sub";
  folder.path = "C:\\d\\sub";
  folder.is_dir = true;
  folder.percent = 50;
  folder.children = {leaf};
  disk_analyzer::DiskUsageNode no_share = leaf;
  no_share.name = "nan";
  no_share.path = "C:\\d\\nan";
  // A NaN share must come out as null, since JSON has no NaN, while finite shares are written as
  // doubles (100.0, 50.0).
  no_share.percent = std::numeric_limits<double>::quiet_NaN();
  disk_analyzer::DiskUsageReport usage;
  usage.root = "C:\\d";
  usage.children = {folder, no_share};

  preview::FilePreview plain;
  plain.path = "C:\\d\\a.txt";
  plain.name = "a.txt";
  plain.kind = preview::PreviewKind::kText;
  plain.mime = "text/plain";
  plain.text_content = "hola";
  preview::FilePreview archive = plain;
  archive.kind = preview::PreviewKind::kArchive;
  // With the text dropped, text_content becomes null and archive_entries becomes an array.
  // image_width 2 shows that a set optional is written even for a non-image kind.
  archive.text_content.reset();
  archive.archive_entries = std::vector<preview::ArchiveEntry>{{"m/", 0, 0, true}};
  archive.image_width = 2;

  search::IndexStatus status;
  status.roots = {"C:\\d"};

  fs::DirListing listing;
  listing.path = "C:\\d";
  listing.parent = "C:\\";
  listing.total_files = 3;
  // Three entries listed with a limit of 1 must be cut to one, with returned 1 and truncated true.
  // total_files is copied as given (3), not counted.
  listing.entries = {entry_named("a"), entry_named("b"), entry_named("c")};
  // A root listing has no parent, which serializes as null.
  fs::DirListing root;
  root.path = "C:\\";
  fs::RemoteListing remote;
  remote.listing.path = "mirtal://root";
  remote.breadcrumbs = {{"Móvil", "mirtal://root"}};

  // Only allow_write is set. The app context still reports both permission switches.
  McpConfig settings;
  settings.allow_write = true;

  // The full serialized form of listing entry "a", with sorted keys and default values, reused in
  // the limited-listing case.
  const std::string entry_a =
      R"({"category":"other","created_ms":0,"extension":"","is_dir":false,"is_hidden":false,)"
      R"("is_readonly":false,"is_symlink":false,"is_system":false,"modified_ms":0,"name":"a",)"
      R"("path":"C:\\d\\a","size":0})";
  struct Case {
    const char* record;
    json value;
    std::string expected;
  };
  // Rename rows write an absent error as null. The remote listing nests a listing that has no
  // returned or truncated members, so each record kind keeps its own member set.
  const Case cases[] = {
      {"search result", search_result_to_json(result),
       R"({"elapsed_us":0,"engine":"memory-index","indexed_count":0,"items":[{"category":"pdf",)"
       R"("extension":"pdf","is_dir":false,"modified_ms":-5,"name":"a.pdf","parent":"C:\\d",)"
       R"("path":"C:\\d\\a.pdf","score":-7,"size":3}],"total_matches":9})"},
      {"duplicates", duplicates_report_to_json(report),
       R"({"duplicate_groups":[{"files":[{"category":"other","extension":"","modified_ms":0,)"
       R"("name":"x","parent":"C:\\d","path":"C:\\d\\x","size":4}],"hash":"ab","size":4,)"
       R"("wasted_bytes":4}],"elapsed_ms":0,"root":"C:\\d","scanned_files":0,)"
       R"("total_wasted_bytes":0})"},
      {"disk usage", disk_usage_to_json(usage),
       R"({"children":[{"children":[{"children":[],"dir_count":0,"file_count":0,"is_dir":false,)"
       R"("name":"f","path":"C:\\d\\sub\\f","percent":100.0,"size":0}],"dir_count":0,)"
       R"("file_count":0,"is_dir":true,"name":"sub","path":"C:\\d\\sub","percent":50.0,)"
       R"("size":0},{"children":[],"dir_count":0,"file_count":0,"is_dir":false,"name":"nan",)"
       R"("path":"C:\\d\\nan","percent":null,"size":0}],"elapsed_ms":0,"root":"C:\\d",)"
       R"("total_dirs":0,"total_files":0,"total_size":0})"},
      {"hashes", file_hashes_to_json({"b3", "s256", 7}),
       R"({"blake3":"b3","elapsed_ms":7,"sha256":"s256"})"},
      {"text preview", file_preview_to_json(plain),
       R"({"archive_entries":null,"created_ms":0,"image_height":null,"image_width":null,)"
       R"("kind":"text","language":null,"mime":"text/plain","modified_ms":0,"name":"a.txt",)"
       R"("path":"C:\\d\\a.txt","size":0,"stream_url":null,"text_content":"hola",)"
       R"("truncated":false})"},
      {"archive preview", file_preview_to_json(archive),
       R"({"archive_entries":[{"compressed_size":0,"is_dir":true,"name":"m/","size":0}],)"
       R"("created_ms":0,"image_height":null,"image_width":2,"kind":"archive","language":null,)"
       R"("mime":"text/plain","modified_ms":0,"name":"a.txt","path":"C:\\d\\a.txt","size":0,)"
       R"("stream_url":null,"text_content":null,"truncated":false})"},
      {"rename rows",
       rename_preview_to_json({{"C:\\d\\a", "a", "b", true, false, std::nullopt},
                               {"C:\\d\\c", "c", "b", true, true, "Nombre duplicado"}}),
       R"([{"changed":true,"conflict":false,"error":null,"new_name":"b","original_name":"a",)"
       R"("original_path":"C:\\d\\a"},{"changed":true,"conflict":true,)"
       R"("error":"Nombre duplicado","new_name":"b","original_name":"c",)"
       R"("original_path":"C:\\d\\c"}])"},
      {"rename result", rename_result_to_json({"id1", 2}), R"({"id":"id1","renamed_count":2})"},
      {"trash", trash_confirmation(1), R"({"permanent":false,"trashed":1})"},
      {"open", open_confirmation("C:\\d", std::nullopt),
       R"({"opened":true,"path":"C:\\d","select_path":null})"},
      {"app context", app_context_to_json(McpUiContext{}, status, settings),
       R"({"index_status":{"engine":"memory-index","from_cache":false,"indexed_count":0,)"
       R"("indexing":false,"last_indexed_ms":null,"mft_available":false,"roots":["C:\\d"]},)"
       R"("mcp_permissions":{"allow_cloud_mobile":false,"allow_write":true},)"
       R"("ui":{"active_pane":"left","left_path":"olvane://home","right_path":"C:\\",)"
       R"("selected_paths":[],"split_view":false}})"},
      {"limited listing", limited_listing_to_json(listing, 1),
       R"({"elapsed_us":0,"entries":[)" + entry_a +
           R"(],"parent":"C:\\","path":"C:\\d","returned":1,"total_dirs":0,"total_files":3,)"
           R"("total_size":0,"truncated":true})"},
      {"whole listing", limited_listing_to_json(root, 200),
       R"({"elapsed_us":0,"entries":[],"parent":null,"path":"C:\\","returned":0,"total_dirs":0,)"
       R"("total_files":0,"total_size":0,"truncated":false})"},
      {"remote listing", remote_listing_to_json(remote),
       R"({"breadcrumbs":[{"label":"Móvil","path":"mirtal://root"}],"listing":{"elapsed_us":0,)"
       R"("entries":[],"parent":null,"path":"mirtal://root","total_dirs":0,"total_files":0,)"
       R"("total_size":0}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    // Each dump is compared whole, so any member added, dropped or reordered fails that case.
    EXPECT_EQ(compact(c.value), c.expected);
  }
}

}  // namespace
}  // namespace olvane::mcp

/*
 * Checks the command table against one row per command, holding its dispatch mode, the first
 * argument it reads and a full set of valid arguments. The tests check the table's size and modes,
 * and that a call lacking required keys fails naming the first declared key. They also check that
 * full arguments succeed, fail for their own reason, or get the "No disponible todavía"
 * placeholder, as is_built and fails_with_sample_args classify each row. Further tests pin exact
 * argument error texts, one-shot startup paths, stored UI context and rejection of unknown names.
 * Adding a command means updating the rows, the counts and both classifiers together.
 */
#include "app/command_table.h"

#include <gtest/gtest.h>

#include <set>

#include "app/test_app.h"
#include "mcp/mcp_fixture.h"
#include "mcp/mcp_server.h"

namespace olvane::app {
namespace {

using bridge::Mode;
using olvane::testing::TestApp;

// Nested under "rule" in both bulk-rename rows; its keys are snake_case, unlike the camelCase
// top-level arguments.
constexpr const char* kRule =
    R"({"find":"a","replace":"b","use_regex":false,"case_sensitive":false,"prefix":"",)"
    R"("suffix":"","case_mode":"none","numbering_start":null,"numbering_pad":0,)"
    R"("include_extension":false})";
constexpr const char* kQuery =
    R"({"query":"x","root":null,"use_regex":false,"extension":null,"min_size":null,)"
    R"("max_size":null,"only_dirs":false,"limit":10})";
// The client_id of a single space counts as holding no client id, so cloud_connect_oauth fails as
// fails_with_sample_args expects.
constexpr const char* kOAuth =
    R"({"provider":"gdrive","client_id":" ","client_secret":null,"tenant_id":null,)"
    R"("remember_session":false})";
constexpr const char* kConnect =
    R"({"mode":"wifi","host":"127.0.0.1","port":8787,"serial":null,"pin":"1234"})";
constexpr const char* kShare =
    R"({"enabled":true,"write_enabled":false,"scope_mode":"user_and_drives",)"
    R"("allowed_folders":[],"include_cloud":false})";
constexpr const char* kMcp =
    R"({"enabled":false,"port":47891,"allow_write":false,"allow_cloud_mobile":false,"token":"t"})";
// Also read back field by field in UpdateUiContextReplacesTheStoredContext, so changing a value
// here means changing that test's expectations.
constexpr const char* kContext =
    R"({"active_pane":"right","left_path":"C:\\a","right_path":"D:\\","split_view":true,)"
    R"("selected_paths":["D:\\x"]})";

// One command as this test expects the table to declare it.
struct CommandRow {
  std::string name;
  // Compared to the table's mode and used as an index into the per-mode counts.
  Mode mode;
  std::string first_key;  // the first argument read; empty when none is required
  std::string full_args;  // every declared argument, with valid values
};

std::vector<CommandRow> command_rows() {
  // One-letter aliases keep each row on a line or two.
  const Mode S = Mode::kSync, A = Mode::kAsync, B = Mode::kAsyncBlocking;
  auto object = [](std::string body) { return "{" + body + "}"; };
  // Rows are matched to the table by name, so their order does not matter. An empty first_key
  // means the command requires no argument, so a call carrying only an unrelated key is not
  // rejected for a missing key.
  return {
      {"take_startup_path", S, "", "{}"},
      {"set_window_appearance", S, "dark", object(R"("dark":true,"backdrop":"none")")},
      {"get_system_info", B, "", "{}"},
      {"get_default_explorer_status", S, "", "{}"},
      {"set_default_file_explorer", S, "enable", object(R"("enable":true)")},
      {"pick_folder", B, "", "{}"},
      {"pick_file", B, "", "{}"},
      {"get_home_activity", B, "extraRoots",
       object(R"("extraRoots":[],"limit":5,"forceRefresh":true)")},
      {"count_folder_items", B, "paths", object(R"("paths":["C:\\"],"showHidden":false)")},
      {"list_directory", B, "path",
       object(R"("path":"C:\\","showHidden":false,"sortBy":"name","sortDir":"asc")")},
      {"watch_directory", S, "paneId", object(R"("paneId":"left","path":"C:\\")")},
      {"unwatch_directory", S, "paneId", object(R"("paneId":"left")")},
      {"create_folder", S, "parent", object(R"("parent":"C:\\proc\\none","name":"n")")},
      {"create_file", S, "parent", object(R"("parent":"C:\\proc\\none","name":"n")")},
      {"rename_entry", S, "path", object(R"("path":"C:\\a","newName":"b")")},
      {"get_entries_by_paths", B, "paths", object(R"("paths":[])")},
      {"open_entry", S, "path", object(R"("path":"C:\\a")")},
      {"open_in_terminal", S, "path", object(R"("path":"C:\\a")")},
      {"open_in_vscode", S, "path", object(R"("path":"\\\\server\\share\\a")")},
      {"show_properties", S, "path", object(R"("path":"C:\\a")")},
      {"show_native_context_menu", S, "paths", object(R"("paths":["C:\\a"])")},
      {"clipboard_copy_files", S, "paths", object(R"("paths":["C:\\a"],"cut":true)")},
      {"clipboard_get_files", S, "", "{}"},
      {"delete_entries", B, "paths", object(R"("paths":["C:\\a"],"permanent":false)")},
      {"group_entries_into_folder", B, "parent",
       object(R"("parent":"C:\\proc\\none","folderName":"g","paths":["C:\\a"])")},
      {"enqueue_operation", S, "kind",
       object(R"("kind":"copy","sources":["C:\\a"],"destination":"C:\\b",)"
              R"("conflictStrategy":{"skip":null})")},
      {"pause_operation", S, "id", object(R"("id":"x")")},
      {"resume_operation", S, "id", object(R"("id":"x")")},
      {"cancel_operation", S, "id", object(R"("id":"x")")},
      {"clear_finished_operations", S, "", "{}"},
      {"list_operations", S, "", "{}"},
      {"preview_bulk_rename", S, "paths", object(R"("paths":[],"rule":)" + std::string(kRule))},
      {"execute_bulk_rename", S, "paths", object(R"("paths":[],"rule":)" + std::string(kRule))},
      {"undo_bulk_rename", S, "batchId", object(R"("batchId":"x")")},
      {"start_search_index", S, "roots", object(R"("roots":[],"preferMft":false)")},
      {"get_index_status", S, "", "{}"},
      {"load_search_index_cache", B, "", "{}"},
      {"search_files", B, "query", object(R"("query":)" + std::string(kQuery))},
      {"find_duplicate_files", B, "root", object(R"("root":"C:\\etc\\ssl")")},
      {"get_file_preview", B, "path", object(R"("path":"C:\\etc\\passwd")")},
      {"compute_file_hashes", B, "path", object(R"("path":"C:\\etc\\passwd")")},
      {"calculate_folder_sizes", S, "root", object(R"("root":"C:\\etc\\ssl")")},
      {"cancel_folder_size_scan", S, "scanId", object(R"("scanId":"x")")},
      {"analyze_disk_usage", B, "root", object(R"("root":"C:\\etc\\ssl","maxDepth":2)")},
      {"cloud_get_accounts", S, "", "{}"},
      {"cloud_connect_oauth", A, "config", object(R"("config":)" + std::string(kOAuth))},
      {"cloud_connect_token", A, "provider",
       object(R"("provider":"onedrive","accessToken":"Bearer ","rememberSession":false)")},
      {"cloud_disconnect", S, "provider", object(R"("provider":{"gdrive":null})")},
      {"cloud_list_directory", A, "path",
       object(R"("path":"gdrive://root","sortBy":"name","sortDir":"asc")")},
      {"cloud_create_folder", A, "parent", object(R"("parent":"gdrive://root","name":"n")")},
      {"cloud_rename_entry", A, "path", object(R"("path":"gdrive://x","newName":"n")")},
      {"cloud_delete_entries", A, "paths", object(R"("paths":[])")},
      {"cloud_upload_files", A, "localPaths",
       object(R"("localPaths":[],"destCloudPath":"gdrive://root")")},
      // Not a cloud path: a real one would start the desktop's browser.
      {"cloud_open_in_browser", A, "path", object(R"("path":"x")")},
      {"mirtal_get_status", B, "", object(R"("scanUsb":true)")},
      {"mirtal_connect", A, "request", object(R"("request":)" + std::string(kConnect))},
      {"mirtal_disconnect", S, "", "{}"},
      {"mirtal_list_directory", A, "path",
       object(R"("path":"mirtal://root","sortBy":"name","sortDir":"asc","forceRefresh":false)")},
      {"mirtal_download_to_local", B, "paths",
       object(R"("paths":[],"destDir":"C:\\","freeFromPhone":false)")},
      {"mirtal_upload_to_phone", A, "localPaths", object(R"("localPaths":[])")},
      {"mirtal_transfer_to_cloud", A, "phonePaths",
       object(R"("phonePaths":[],"destCloudPath":"gdrive://root")")},
      {"pc_share_get_status", S, "", "{}"},
      {"pc_share_update_config", A, "config", object(R"("config":)" + std::string(kShare))},
      {"mcp_get_status", S, "", "{}"},
      {"mcp_update_config", S, "config", object(R"("config":)" + std::string(kMcp))},
      {"mcp_set_antigravity_registration", S, "enable", object(R"("enable":true)")},
      {"mcp_update_ui_context", S, "ctx", object(R"("ctx":)" + std::string(kContext))},
  };
}

// For open_entry and path this yields "invalid args `path` for command `open_entry`: command
// open_entry missing required key path", with the command named twice.
std::string missing_key_text(const std::string& command, const std::string& key) {
  return "invalid args `" + key + "` for command `" + command + "`: command " + command +
         " missing required key " + key;
}

// Built commands whose sample arguments name nothing on disk (or hold no
// client id), so that the table test creates nothing and starts no program:
// they answer a failure.
bool fails_with_sample_args(const std::string& name) {
  return name == "create_folder" || name == "create_file" || name == "rename_entry" ||
         name == "open_entry" || name == "open_in_terminal" || name == "open_in_vscode" ||
         name == "show_properties" || name == "delete_entries" ||
         name == "group_entries_into_folder" || name == "undo_bulk_rename" ||
         name == "mirtal_connect" || name == "mirtal_list_directory" ||
         name == "mirtal_download_to_local" || name == "mirtal_upload_to_phone" ||
         name == "cloud_connect_token" || name == "cloud_list_directory" ||
         name == "cloud_create_folder" || name == "cloud_rename_entry" ||
         name == "cloud_upload_files" || name == "cloud_open_in_browser" ||
         name == "cloud_connect_oauth";
}

// Commands whose bodies exist answer for real; the others read their
// arguments and then say they are not available yet.
bool is_built(const std::string& name) {
  // Includes every name from fails_with_sample_args, so those rows also count as built; the
  // prefixes cover each mcp_ and pc_share_ row.
  return name == "take_startup_path" || name.starts_with("mcp_") || name.starts_with("pc_share_") ||
         name == "list_directory" || name == "get_entries_by_paths" ||
         name == "count_folder_items" || name == "get_system_info" || name == "get_home_activity" ||
         name == "set_window_appearance" || name == "watch_directory" ||
         name == "get_default_explorer_status" || name == "set_default_file_explorer" ||
         name == "pick_folder" || name == "pick_file" || name == "show_native_context_menu" ||
         name == "clipboard_copy_files" || name == "clipboard_get_files" ||
         name == "unwatch_directory" || name == "start_search_index" ||
         name == "get_index_status" || name == "load_search_index_cache" ||
         name == "search_files" || name == "get_file_preview" || name == "compute_file_hashes" ||
         name == "enqueue_operation" || name == "pause_operation" || name == "resume_operation" ||
         name == "cancel_operation" || name == "clear_finished_operations" ||
         name == "list_operations" || name == "preview_bulk_rename" ||
         name == "execute_bulk_rename" || name == "find_duplicate_files" ||
         name == "calculate_folder_sizes" || name == "cancel_folder_size_scan" ||
         name == "analyze_disk_usage" || name == "mirtal_get_status" ||
         name == "mirtal_disconnect" || name == "mirtal_transfer_to_cloud" ||
         name == "cloud_get_accounts" || name == "cloud_disconnect" ||
         name == "cloud_delete_entries" || fails_with_sample_args(name);
}

TEST(CommandTable, HasEveryCommandOnceWithItsMode) {
  const auto rows = command_rows();
  const auto table = command_table();
  // A new command needs these three 67s, a new row and the matching per-mode count updated
  // together.
  ASSERT_EQ(table.size(), 67u);
  ASSERT_EQ(rows.size(), 67u);
  // A set of the table's names catches a name declared twice, which the size check alone would
  // miss.
  std::set<std::string_view> names;
  for (const auto& spec : table) names.insert(spec.name);
  EXPECT_EQ(names.size(), 67u);
  int counts[3] = {0, 0, 0};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const auto& spec) { return spec.name == row.name; });
    ASSERT_NE(found, table.end());
    EXPECT_EQ(found->mode, row.mode);
    // Relies on the mode's integer value being 0, 1 or 2.
    ++counts[static_cast<int>(row.mode)];
  }
  EXPECT_EQ(counts[0], 37);
  EXPECT_EQ(counts[1], 13);
  EXPECT_EQ(counts[2], 17);
}

// Sending only an unrelated key makes each command stop at its first required argument. The
// expected missing key therefore shows the order in which the command reads its arguments.
TEST(CommandTable, ReadsTheFirstDeclaredArgumentFirst) {
  olvane::testing::ScopedHome home;  // the MCP commands write settings
  TestApp app;
  for (const auto& row : command_rows()) {
    SCOPED_TRACE(row.name);
    const auto reply = app.call(row.name, R"({"unrelated":1})");
    // An empty reply would mean the name is not in the table at all, as UnknownNamesAreDeclined
    // shows.
    ASSERT_TRUE(reply);
    if (!row.first_key.empty()) {
      EXPECT_FALSE(reply->ok);
      EXPECT_EQ(reply->body, missing_key_text(row.name, row.first_key));
    } else if (!is_built(row.name)) {
      EXPECT_FALSE(reply->ok);
      EXPECT_EQ(reply->body, "No disponible todavía: " + row.name);
    }
  }
}

// Every declared argument with a valid value must get past argument reading, which proves no
// declared key is rejected or misspelt in the table.
TEST(CommandTable, AcceptsEveryDeclaredArgument) {
  olvane::testing::ScopedHome home;  // the MCP commands write settings
  TestApp app;
  for (const auto& row : command_rows()) {
    SCOPED_TRACE(row.name);
    const auto reply = app.call(row.name, row.full_args);
    ASSERT_TRUE(reply);
    // Checked before is_built, since every failing-sample name is also counted as built.
    if (fails_with_sample_args(row.name)) {
      EXPECT_FALSE(reply->ok);
      // The failure must come from the command's own work, not the placeholder of an unbuilt body.
      EXPECT_FALSE(reply->body.starts_with("No disponible")) << reply->body;
    } else if (is_built(row.name)) {
      EXPECT_TRUE(reply->ok) << reply->body;
    } else {
      EXPECT_FALSE(reply->ok);
      EXPECT_EQ(reply->body, "No disponible todavía: " + row.name);
    }
  }
}

// Each case fixes the exact reply text for one argument fault. analyze_disk_usage with only root
// fails on maxDepth, so keys are read in declared order and valid earlier keys pass. A
// four-element array is accepted as a struct's sequence form only when it holds all five fields.
// Duplicate fields and floats for u64 are rejected.
TEST(CommandTable, RejectsTheFirstBadArgumentWithTheBridgeText) {
  struct Case {
    std::string command;
    std::string args;
    std::string text;
  };
  const Case cases[] = {
      {"open_entry", "{}", missing_key_text("open_entry", "path")},
      {"set_window_appearance", R"({"dark":"yes","backdrop":5})",
       "invalid args `dark` for command `set_window_appearance`: invalid type: string \"yes\", "
       "expected a boolean"},
      {"get_home_activity", R"({"extraRoots":[],"limit":-1})",
       "invalid args `limit` for command `get_home_activity`: invalid value: integer `-1`, "
       "expected usize"},
      {"analyze_disk_usage", R"({"root":"C:\\"})",
       missing_key_text("analyze_disk_usage", "maxDepth")},
      {"mirtal_list_directory", R"({"path":"mirtal://root","sortBy":"name","sortDir":"asc"})",
       missing_key_text("mirtal_list_directory", "forceRefresh")},
      {"delete_entries", R"({"paths":[],"permanent":"true"})",
       "invalid args `permanent` for command `delete_entries`: invalid type: string \"true\", "
       "expected a boolean"},
      {"enqueue_operation", R"({"destination":"C:\\"})",
       missing_key_text("enqueue_operation", "kind")},
      {"enqueue_operation", R"({"kind":"teleport"})",
       "invalid args `kind` for command `enqueue_operation`: unknown variant `teleport`, expected "
       "one of `copy`, `move`, `delete`, `compress_zip`, `extract_zip`"},
      {"cloud_disconnect", R"({"provider":"dropbox"})",
       "invalid args `provider` for command `cloud_disconnect`: unknown variant `dropbox`, "
       "expected `gdrive` or `onedrive`"},
      {"mcp_update_ui_context", R"({"ctx":["left","C:\\","C:\\",false]})",
       "invalid args `ctx` for command `mcp_update_ui_context`: invalid length 4, expected struct "
       "McpUiContext with 5 elements"},
      {"mcp_update_ui_context",
       R"({"ctx":{"active_pane":"left","active_pane":"right","left_path":"","right_path":"",)"
       R"("split_view":false,"selected_paths":[]}})",
       "invalid args `ctx` for command `mcp_update_ui_context`: duplicate field `active_pane`"},
      {"find_duplicate_files", R"({"root":"C:\\","minSizeBytes":1.5})",
       "invalid args `minSizeBytes` for command `find_duplicate_files`: invalid type: floating "
       "point `1.5`, expected u64"},
  };
  // One app serves every case, since each call fails before any state changes.
  TestApp app;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args);
    const auto reply = app.call(c.command, c.args);
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(reply->body, c.text);
  }
}

// The startup path is handed out by the first call only; the second answers ok with null and
// ignores its arguments.
TEST(CommandTable, TakeStartupPathAnswersOnceThenNull) {
  TestApp app(StartupPath{"C:\\x", "C:\\x\\a.txt"});
  const auto first = app.call("take_startup_path", "{}");
  const auto second = app.call("take_startup_path", R"({"any":"thing"})");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->body, R"({"path":"C:\\x","select_path":"C:\\x\\a.txt"})");
  EXPECT_TRUE(second->ok);
  EXPECT_EQ(second->body, "null");
}

TEST(CommandTable, UpdateUiContextReplacesTheStoredContext) {
  TestApp app;
  // The reply to a successful update is the JSON null, not an empty body.
  const auto reply = app.call("mcp_update_ui_context", std::string(R"({"ctx":)") + kContext + "}");
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->ok);
  EXPECT_EQ(reply->body, "null");
  auto server = app.app().states().find<mcp::McpServer>();
  // Held while the fields are compared, since ui_context is guarded by its own shared mutex.
  std::shared_lock lock(server->ui_context->mutex);
  EXPECT_EQ(server->ui_context->value.active_pane, "right");
  EXPECT_EQ(server->ui_context->value.left_path, "C:\\a");
  EXPECT_TRUE(server->ui_context->value.split_view);
  EXPECT_EQ(server->ui_context->value.selected_paths, std::vector<std::string>{"D:\\x"});
}

// Names are matched exactly and case-sensitively: an upper-cased name, near misses and a 33-letter
// name all get no reply at all, not a failed one.
TEST(CommandTable, UnknownNamesAreDeclined) {
  TestApp app;
  for (const std::string& name : std::vector<std::string>{"LIST_DIRECTORY", "list_directories",
                                                          "open_ent", std::string(33, 'o')}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(app.call(name, "{}"));
  }
}

}  // namespace
}  // namespace olvane::app

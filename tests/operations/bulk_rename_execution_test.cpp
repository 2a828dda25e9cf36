// Bulk rename through the command bridge on real folders: preview, the two
// phases of execution, undo, and what stays on disk when a step fails.
#include <unistd.h>

#include <algorithm>

#include "operations_fixture.h"

namespace olvane::operations {
namespace {

using olvane::testing::json_list;
using olvane::testing::json_text;
using olvane::testing::OperationsTest;
using olvane::testing::read_file;
using olvane::testing::run_quietly;
namespace stdfs = std::filesystem;

// Every one of the ten rule fields at its do-nothing value; the bridge rejects a rule that lacks
// any of them.
constexpr std::string_view kNoRule = R"({"find":"","replace":"","use_regex":false,)"
                                     R"("case_sensitive":false,"prefix":"","suffix":"",)"
                                     R"("case_mode":"none","numbering_start":null,)"
                                     R"("numbering_pad":0,"include_extension":false})";

// A rule as JSON: the empty rule with some fields replaced.
std::string rule(const nlohmann::json& fields) {
  auto value = nlohmann::json::parse(kNoRule);
  // rule({}) arrives as a null json and yields the empty rule unchanged; otherwise the given
  // top-level keys overwrite the defaults.
  if (!fields.is_null()) value.update(fields);
  return value.dump();
}

// The empty rule without one of its fields and with an unknown one.
std::string without_field(const std::string& name) {
  auto value = nlohmann::json::parse(kNoRule);
  value.erase(name);
  // The unknown key should not show up in the error, which only names the missing field.
  value["other"] = 1;
  return value.dump();
}

class BulkRename : public OperationsTest {
 protected:
  // rule_json is spliced in as raw text, so tests can send arrays, duplicate keys or other shapes
  // the JSON library would not build.
  std::optional<bridge::Reply> call(const std::string& command,
                                    const std::vector<std::string>& paths,
                                    const std::string& rule_json) {
    return app_.call(command, R"({"paths":)" + json_list(paths) + R"(,"rule":)" + rule_json + "}");
  }
  // Goes through the fixture's call_ok; tests read `id` and `renamed_count` from the JSON it
  // returns.
  nlohmann::json execute(const std::vector<std::string>& paths, const std::string& rule_json) {
    return call_ok("execute_bulk_rename",
                   R"({"paths":)" + json_list(paths) + R"(,"rule":)" + rule_json + "}");
  }
  std::optional<bridge::Reply> undo(const std::string& id) {
    return app_.call("undo_bulk_rename", R"({"batchId":)" + json_text(id) + "}");
  }

  // Execution passes entries through names starting with ".olvane_"; any such name left behind
  // means a phase did not finish or roll back.
  bool any_temporary_name(const std::string& relative) const {
    const auto names = names_in(relative);
    return std::any_of(names.begin(), names.end(),
                       [](const std::string& name) { return name.starts_with(".olvane_"); });
  }
};

TEST_F(BulkRename, PreviewWritesRowsAndChangesNothing) {
  put("f/nota.txt", "n");
  // otra.txt does not exist yet still gets a row. The "x/" prefix puts a slash in the name, which
  // is flagged as invalid on Windows without being a conflict. Without include_extension, only the
  // stem is upper-cased.
  const auto reply = call("preview_bulk_rename", {d("f/nota.txt"), d("f/otra.txt")},
                          rule({{"case_mode", "upper"}, {"prefix", "x/"}}));
  ASSERT_TRUE(reply && reply->ok) << reply->body;
  EXPECT_EQ(reply->body, R"([{"original_path":"D:\\f\\nota.txt","original_name":"nota.txt",)"
                         R"("new_name":"x/NOTA.txt","changed":true,"conflict":false,)"
                         R"("error":"Nombre contiene caracteres inválidos en Windows"},)"
                         R"({"original_path":"D:\\f\\otra.txt","original_name":"otra.txt",)"
                         R"("new_name":"x/OTRA.txt","changed":true,"conflict":false,)"
                         R"("error":"Nombre contiene caracteres inválidos en Windows"}])");
  EXPECT_EQ(names_in("f"), std::set<std::string>{"nota.txt"});

  // The lookbehind is rejected as an invalid regex, and the rule is checked even with no paths.
  const auto bad = call("preview_bulk_rename", {}, rule({{"find", "(?<=a)"}, {"use_regex", true}}));
  ASSERT_TRUE(bad && !bad->ok);
  EXPECT_TRUE(bad->body.starts_with("Regex inválido: ")) << bad->body;
}

TEST_F(BulkRename, RejectsABadRuleWithTheBridgeText) {
  const std::string prefix = "invalid args `rule` for command `preview_bulk_rename`: ";
  // Arrays are read positionally as the ten-field struct, so 9 and 11 elements fail on length.
  // Duplicate keys, a missing field and a negative pad fail too, each error prefixed with the
  // command and argument name.
  const std::pair<std::string, std::string> cases[] = {
      {R"(["", "", false, false, "", "", "none", null, 0])",
       "invalid length 9, expected struct BulkRenameRule with 10 elements"},
      {R"(["", "", false, false, "", "", "none", null, 0, false, 1])",
       "invalid length 11, expected fewer elements in array"},
      {R"({"find": "", "find": ""})", "duplicate field `find`"},
      {without_field("include_extension"), "missing field `include_extension`"},
      {rule({{"numbering_pad", -1}}), "invalid value: integer `-1`, expected u64"},
  };
  for (const auto& [rule_json, detail] : cases) {
    SCOPED_TRACE(rule_json);
    const auto reply = call("preview_bulk_rename", {}, rule_json);
    ASSERT_TRUE(reply && !reply->ok);
    EXPECT_EQ(reply->body, prefix + detail);
  }
}

TEST_F(BulkRename, SwapsNamesAndUndoesOnce) {
  put("s/1.txt", "uno");
  put("s/2.txt", "dos");
  // 2.txt -> 1.txt and 1.txt -> 2.txt in one batch.
  const auto result = execute({d("s/2.txt"), d("s/1.txt")},
                              rule({{"find", ".+"}, {"use_regex", true}, {"numbering_start", 1}}));
  ASSERT_EQ(result["renamed_count"], 2);
  const std::string id = result["id"];
  // The batch id is a 36-character text.
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(read_file(on_disk("s/1.txt")), "dos");
  EXPECT_EQ(read_file(on_disk("s/2.txt")), "uno");
  EXPECT_FALSE(any_temporary_name("s"));

  const auto undone = undo(id);
  ASSERT_TRUE(undone && undone->ok) << undone->body;
  // The undo reply body is the count of entries restored.
  EXPECT_EQ(undone->body, "2");
  EXPECT_EQ(read_file(on_disk("s/1.txt")), "uno");
  EXPECT_EQ(read_file(on_disk("s/2.txt")), "dos");
  EXPECT_FALSE(any_temporary_name("s"));

  // A batch can be undone only once; afterwards it is gone.
  const auto again = undo(id);
  ASSERT_TRUE(again && !again->ok);
  EXPECT_EQ(again->body, "No se encontró el lote para deshacer");
}

TEST_F(BulkRename, ChangesOnlyTheCase) {
  put("c/Foto.JPG", "f");
  stdfs::create_directories(on_disk("c/Carpeta.Vieja"));
  // Foto.JPG keeps its extension's case, while the folder's whole name is lowered, dot part
  // included. Case-only changes count as renames.
  const auto result =
      execute({d("c/Foto.JPG"), d("c/Carpeta.Vieja")}, rule({{"case_mode", "lower"}}));
  EXPECT_EQ(result["renamed_count"], 2);
  EXPECT_EQ(names_in("c"), (std::set<std::string>{"foto.JPG", "carpeta.vieja"}));
}

TEST_F(BulkRename, NothingChangedRecordsNothing) {
  put("n/a.txt", "a");
  const auto result = execute({d("n/a.txt")}, rule({}));
  // With no change, nothing is recorded: the id is empty and the count is 0, so undo("") finds no
  // batch.
  EXPECT_EQ(result, nlohmann::json::parse(R"({"id":"","renamed_count":0})"));
  const auto undone = undo("");
  ASSERT_TRUE(undone && !undone->ok);
  EXPECT_EQ(undone->body, "No se encontró el lote para deshacer");
}

TEST_F(BulkRename, RefusesTheWholeBatchForOneBadRow) {
  put("r/a.txt", "a");
  put("r/b.txt", "b");
  put("r/c.txt", "c");
  // c.txt becomes b.txt, which stays: a duplicate.
  const auto reply = call("execute_bulk_rename", {d("r/a.txt"), d("r/b.txt"), d("r/c.txt")},
                          rule({{"find", "c"}, {"replace", "b"}}));
  ASSERT_TRUE(reply && !reply->ok);
  EXPECT_EQ(reply->body, "Nombre duplicado dentro del lote");
  // Planning fails before any rename, so every name stays as it was.
  EXPECT_EQ(names_in("r"), (std::set<std::string>{"a.txt", "b.txt", "c.txt"}));
}

TEST_F(BulkRename, ATargetCreatedAfterThePreviewIsNeverReplaced) {
  struct Case {
    std::string_view label;
    std::string_view target;
    nlohmann::json fields;
    std::string text;
  };
  // A name the batch itself holds, ignoring case, is not looked for while
  // planning; on Linux it can still be another file, which the rename
  // refuses.
  const Case cases[] = {
      {"another name", "b_a.txt", {{"prefix", "b_"}}, "Ya existe otro archivo con este nombre"},
      {"the same name in other letters",
       "A.TXT",
       {{"case_mode", "upper"}, {"include_extension", true}},
       "Error renombrando a 'D:\\t\\A.TXT': Ya existe un archivo o carpeta con ese nombre (os error 17)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    put("t/a.txt", "a");
    const auto preview = call("preview_bulk_rename", {d("t/a.txt")}, rule(c.fields));
    ASSERT_TRUE(preview && preview->ok);
    // The preview saw no clash, because the target did not exist yet.
    EXPECT_EQ(nlohmann::json::parse(preview->body)[0]["error"], nullptr);
    // The target appears after the preview; execution must refuse it without overwriting it.
    put("t/" + std::string(c.target), "llegó después");
    const auto reply = call("execute_bulk_rename", {d("t/a.txt")}, rule(c.fields));
    ASSERT_TRUE(reply && !reply->ok);
    EXPECT_EQ(reply->body, c.text);
    // Both names remain, and the file that arrived later keeps its content.
    EXPECT_EQ(names_in("t"), (std::set<std::string>{"a.txt", std::string(c.target)}));
    EXPECT_EQ(read_file(on_disk("t/" + std::string(c.target))), "llegó después");
    // Cleared so the next case starts from an empty t/.
    stdfs::remove_all(on_disk("t"));
  }
}

TEST_F(BulkRename, AFailedRenameRollsTheBatchBack) {
  struct Case {
    std::string_view label;
    std::vector<std::string> paths;  // below m/
    std::string failing_target;
    std::string error;
  };
  // 254 bytes plus "_x" makes 256, one past the limit.
  const std::string long_name(254, 'l');
  const Case cases[] = {
      // The middle name grows past the 255 bytes a Linux name may have, so
      // its second rename fails after the first entry has its new name.
      {"a name too long",
       {"a.txt", long_name, "c.txt"},
       long_name + "_x",
       "El nombre es demasiado largo (os error 36)"},
      // The file's temporary name went away with its folder.
      {"a file and its folder",
       {"a.txt", "F/b.txt", "F"},
       "F/b_x.txt",
       "No existe el archivo o la carpeta (os error 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> paths;
    for (const auto& path : c.paths) {
      // "F" is the folder, which exists through put of F/b.txt; it only gets a path in the batch.
      if (path != "F") put("m/" + path, path);
      paths.push_back(d("m/" + path));
    }
    const auto before = names_in("m");
    const auto reply = call("execute_bulk_rename", paths, rule({{"suffix", "_x"}}));
    ASSERT_TRUE(reply && !reply->ok);
    // The error names the target in its D: form.
    EXPECT_EQ(reply->body, "Error renombrando a '" + d("m/" + c.failing_target) + "': " + c.error);
    // Rollback must restore exactly the names that were there before, with no temporary names
    // left.
    EXPECT_EQ(names_in("m"), before);
    if (stdfs::exists(on_disk("m/F"))) {
      EXPECT_EQ(names_in("m/F"), std::set<std::string>{"b.txt"});
    }
    // Cleared so each case starts from an empty m/.
    stdfs::remove_all(on_disk("m"));
  }
}

// A folder whose entries cannot be renamed: read-only for a user, immutable
// for root (who ignores permissions); false where neither can be had.
bool lock_folder(const stdfs::path& folder, bool locked) {
  // A non-root user loses write permission on the folder, so entries in it cannot be renamed. root
  // bypasses permissions, so chattr +i is used, and it reports failure where it cannot be set,
  // which skips the test.
  if (::geteuid() != 0) {
    stdfs::permissions(folder, locked ? stdfs::perms::owner_read | stdfs::perms::owner_exec
                                      : stdfs::perms::owner_all);
    return true;
  }
  return run_quietly(std::string("chattr ") + (locked ? "+i '" : "-i '") + folder.string() + "'") ==
         0;
}

TEST_F(BulkRename, AFolderThatRefusesRenamesRollsTheBatchBack) {
  put("ok/a.txt", "a");
  put("locked/b.txt", "b");
  put("ok/c.txt", "c");
  // The batch puts the locked entry between two renamable ones in ok/.
  if (!lock_folder(on_disk("locked"), true)) GTEST_SKIP() << "no way to lock a folder here";
  const auto reply = call("execute_bulk_rename", {d("ok/a.txt"), d("locked/b.txt"), d("ok/c.txt")},
                          rule({{"suffix", "_x"}}));
  // Unlocked before any assertion, so a failed ASSERT cannot leave a folder the temporary tree
  // cannot delete.
  lock_folder(on_disk("locked"), false);
  ASSERT_TRUE(reply && !reply->ok);
  // The failure comes in the preparation phase; either os error is accepted, since the folder is
  // locked by permissions or by chattr depending on the user.
  EXPECT_TRUE(reply->body == "Error preparando renombrado: Acceso denegado (os error 13)" ||
              reply->body == "Error preparando renombrado: Acceso denegado (os error 1)")
      << reply->body;
  // ok/a.txt and ok/c.txt keep their names after rollback.
  EXPECT_EQ(names_in("ok"), (std::set<std::string>{"a.txt", "c.txt"}));
  EXPECT_EQ(names_in("locked"), std::set<std::string>{"b.txt"});
}

TEST_F(BulkRename, UndoSkipsEntriesThatAreGone) {
  put("u/a.txt", "a");
  put("u/b.txt", "b");
  const auto result = execute({d("u/a.txt"), d("u/b.txt")}, rule({{"prefix", "x_"}}));
  ASSERT_EQ(result["renamed_count"], 2);
  stdfs::remove(on_disk("u/x_a.txt"));
  const auto undone = undo(result["id"]);
  ASSERT_TRUE(undone && undone->ok) << undone->body;
  // The entry deleted after execution is skipped without error; only x_b.txt is restored, hence
  // the count 1.
  EXPECT_EQ(undone->body, "1");
  EXPECT_EQ(names_in("u"), std::set<std::string>{"b.txt"});
}

TEST_F(BulkRename, AnUndoThatMeetsATakenNameRollsBack) {
  put("v/a.txt", "a");
  put("v/b.txt", "b");
  const auto result = execute({d("v/a.txt"), d("v/b.txt")}, rule({{"prefix", "x_"}}));
  ASSERT_EQ(result["renamed_count"], 2);
  put("v/b.txt", "nuevo");
  const auto undone = undo(result["id"]);
  ASSERT_TRUE(undone && !undone->ok);
  // b.txt now exists again, so restoring x_b.txt to it fails.
  EXPECT_EQ(undone->body, "Error restaurando '" + d("v/b.txt") + "': Ya existe un archivo o carpeta con ese nombre (os error 17)");
  // The undo rolls itself back: a.txt, already restored, returns to x_a.txt, and the new b.txt is
  // untouched.
  EXPECT_EQ(names_in("v"), (std::set<std::string>{"x_a.txt", "x_b.txt", "b.txt"}));
  EXPECT_EQ(read_file(on_disk("v/b.txt")), "nuevo");
  EXPECT_EQ(read_file(on_disk("v/x_b.txt")), "b");
}

}  // namespace
}  // namespace olvane::operations

// group_entries_into_folder through the command bridge on real folders.
#include "operations_fixture.h"

namespace olvane::operations {
namespace {

using olvane::testing::json_list;
using olvane::testing::json_text;
using olvane::testing::OperationsTest;
using olvane::testing::read_file;
namespace stdfs = std::filesystem;

class Grouping : public OperationsTest {
 protected:
  // Sends group_entries_into_folder with parent, folderName and paths; json_text and json_list do
  // the JSON encoding.
  std::optional<bridge::Reply> group(const std::string& parent, const std::string& folder_name,
                                     const std::vector<std::string>& paths) {
    return app_.call("group_entries_into_folder", R"({"parent":)" + json_text(parent) +
                                                      R"(,"folderName":)" + json_text(folder_name) +
                                                      R"(,"paths":)" + json_list(paths) + "}");
  }
};

// The folder name is trimmed, so " Fotos " becomes Fotos. A path that does not exist is skipped
// without failing the call. The reply describes the new folder with its name, its backslash path
// and is_dir.
TEST_F(Grouping, CreatesTheTrimmedFolderAndMovesWhatExists) {
  put("g/a.txt", "a");
  stdfs::create_directories(on_disk("g/sub/deep"));
  const auto reply = group(d("g"), " Fotos ", {d("g/a.txt"), d("g/missing.txt"), d("g/sub")});
  ASSERT_TRUE(reply && reply->ok) << reply->body;
  const auto entry = nlohmann::json::parse(reply->body);
  EXPECT_EQ(entry["name"], "Fotos");
  EXPECT_EQ(entry["path"], d("g\\Fotos"));
  EXPECT_EQ(entry["is_dir"], true);
  EXPECT_EQ(names_in("g"), std::set<std::string>{"Fotos"});
  EXPECT_EQ(names_in("g/Fotos"), (std::set<std::string>{"a.txt", "sub"}));
  EXPECT_TRUE(stdfs::is_directory(on_disk("g/Fotos/sub/deep")));
}

// A backslash in the name creates nested folders, here 2024 and then viaje. The reply names only
// the last one. An empty list still creates the folder.
TEST_F(Grouping, EmptyListAndNestedNames) {
  stdfs::create_directories(on_disk("e"));
  const auto reply = group(d("e"), "2024\\viaje", {});
  ASSERT_TRUE(reply && reply->ok) << reply->body;
  EXPECT_EQ(nlohmann::json::parse(reply->body)["name"], "viaje");
  EXPECT_TRUE(stdfs::is_directory(on_disk("e/2024/viaje")));
}

TEST_F(Grouping, RefusesNamesThatLeaveTheParent) {
  stdfs::create_directories(on_disk("p/in"));
  const std::pair<std::string, std::string> cases[] = {
      {"   ", "El nombre de la carpeta no puede estar vacío"},
      {"..\\fuera", "No se pudo crear carpeta: Argumento no válido (os error 22)"},
      {"in\\..\\..\\fuera", "No se pudo crear carpeta: Argumento no válido (os error 22)"},
      {d("fuera"), "No se pudo crear carpeta: Argumento no válido (os error 22)"},
      {"D:fuera", "No se pudo crear carpeta: Argumento no válido (os error 22)"},
      {"\\fuera", "No se pudo crear carpeta: Argumento no válido (os error 22)"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    const auto reply = group(d("p"), name, {});
    ASSERT_TRUE(reply && !reply->ok);
    EXPECT_EQ(reply->body, text);
  }
  // Nothing was created, neither beside p nor inside it.
  EXPECT_EQ(names_in(""), std::set<std::string>{"p"});
  EXPECT_EQ(names_in("p"), std::set<std::string>{"in"});
}

// A taken name gets " (n)" before its last extension: informe.pdf becomes informe (1).pdf and then
// informe (2).pdf in list order, and fotos.2024 becomes fotos (1).2024. A leading dot is not an
// extension, so .env becomes .env (1).
TEST_F(Grouping, TakenNamesGetANumber) {
  put("k/Docs/informe.pdf", "antes");
  put("k/informe.pdf", "uno");
  put("k/otra/informe.pdf", "dos");
  put("k/Docs/.env", "e0");
  put("k/.env", "e1");
  stdfs::create_directories(on_disk("k/Docs/fotos.2024"));
  stdfs::create_directories(on_disk("k/otra/fotos.2024/x"));
  const auto reply = group(d("k"), "Docs",
                           {d("k/informe.pdf"), d("k/otra/informe.pdf"), d("k/.env"),
                            d("k/otra/fotos.2024"), d("k/Docs/informe.pdf")});
  ASSERT_TRUE(reply && reply->ok) << reply->body;
  EXPECT_EQ(names_in("k/Docs"),
            (std::set<std::string>{"informe.pdf", "informe (1).pdf", "informe (2).pdf", ".env",
                                   ".env (1)", "fotos.2024", "fotos (1).2024"}));
  // Docs/informe.pdf was already inside the target folder. It keeps its name and its content
  // instead of being renumbered.
  EXPECT_EQ(read_file(on_disk("k/Docs/informe.pdf")), "antes");
  EXPECT_EQ(read_file(on_disk("k/Docs/informe (1).pdf")), "uno");
  EXPECT_EQ(read_file(on_disk("k/Docs/informe (2).pdf")), "dos");
  EXPECT_TRUE(stdfs::is_directory(on_disk("k/Docs/fotos (1).2024/x")));
}

// With a.txt and a (1).txt through a (999).txt all taken, the move fails with EEXIST (os error 17)
// rather than replacing anything, and the source stays where it was.
TEST_F(Grouping, NeverReplacesWhenEveryNumberIsTaken) {
  put("z/Docs/a.txt", "0");
  for (int n = 1; n <= 999; ++n) put("z/Docs/a (" + std::to_string(n) + ").txt", "n");
  put("z/a.txt", "nuevo");
  const auto reply = group(d("z"), "Docs", {d("z/a.txt")});
  ASSERT_TRUE(reply && !reply->ok);
  EXPECT_EQ(reply->body, "No se pudo mover '" + d("z/a.txt") + "': Ya existe un archivo o carpeta con ese nombre (os error 17)");
  EXPECT_EQ(read_file(on_disk("z/a.txt")), "nuevo");
  EXPECT_EQ(read_file(on_disk("z/Docs/a.txt")), "0");
}

// Moves run in list order and stop at the first failure. a.txt is already in g when moving g into
// itself fails with EINVAL, and b.txt is never moved. The earlier move is not undone.
TEST_F(Grouping, AFolderIntoItselfStopsTheMoves) {
  put("w/a.txt", "a");
  stdfs::create_directories(on_disk("w/g"));
  put("w/b.txt", "b");
  const auto reply = group(d("w"), "g", {d("w/a.txt"), d("w/g"), d("w/b.txt")});
  ASSERT_TRUE(reply && !reply->ok);
  EXPECT_EQ(reply->body, "No se pudo mover '" + d("w/g") + "': Argumento no válido (os error 22)");
  EXPECT_EQ(names_in("w/g"), std::set<std::string>{"a.txt"});
  EXPECT_EQ(names_in("w"), (std::set<std::string>{"g", "b.txt"}));
}

}  // namespace
}  // namespace olvane::operations

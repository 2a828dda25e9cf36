// The file-system commands through the bridge, on a temporary tree mapped to
// a second drive letter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/test_app.h"
#include "fs/temp_tree.h"

namespace olvane::fs {
namespace {

using olvane::testing::TempTree;
using olvane::testing::TestApp;

class FsCommands : public ::testing::Test {
 protected:
  FsCommands()
      : app_(std::nullopt, platform::PathMap::from_drives_text("T:=" + tree_.root().string())) {
    tree_.file("docs/b.txt", "bb");
    tree_.file("docs/A.md", "a");
    tree_.file("docs/.secret", "s");
    tree_.folder("docs/zfolder");
  }

  nlohmann::json ok(const std::string& command, const std::string& args) {
    const auto reply = app_.call(command, args);
    EXPECT_TRUE(reply && reply->ok) << (reply ? reply->body : "no such command");
    return reply && reply->ok ? nlohmann::json::parse(reply->body) : nlohmann::json();
  }

  TempTree tree_;
  TestApp app_;
};

TEST_F(FsCommands, ListDirectory) {
  const auto listing =
      ok("list_directory",
         R"({"path":"T:/docs/","showHidden":false,"sortBy":"size","sortDir":"desc"})");
  EXPECT_EQ(listing["path"], "T:\\docs");
  EXPECT_EQ(listing["parent"], "T:\\");
  std::vector<std::string> names;
  for (const auto& e : listing["entries"]) names.push_back(e["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"zfolder", "b.txt", "A.md"}));
  EXPECT_EQ(listing["total_dirs"], 1);
  EXPECT_EQ(listing["total_files"], 2);
  EXPECT_EQ(listing["total_size"], 3);
  EXPECT_TRUE(listing["elapsed_us"].is_number_unsigned());

  const auto failed = app_.call(
      "list_directory", R"({"path":"T:\\nope","showHidden":true,"sortBy":"name","sortDir":"asc"})");
  ASSERT_TRUE(failed);
  EXPECT_FALSE(failed->ok);
  EXPECT_EQ(failed->body, "No se pudo leer 'T:\\nope': No such file or directory (0x80070002)");
}

TEST_F(FsCommands, EntriesByPathsAndItemCounts) {
  const auto entries =
      ok("get_entries_by_paths", R"({"paths":["T:\\docs\\b.txt","T:\\gone","T:\\docs\\.secret"]})");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["path"], "T:\\docs\\b.txt");
  EXPECT_EQ(entries[1]["is_hidden"], false);
  EXPECT_EQ(entries[1]["category"], "other");

  const auto counts =
      app_.call("count_folder_items",
                R"({"paths":["T:\\docs","T:\\missing","T:\\docs\\b.txt"],"showHidden":true})");
  ASSERT_TRUE(counts && counts->ok);
  EXPECT_EQ(counts->body, R"([{"files":3,"dirs":1},null,null])");
}

TEST_F(FsCommands, SystemInfoListsTheMappedDrives) {
  const auto info = ok("get_system_info", "{}");
  std::vector<std::string> keys;
  for (const auto& item : info.items()) keys.push_back(item.key());
  ASSERT_TRUE(info.contains("drives"));
  std::vector<std::string> letters;
  for (const auto& drive : info["drives"]) {
    letters.push_back(drive["letter"]);
    EXPECT_EQ(drive["path"], drive["letter"].get<std::string>() + "\\");
    EXPECT_GE(drive["total_bytes"].get<std::uint64_t>(), drive["used_bytes"].get<std::uint64_t>());
    EXPECT_FALSE(drive["fs_type"].get<std::string>().empty());
  }
  EXPECT_EQ(letters, (std::vector<std::string>{"C:", "T:"}));
  EXPECT_EQ(info["quick_access"][0].dump(),
            R"({"icon":"home","id":"home","name":"Inicio","path":"olvane://home"})");
  EXPECT_EQ(info["is_elevated"], geteuid() == 0);
  EXPECT_TRUE(info["home_dir"].is_string());
  // Keys in the record's order (the reply is parsed keeping it).
  const auto ordered = nlohmann::ordered_json::parse(app_.call("get_system_info", "{}")->body);
  std::vector<std::string> order;
  for (const auto& item : ordered.items()) order.push_back(item.key());
  EXPECT_EQ(order, (std::vector<std::string>{"drives", "quick_access", "is_elevated", "home_dir"}));
  std::vector<std::string> drive_order;
  for (const auto& item : ordered["drives"][0].items()) drive_order.push_back(item.key());
  EXPECT_EQ(drive_order,
            (std::vector<std::string>{"letter", "path", "label", "fs_type", "drive_type",
                                      "total_bytes", "free_bytes", "used_bytes"}));
}

TEST_F(FsCommands, PseudoFileSystemsAreNeverDrives) {
  TestApp app(std::nullopt, platform::PathMap::from_drives_text("P:=/proc;S:=/sys"));
  const auto reply = app.call("get_system_info", "{}");
  ASSERT_TRUE(reply && reply->ok);
  const auto info = nlohmann::json::parse(reply->body);
  ASSERT_EQ(info["drives"].size(), 1u);
  EXPECT_EQ(info["drives"][0]["letter"], "C:");
}

}  // namespace
}  // namespace olvane::fs

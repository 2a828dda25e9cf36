// The file-system commands through the bridge, on a temporary tree mapped to
// a second drive letter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <nlohmann/json.hpp>

#include "app/test_app.h"
#include "fs/temp_tree.h"

namespace olvane::fs {
namespace {

using olvane::testing::TempTree;
using olvane::testing::TestApp;

class FsCommands : public ::testing::Test {
 protected:
  // tree_ is declared before app_, so the root exists when it is mapped to T:.
  FsCommands()
      : app_(std::nullopt, platform::PathMap::from_drives_text("T:=" + tree_.root().string())) {
    // docs holds b.txt (2 bytes), A.md (1), the dot file .secret (1) and the folder zfolder.
    tree_.file("docs/b.txt", "bb");
    tree_.file("docs/A.md", "a");
    tree_.file("docs/.secret", "s");
    tree_.folder("docs/zfolder");
  }

  // Reports a failed or unknown command but still returns a value, an empty json, so the test can
  // continue. A missing reply means the command name is not known.
  nlohmann::json ok(const std::string& command, const std::string& args) {
    const auto reply = app_.call(command, args);
    EXPECT_TRUE(reply && reply->ok) << (reply ? reply->body : "no such command");
    return reply && reply->ok ? nlohmann::json::parse(reply->body) : nlohmann::json();
  }

  TempTree tree_;
  TestApp app_;
};

// Forward slashes and the trailing slash are normalized to "T:\\docs". With size descending the
// folder still comes first, then b.txt (2) before A.md (1). .secret is left out, so the totals are
// 1 folder, 2 files and 2+1 = 3 bytes.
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
  EXPECT_EQ(failed->body, "No se pudo leer 'T:\\nope': No existe el archivo o la carpeta (os error 2)");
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

// The body of an olvane-file answer, read whole.
std::string streamed_file(const app::Application& application, const std::string& path) {
  // Every byte, even a plain letter, becomes %XX in uppercase hex ("%FF" plus the terminator fits
  // in 4 chars), so bytes that are not UTF-8 reach the handler as they are.
  std::string query;
  for (const unsigned char c : path) {
    char escaped[4];
    std::snprintf(escaped, sizeof escaped, "%%%02X", c);
    query += escaped;
  }
  // The answer comes through a callback; waiting on the future blocks until the responder has
  // called it.
  std::promise<bridge::SchemeResponse> answered;
  application.scheme_responders().handle(
      "olvane-file", {"GET", "/file?path=" + query, {}},
      [&answered](bridge::SchemeResponse response) { answered.set_value(std::move(response)); });
  auto response = answered.get_future().get();
  // A status other than 200 becomes text, so a failed request shows up in the mismatch message.
  if (response.status != 200) return "status " + std::to_string(response.status);
  if (!response.stream) return response.body;
  // Reads up to the announced length and stops early on an error or a zero-byte read, returning
  // only what arrived.
  std::string body(response.stream->length, '\0');
  std::size_t got = 0;
  while (got < body.size()) {
    const auto read = response.stream->read(body.data() + got, body.size() - got);
    if (!read || *read == 0) break;
    got += *read;
  }
  return body.substr(0, got);
}

// The listing shows an invalid byte as U+FFFD in name, but the path it returns must still reach
// the real file or folder when passed back to other commands.
TEST_F(FsCommands, NamesThatAreNotUtf8LeadBackToTheirEntries) {
  tree_.file("odd/bad\xFF.txt", "bad bytes");
  tree_.file("odd/lat\xE9/inner.txt", "i");
  const auto listing = ok(
      "list_directory", R"({"path":"T:\\odd","showHidden":true,"sortBy":"name","sortDir":"asc"})");
  std::map<std::string, std::string> path_of;  // shown name -> path
  for (const auto& entry : listing["entries"]) path_of[entry["name"]] = entry["path"];
  // One entry for the file and one for the folder lat\xE9.
  ASSERT_EQ(path_of.size(), 2u);
  const std::string file = path_of["bad\uFFFD.txt"];
  const std::string folder = path_of["lat\uFFFD"];
  const auto path_args = [](const std::string& path) {
    return nlohmann::json{{"path", path}}.dump();
  };

  const auto entries = ok("get_entries_by_paths", nlohmann::json{{"paths", {file}}}.dump());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["name"], "bad\uFFFD.txt");
  // 9 is the length of "bad bytes".
  EXPECT_EQ(entries[0]["size"], 9);
  // The expected digest is the SHA-256 of the file's content, so it only matches if the returned
  // path opened the real file.
  EXPECT_EQ(ok("compute_file_hashes", path_args(file))["sha256"],
            "5faad966fc8ed5e51da6f1f4a351d6432af30635c3cedaa13cdfa9fa625400d6");
  EXPECT_EQ(ok("get_file_preview", path_args(file))["name"], "bad\uFFFD.txt");
  EXPECT_EQ(streamed_file(app_.app(), file), "bad bytes");
  const auto inside = ok(
      "list_directory",
      nlohmann::json{{"path", folder}, {"showHidden", true}, {"sortBy", "name"}, {"sortDir", "asc"}}
          .dump());
  ASSERT_EQ(inside["entries"].size(), 1u);
  // The folder's returned path plus "\\inner.txt" is the form its listing produces for the child.
  EXPECT_EQ(inside["entries"][0]["path"], folder + "\\inner.txt");

  // After the rename the new name is valid UTF-8, so the returned path is plain text.
  EXPECT_EQ(
      ok("rename_entry", nlohmann::json{{"path", file}, {"newName", "good.txt"}}.dump())["path"],
      "T:\\odd\\good.txt");
  std::ifstream renamed(tree_.root() / "odd/good.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(renamed), {}), "bad bytes");
  // A successful permanent delete answers null and removes the folder together with its content.
  EXPECT_TRUE(ok("delete_entries", nlohmann::json{{"paths", {folder}}, {"permanent", true}}.dump())
                  .is_null());
  EXPECT_FALSE(std::filesystem::exists(tree_.root() / "odd/lat\xE9"));
}

TEST_F(FsCommands, SystemInfoListsTheMappedDrives) {
  const auto info = ok("get_system_info", "{}");
  std::vector<std::string> keys;
  for (const auto& item : info.items()) keys.push_back(item.key());
  // Besides the mapped T:, the reply lists a C: drive that is not in the drive text.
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
  // /proc and /sys are mapped, yet neither appears; only C: is listed.
  TestApp app(std::nullopt, platform::PathMap::from_drives_text("P:=/proc;S:=/sys"));
  const auto reply = app.call("get_system_info", "{}");
  ASSERT_TRUE(reply && reply->ok);
  const auto info = nlohmann::json::parse(reply->body);
  ASSERT_EQ(info["drives"].size(), 1u);
  EXPECT_EQ(info["drives"][0]["letter"], "C:");
}

}  // namespace
}  // namespace olvane::fs

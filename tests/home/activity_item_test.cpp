/*
 * Tests the activity item helpers: which file names are dropped as noise, which label a folder
 * gets, how an item is built from a path in a fake home, and what its JSON form holds. The path
 * test builds its files with FakeHome and turns them into Windows paths with home.windows, so each
 * expected path is taken from that fake tree.
 */
#include "home/activity_item.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fake_home.h"

namespace olvane::home {
namespace {

using namespace std::chrono_literals;
using olvane::testing::FakeHome;

TEST(ActivityItem, IgnoredNames) {
  struct Case {
    std::string_view name;
    bool ignored;
  };
  // Matching ignores case (Thumbs.DB, DESKTOP.INI, setup.TMP). A '~$' prefix marks a lock file but
  // a bare '~' doesn't, and only the last extension counts: archive.tmp.zip stays while
  // movie.mkv.part goes.
  const Case cases[] = {
      {"report.pdf", false},    {"", true},
      {"~$notes.docx", true},   {".hidden.txt", true},
      {"Thumbs.DB", true},      {"DESKTOP.INI", true},
      {"setup.TMP", true},      {"a.lnk", true},
      {"movie.mkv.part", true}, {"x.download", true},
      {"x.crdownload", true},   {"x.opdownload", true},
      {"config.ini", true},     {"tmp", false},
      {"notes.", false},        {"archive.tmp.zip", false},
      {"~notes.docx", false},   {"thumbs.db.bak", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_ignored_activity_file(c.name), c.ignored);
  }
}

TEST(ActivityItem, FolderLabels) {
  struct Case {
    std::string_view folder;
    std::string_view label;
  };
  // Known user folders get a Spanish label from their last component, whatever its case and with
  // or without a trailing backslash. A drive root is labelled as the root with its backslash, and
  // any other folder keeps its own name.
  const Case cases[] = {
      {"C:\\Users\\Public\\Downloads", "Descargas"},
      {"D:\\", "D:\\"},
      {"D:", "D:\\"},
      {"C:\\Data\\Music", "Música"},
      {"C:\\Data\\MUSIC\\", "Música"},
      {"C:\\home\\ana\\Desktop", "Escritorio"},
      {"C:\\home\\ana\\pictures", "Imágenes"},
      {"C:\\home\\ana\\Documents", "Documentos"},
      {"C:\\home\\ana\\Videos", "Videos"},
      {"C:\\Projects", "Projects"},
      {"C:\\home\\ana\\Descargas", "Descargas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(folder_label(c.folder), c.label);
  }
}

TEST(ActivityItem, FromPathFollowsLinksAndPrefersTheGivenTime) {
  FakeHome home;
  const auto file = home.file("Docs/Report.PDF", 3600s);
  std::filesystem::create_symlink(file, home.home() / "Docs/link.pdf");
  home.folder("Docs/Music");
  struct Case {
    std::string relative;
    std::int64_t given_ms;
    bool is_dir;
  };
  // Report.PDF gets a time from the caller; the link and the folder get 0, which makes the item
  // fall back to the entry's latest time.
  const Case cases[] = {
      {"Docs/Report.PDF", 1234, false}, {"Docs/link.pdf", 0, false}, {"Docs/Music", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    const std::string path = home.windows(c.relative);
    const auto item = activity_item_from_path(home.drives(), path, c.given_ms, kSourceRecent);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->entry.path, path);
    EXPECT_EQ(item->entry.is_dir, c.is_dir);
    // The link is followed, so the entry describes the target file and is not a symlink, though
    // its path stays the link's.
    EXPECT_FALSE(item->entry.is_symlink);
    EXPECT_EQ(item->entry.size, c.is_dir ? 0u : 1u);
    // The extension comes back lower-case from the upper-case .PDF name.
    EXPECT_EQ(item->entry.extension, c.is_dir ? "" : "pdf");
    EXPECT_EQ(item->parent_dir, home.windows("Docs"));
    EXPECT_EQ(item->folder_label, "Docs");
    EXPECT_EQ(item->activity_ms, c.given_ms > 0 ? c.given_ms : latest_time(item->entry));
    EXPECT_EQ(item->source, kSourceRecent);
  }
  // A missing file and a UNC path both give no item.
  EXPECT_FALSE(
      activity_item_from_path(home.drives(), home.windows("Docs/gone.pdf"), 1, kSourceRecent));
  EXPECT_FALSE(
      activity_item_from_path(home.drives(), "\\\\server\\share\\a.pdf", 1, kSourceRecent));
}

TEST(ActivityItem, JsonForm) {
  fs::FileEntry entry;
  entry.name = "a.zip";
  entry.path = "C:\\Descargas\\a.zip";
  entry.extension = "zip";
  entry.category = fs::Category::kArchive;
  entry.size = 7;
  const ActivityItem item = activity_item_from_entry(entry, 1700000000000, kSourceZoneId);
  json::Writer writer;
  writer.begin_object();
  write_activity_items(writer, "downloads", {item});
  writer.end_object();
  const auto parsed = nlohmann::ordered_json::parse(writer.take());
  const auto& written = parsed["downloads"][0];
  std::vector<std::string> keys;
  // ordered_json keeps the written key order, so this checks the order as well as the names.
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"entry", "parent_dir", "folder_label", "activity_ms",
                                            "source"}));
  json::Writer entry_writer;
  fs::write_file_entry(entry_writer, entry);
  // The nested entry is exactly what write_file_entry writes on its own.
  EXPECT_EQ(written["entry"], nlohmann::ordered_json::parse(entry_writer.take()));
  EXPECT_EQ(written["parent_dir"], "C:\\Descargas");
  EXPECT_EQ(written["folder_label"], "Descargas");
  EXPECT_EQ(written["activity_ms"], 1700000000000);
  EXPECT_EQ(written["source"], "zone-id");
}

}  // namespace
}  // namespace olvane::home

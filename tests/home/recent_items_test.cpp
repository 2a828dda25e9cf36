/*
 * Tests the reader of the desktop's recent-files list. The cases cover which lowercase
 * Windows-form paths are excluded, how entries of recently-used.xbel under the fake home's
 * XDG_DATA_HOME come back as items mapped through drive H:, how many entries are examined for a
 * given limit, and that a missing or broken list gives an empty result. The list is written with
 * GLib's bookmark writer, so the reader gets the format GLib produces.
 */
#include "home/recent_items.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>

#include "fake_home.h"

namespace olvane::home {
namespace {

using namespace std::chrono_literals;
using olvane::testing::FakeHome;

// Writes recently-used.xbel with GLib's own writer: each URI with its
// modification time, in the order given.
void write_recent_list(const FakeHome& home,
                       const std::vector<std::pair<std::string, std::int64_t>>& bookmarks) {
  // add_application creates the bookmark for a URI when it is absent. set_modified_date_time then
  // gives that bookmark its listed time.
  GBookmarkFile* file = g_bookmark_file_new();
  for (const auto& [uri, seconds] : bookmarks) {
    g_bookmark_file_add_application(file, uri.c_str(), "olvane-test", "true %u");
    GDateTime* when = g_date_time_new_from_unix_utc(seconds);
    g_bookmark_file_set_modified_date_time(file, uri.c_str(), when);
    g_date_time_unref(when);
  }
  // The folder has to exist before GLib can write the file into it.
  home.folder(".local/share");
  const std::string path = (home.home() / ".local/share/recently-used.xbel").string();
  ASSERT_TRUE(g_bookmark_file_to_file(file, path.c_str(), nullptr));
  g_bookmark_file_free(file);
}

// Joins the strings as they are, with no percent-encoding, so the paths used here must hold no
// characters that need escaping.
std::string uri_of(const std::filesystem::path& path) { return "file://" + path.string(); }

std::vector<std::string> paths_of(const std::vector<ActivityItem>& items) {
  std::vector<std::string> out;
  for (const ActivityItem& item : items) out.push_back(item.entry.path);
  return out;
}

TEST(RecentItems, ExcludedTargets) {
  struct Case {
    std::string_view lower_path;
    bool excluded;
  };
  const Case cases[] = {
      {"c:\\users\\ana\\appdata\\local\\x.txt", true},
      {"c:\\work\\temp\\x.txt", true},
      {"c:\\home\\ana\\.cache\\x.txt", true},
      {"c:\\home\\ana\\.local\\share\\x.txt", true},
      {"c:\\home\\ana\\.config\\x.txt", true},
      {"c:\\tmp\\x.txt", true},
      {"c:\\var\\tmp\\x.txt", true},
      {"c:\\home\\ana\\shortcut.lnk", true},
      {"c:\\home\\ana\\draft.tmp", true},
      {"c:\\home\\ana\\tmp\\x.txt", false},
      {"d:\\tmp\\x.txt", false},
      {"c:\\home\\ana\\temperature.csv", false},
      {"c:\\home\\ana\\.local\\x.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lower_path);
    EXPECT_EQ(is_excluded_recent_target(c.lower_path), c.excluded);
  }
}

TEST(RecentItems, ReadsTheRecentList) {
  FakeHome home;
  const std::int64_t now = g_get_real_time() / 1'000'000;
  const auto report = home.file("Docs/report.pdf", 10 * 24h);
  const auto notes = home.file("Docs/notes.txt", 10 * 24h);
  const auto photos = home.folder("Fotos");
  const auto cached = home.file(".cache/thumb.png", 1h);
  const auto temp = home.file("Work/TEMP/x.txt", 1h);
  const auto draft = home.file("Docs/draft.TMP", 1h);
  // Only report, notes and Fotos survive. gone.pdf is missing, the .cache, TEMP and .TMP entries
  // are excluded (so matching ignores case), and the https entry is no file. report%2Epdf decodes
  // to report.pdf, so report takes the newer time now - 50 and comes before notes (now - 200) and
  // Fotos (now - 300).
  write_recent_list(home, {{uri_of(report), now - 100},
                           {uri_of(home.home() / "Docs/gone.pdf"), now - 10},
                           {uri_of(cached), now - 20},
                           {uri_of(temp), now - 30},
                           {uri_of(draft), now - 40},
                           {"https://example.org/page", now - 5},
                           // The same file again, escaped: one item, at its newer time.
                           {"file://" + (home.home() / "Docs/report%2Epdf").string(), now - 50},
                           {uri_of(notes), now - 200},
                           {uri_of(photos), now - 300}});

  const auto items = collect_windows_recent(home.drives(), 24);
  EXPECT_EQ(paths_of(items),
            (std::vector<std::string>{home.windows("Docs/report.pdf"),
                                      home.windows("Docs/notes.txt"), home.windows("Fotos")}));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].activity_ms, (now - 50) * 1000);
  EXPECT_EQ(items[0].source, "windows-recent");
  EXPECT_EQ(items[0].folder_label, "Docs");
  EXPECT_TRUE(items[2].entry.is_dir);
}

// Limit 6 examines at most the 12 newest entries, and 10 of those are gone, which leaves only f110
// and f111 with no topping up. Limit 24 allows 48, more than all 32 entries, so the 22 present
// files come back.
TEST(RecentItems, ExaminesTwiceTheLimitAtMost) {
  FakeHome home;
  const std::int64_t now = g_get_real_time() / 1'000'000;
  std::vector<std::pair<std::string, std::int64_t>> bookmarks;
  // The 12 newest: 10 gone, 2 present; 20 older ones present.
  for (int i = 0; i < 32; ++i) {
    const std::string name = "Docs/f" + std::to_string(100 + i) + ".txt";
    const bool present = i >= 10;
    const auto path = present ? home.file(name, 1h) : home.home() / name;
    bookmarks.emplace_back(uri_of(path), now - i);
  }
  write_recent_list(home, bookmarks);
  EXPECT_EQ(
      paths_of(collect_windows_recent(home.drives(), 6)),
      (std::vector<std::string>{home.windows("Docs/f110.txt"), home.windows("Docs/f111.txt")}));
  EXPECT_EQ(collect_windows_recent(home.drives(), 24).size(), 22u);
}

TEST(RecentItems, UnreadableListGivesNothing) {
  FakeHome home;
  // First there is no list file at all, then a truncated document. Neither one raises an error.
  EXPECT_TRUE(collect_windows_recent(home.drives(), 24).empty());
  home.folder(".local/share");
  std::ofstream(home.home() / ".local/share/recently-used.xbel") << "<xbel><bookmark href=";
  EXPECT_TRUE(collect_windows_recent(home.drives(), 24).empty());
}

}  // namespace
}  // namespace olvane::home

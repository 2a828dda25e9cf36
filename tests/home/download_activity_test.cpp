/*
 * Tests download activity on a fake home whose user-dirs.dirs names Spanish download, desktop and
 * documents folders. Items come by three routes checked here: the download folder scan (its own
 * files plus a bounded set of its newest subfolders), the zone mark scan of other user folders,
 * and the search index. Each test builds files with given ages, collects, then compares a
 * path-to-source map against a case table. The zone tests skip where the temporary file system
 * keeps no user extended attributes.
 */
#include "home/download_activity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>

#include "fake_home.h"
#include "search/search_index.h"

namespace olvane::home {
namespace {

using namespace std::chrono_literals;
using olvane::testing::FakeHome;

constexpr std::chrono::seconds kDay = 24h;

// Unix time in milliseconds `age` before now, the form index entries carry; for example, 1h gives
// now minus 3600000.
std::int64_t ms_ago(std::chrono::seconds age) {
  return static_cast<std::int64_t>(search::unix_now_ms()) -
         std::chrono::duration_cast<std::chrono::milliseconds>(age).count();
}

// path -> source of every item.
std::map<std::string, std::string> sources_of(const std::vector<ActivityItem>& items) {
  std::map<std::string, std::string> out;
  // A path seen twice keeps the source of its last item.
  for (const ActivityItem& item : items) out[item.entry.path] = std::string(item.source);
  return out;
}

// A home with Spanish user folders, a OneDrive folder, and an index holding
// files in and out of those folders.
class DownloadActivity : public ::testing::Test {
 protected:
  // This file is what makes Descargas, Escritorio and Documentos the download, desktop and
  // documents folders.
  DownloadActivity() {
    home_.folder(".config");
    std::ofstream(home_.home() / ".config/user-dirs.dirs")
        << "XDG_DOWNLOAD_DIR=\"$HOME/Descargas\"\n"
           "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n"
           "XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n";
  }

  FakeHome home_;
  search::SearchEngine search_;
};

TEST_F(DownloadActivity, DownloadFolderFilesAndNewestSubfolders) {
  // Noise names from the activity item rules sit beside one real download.
  for (const char* name : {"report.pdf", "report.crdownload", "~$notes.docx", ".hidden.txt",
                           "setup.tmp", "Thumbs.DB"}) {
    home_.file(std::string("Descargas/") + name, 2 * kDay);
  }
  // Listed despite its 400 days, so direct files of the download folder face no age cutoff here.
  const auto old_file = home_.file("Descargas/old.iso", 400 * kDay);
  // Folders with these names are skipped even though their files are only an hour old.
  for (const char* skipped : {"Node_Modules", "Cache", ".git", "Program Files"})
    home_.file(std::string("Descargas/") + skipped + "/inside.bin", 1h);
  home_.file("Descargas/Projects/p.zip", 3 * kDay);
  home_.file("Descargas/Projects/Sub/deep.zip", 1h);
  // The age is set after the files are made, because creating them resets the folder's time. At
  // 1h, Projects ranks newest; its direct p.zip lists but Sub/deep.zip, one level deeper, doesn't.
  FakeHome::set_age(home_.home() / "Descargas/Projects", 1h);
  // 23 more subfolders; the 4 oldest fall outside the 20 newest.
  for (int i = 0; i < 23; ++i) {
    const std::string folder = "Descargas/s" + std::to_string(100 + i);
    home_.file(folder + "/f" + std::to_string(100 + i) + ".bin", 5 * kDay);
    // s100 is 2h old and s122 24h old. With Projects at 1h, the 20 newest subfolders are Projects
    // and s100 to s118, so s119 to s122 drop.
    FakeHome::set_age(home_.home() / folder, std::chrono::seconds((i + 2) * 3600));
  }

  const auto items = collect_download_activity(home_.drives(), search_, 48);
  const auto sources = sources_of(items);
  struct Case {
    std::string relative;
    bool listed;
  };
  const Case cases[] = {
      {"Descargas/report.pdf", true},
      {"Descargas/old.iso", true},
      {"Descargas/report.crdownload", false},
      {"Descargas/~$notes.docx", false},
      {"Descargas/.hidden.txt", false},
      {"Descargas/setup.tmp", false},
      {"Descargas/Thumbs.DB", false},
      {"Descargas/Node_Modules/inside.bin", false},
      {"Descargas/Cache/inside.bin", false},
      {"Descargas/.git/inside.bin", false},
      {"Descargas/Program Files/inside.bin", false},
      {"Descargas/Projects/p.zip", true},
      {"Descargas/Projects/Sub/deep.zip", false},
      {"Descargas/s100/f100.bin", true},
      {"Descargas/s118/f118.bin", true},
      {"Descargas/s119/f119.bin", false},
      {"Descargas/s122/f122.bin", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    const auto found = sources.find(home_.windows(c.relative));
    ASSERT_EQ(found != sources.end(), c.listed);
    if (c.listed) {
      EXPECT_EQ(found->second, "downloads-folder");
    }
  }
  // Two direct files, p.zip and the 19 files from s100 to s118 make 22.
  EXPECT_EQ(items.size(), 22u);
  // Items come newest first.
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](const auto& a, const auto& b) {
    return a.activity_ms > b.activity_ms;
  }));
  const auto old_item = std::find_if(items.begin(), items.end(), [&](const ActivityItem& item) {
    return item.entry.path == home_.windows("Descargas/old.iso");
  });
  ASSERT_NE(old_item, items.end());
  // The creation time counts when it is the later one (file systems that
  // keep no birth time report the modification time for both).
  EXPECT_EQ(old_item->activity_ms,
            std::max(old_item->entry.modified_ms, old_item->entry.created_ms));
  EXPECT_EQ(old_item->folder_label, "Descargas");

  const auto six = collect_download_activity(home_.drives(), search_, 6);
  ASSERT_EQ(six.size(), 6u);
  // A limit of 6 keeps the first 6 of the same order.
  for (std::size_t i = 0; i < six.size(); ++i) EXPECT_EQ(six[i].activity_ms, items[i].activity_ms);
}

TEST_F(DownloadActivity, ZoneMarkedFilesAndTheIndex) {
  if (!home_.keeps_user_attributes())
    GTEST_SKIP() << "the temporary file system keeps no user extended attributes";
  struct Place {
    std::string relative;
    std::chrono::seconds age;
    bool marked;
    std::optional<std::chrono::seconds> indexed_age;  // in the index, with this age
  };
  // old-zoned.pdf (15 days) and Inner/zoned.pdf (one level down) don't list. Index entries outside
  // a download folder list only when zone-marked, not lock-named and younger than some bound
  // between 2 and 8 days.
  const Place places[] = {
      {"Escritorio/zoned.pdf", 10 * kDay, true, {}},
      {"Escritorio/plain.pdf", 1 * kDay, false, {}},
      {"Escritorio/old-zoned.pdf", 15 * kDay, true, {}},
      {"Escritorio/Inner/zoned.pdf", 1 * kDay, true, {}},
      {"Documentos/zoned.docx", 2 * kDay, true, {}},
      {"OneDrive/Descargas/od.zip", 300 * kDay, false, {}},
      {"OneDrive/Desktop/od-zoned.png", 3 * kDay, true, {}},
      {"Work/Descargas/old.zip", 90 * kDay, false, 90 * kDay},
      {"Work/elsewhere/eight-days.zip", 8 * kDay, true, 8 * kDay},
      {"Work/elsewhere/two-days.zip", 2 * kDay, true, 2 * kDay},
      {"Work/elsewhere/unmarked.zip", 2 * kDay, false, 2 * kDay},
      {"Work/elsewhere/~$lock.docx", 1 * kDay, true, 1 * kDay},
      {"Descargas/both.zip", 4 * kDay, false, 1h},
  };
  search::IndexBuilder builder(8);
  for (const Place& place : places) {
    const auto path = home_.file(place.relative, place.age);
    if (place.marked) {
      ASSERT_TRUE(FakeHome::mark_downloaded(path));
    }
    if (place.indexed_age) {
      // Indexed under the file name and its Windows parent, with the age the place gives.
      builder.push_entry(path.filename().string(),
                         home_.windows(std::filesystem::path(place.relative).parent_path()), false,
                         1, ms_ago(*place.indexed_age));
    }
  }
  // An index entry with no file on disk; it must not list.
  builder.push_entry("gone.zip", home_.windows("Work/Descargas"), false, 1, ms_ago(1h));
  search_.index->value = builder.take();

  const auto items = collect_download_activity(home_.drives(), search_, 48);
  const auto sources = sources_of(items);
  struct Case {
    std::string relative;
    std::string source;  // empty: not listed
  };
  const Case cases[] = {
      {"Escritorio/zoned.pdf", "zone-id"},
      {"Escritorio/plain.pdf", ""},
      {"Escritorio/old-zoned.pdf", ""},
      {"Escritorio/Inner/zoned.pdf", ""},
      {"Documentos/zoned.docx", "zone-id"},
      {"OneDrive/Descargas/od.zip", "downloads-folder"},
      {"OneDrive/Desktop/od-zoned.png", "zone-id"},
      {"Work/Descargas/old.zip", "downloads-folder"},
      {"Work/Descargas/gone.zip", ""},
      {"Work/elsewhere/eight-days.zip", ""},
      {"Work/elsewhere/two-days.zip", "zone-id"},
      {"Work/elsewhere/unmarked.zip", ""},
      {"Work/elsewhere/~$lock.docx", ""},
      {"Descargas/both.zip", "downloads-folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    const auto found = sources.find(home_.windows(c.relative));
    EXPECT_EQ(found == sources.end() ? "" : found->second, c.source);
  }
  // These are zoned.pdf, zoned.docx, od.zip, od-zoned.png, old.zip, two-days.zip and both.zip.
  EXPECT_EQ(items.size(), 7u);
  // Found by the folder scan first: the folder scan's time, not the index's.
  const auto both = std::find_if(items.begin(), items.end(), [&](const ActivityItem& item) {
    return item.entry.path == home_.windows("Descargas/both.zip");
  });
  ASSERT_NE(both, items.end());
  EXPECT_EQ(both->activity_ms, latest_time(both->entry));
  // Found by the index: the index's time.
  const auto old_zip = std::find_if(items.begin(), items.end(), [&](const ActivityItem& item) {
    return item.entry.path == home_.windows("Work/Descargas/old.zip");
  });
  ASSERT_NE(old_zip, items.end());
  // A minute's slack covers the time between building the index and this check.
  EXPECT_NEAR(static_cast<double>(old_zip->activity_ms), static_cast<double>(ms_ago(90 * kDay)),
              60'000.0);
}

TEST_F(DownloadActivity, ZoneScanExaminesTheNewest35) {
  if (!home_.keeps_user_attributes())
    GTEST_SKIP() << "the temporary file system keeps no user extended attributes";
  // The two newest files carry no mark: they use up two of the 35 looks.
  for (int i = 0; i < 40; ++i) {
    // Files are 1 to 40 minutes old, so f100 is the newest.
    const auto path = home_.file("Escritorio/f" + std::to_string(100 + i) + ".pdf",
                                 std::chrono::seconds((i + 1) * 60));
    if (i >= 2) {
      ASSERT_TRUE(FakeHome::mark_downloaded(path));
    }
  }
  ActivityMap items;
  // The 35 newest are f100 to f134. The two unmarked ones among them leave 33, and f135 onward are
  // never looked at.
  scan_zone_id_folder(home_.drives(), home_.windows("Escritorio"), ms_ago(kDay), items);
  EXPECT_EQ(items.size(), 33u);
  EXPECT_TRUE(items.contains(activity_key(home_.windows("Escritorio/f102.pdf"))));
  EXPECT_TRUE(items.contains(activity_key(home_.windows("Escritorio/f134.pdf"))));
  EXPECT_FALSE(items.contains(activity_key(home_.windows("Escritorio/f135.pdf"))));
}

TEST_F(DownloadActivity, MissingPlacesGiveNothing) {
  // Without any of the named user folders or an index, nothing lists.
  EXPECT_TRUE(collect_download_activity(home_.drives(), search_, 24).empty());
}

}  // namespace
}  // namespace olvane::home

#include "mirtal/phone_folders.h"

#include <gtest/gtest.h>

#include "json/writer.h"
#include "mirtal/mirtal_manager.h"
#include "mirtal/phone_fake.h"
#include "mirtal/run_task.h"

namespace olvane::mirtal {
namespace {

using testing::run_task;

// The entry's path is its name under /sdcard/, which is why the "sdcard" search queries below
// match every file; modified defaults to 0.
ManifestFile file(std::string id, std::string name, std::string category, std::uint64_t size,
                  std::int64_t modified = 0) {
  ManifestFile entry;
  entry.id = std::move(id);
  entry.name = std::move(name);
  entry.path = "/sdcard/" + entry.name;
  entry.category = std::move(category);
  entry.size_bytes = size;
  entry.last_modified_ms = modified;
  return entry;
}

class PhoneFolders : public ::testing::Test {
 protected:
  PhoneFolders() {
    MirtalSession session;
    session.device = "Pixel";
    session.base_url = "http://127.0.0.2:9";  // nothing listens: a fetch would fail
    session.pin = "1234";
    manager_.session->value = session;
    // Three Fotos files of 10, 20 and 30 bytes and one Música file of 40, 100 bytes in all; their
    // modified times are 5, 7, 1 and 3.
    set_manifest({file("1", "b.jpg", "Fotos", 10, 5), file("2", "a.JPG", "Fotos", 20, 7),
                  file("3", "c.png", "Fotos", 30, 1), file("4", "Canción.mp3", "Música", 40, 3)});
  }
  // Replaces the cache that both listing and search read; the tests use it to swap in other files.
  void set_manifest(std::vector<ManifestFile> files) {
    manager_.manifest->value = make_manifest(std::move(files));
  }
  // The defaults are name ascending with refresh off, so a non-empty cache answers without a
  // fetch.
  Result<fs::RemoteListing> list(std::string path, std::string sort_by = "name",
                                 std::string sort_dir = "asc", bool refresh = false) {
    return run_task(io_, list_phone_folder(manager_, std::move(path), std::move(sort_by),
                                           std::move(sort_dir), refresh));
  }
  // Entry names in listing order, for comparing with the expected vectors.
  static std::vector<std::string> names(const fs::RemoteListing& listing) {
    std::vector<std::string> out;
    for (const auto& entry : listing.listing.entries) out.push_back(entry.name);
    return out;
  }
  // io_ is declared before manager_ because members are built in declaration order and manager_
  // takes io_'s executor.
  boost::asio::io_context io_;
  MirtalManager manager_{io_.get_executor()};
};

TEST_F(PhoneFolders, RootGroupsByCategory) {
  // Three spellings of the root, one with surrounding spaces and a doubled trailing slash, must
  // give the same listing.
  for (const char* path : {"mirtal://root", "mirtal://", "  mirtal://root//  "}) {
    SCOPED_TRACE(path);
    const auto listing = list(path);
    ASSERT_TRUE(listing) << listing.error().text;
    EXPECT_EQ(names(*listing),
              (std::vector<std::string>{"Fotos (3)", "Música (1)", "Todos los archivos (4)"}));
    EXPECT_FALSE(listing->listing.parent);
    EXPECT_EQ(listing->listing.total_dirs, 3u);
    // The 100 bytes of files appear once under their category and once under the all-files folder,
    // giving 200.
    EXPECT_EQ(listing->listing.total_size, 200u);  // every file counted twice
  }
  const auto root = *list("mirtal://root");
  EXPECT_EQ(root.listing.path, "mirtal://root");
  EXPECT_EQ(list("mirtal://")->listing.path, "mirtal:");
  // Category paths percent-encode the UTF-8 category name, so Música becomes M%C3%BAsica.
  EXPECT_EQ(root.listing.entries[1].path, "mirtal://cat/M%C3%BAsica");
  // A folder takes its newest file's time: Fotos holds 5, 7 and 1, so 7.
  EXPECT_EQ(root.listing.entries[0].modified_ms, 7);
  // The serialised listing has a single breadcrumb whose label carries the session's device name.
  olvane::json::Writer writer;
  fs::write_remote_listing(writer, root);
  EXPECT_NE(
      writer.view().find(R"("breadcrumbs":[{"label":"Móvil · Pixel","path":"mirtal://root"}])"),
      std::string::npos)
      << writer.view();

  set_manifest({});
  const auto empty = list("mirtal://root", "name", "asc", false);
  // An empty cache is fetched again; with no phone answering, that fails.
  EXPECT_FALSE(empty);
}

TEST_F(PhoneFolders, FolderListings) {
  struct Case {
    std::string path;
    std::vector<std::string> names;
    std::vector<std::string> crumbs;
    std::optional<std::string> parent;
  };
  // all/ lists every file by name with case folded, so a.JPG comes before b.jpg; category names
  // are matched exactly, so the lowercase m%C3%BAsica gives an empty but valid listing; a cat/
  // with no name, a file/ path and an empty path all fall back to the full file list with only the
  // root crumb and no parent.
  const Case cases[] = {
      {"mirtal://all/",
       {"a.JPG", "b.jpg", "c.png", "Canción.mp3"},
       {"mirtal://root", "mirtal://all"},
       "mirtal://root"},
      {"mirtal://cat/M%C3%BAsica",
       {"Canción.mp3"},
       {"mirtal://root", "mirtal://cat/M%C3%BAsica"},
       "mirtal://root"},
      {"mirtal://cat/m%C3%BAsica",
       {},
       {"mirtal://root", "mirtal://cat/m%C3%BAsica"},
       "mirtal://root"},
      {"mirtal://cat/",
       {"a.JPG", "b.jpg", "c.png", "Canción.mp3"},
       {"mirtal://root"},
       std::nullopt},
      {"mirtal://file/1",
       {"a.JPG", "b.jpg", "c.png", "Canción.mp3"},
       {"mirtal://root"},
       std::nullopt},
      {"", {"a.JPG", "b.jpg", "c.png", "Canción.mp3"}, {"mirtal://root"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto listing = list(c.path);
    ASSERT_TRUE(listing) << listing.error().text;
    EXPECT_EQ(names(*listing), c.names);
    std::vector<std::string> crumbs;
    for (const auto& crumb : listing->breadcrumbs) crumbs.push_back(crumb.path);
    EXPECT_EQ(crumbs, c.crumbs);
    EXPECT_EQ(listing->listing.parent, c.parent);
  }
  // A file's entry points at file/<id>, takes its extension from the name and gets the audio
  // category for mp3.
  const auto music = *list("mirtal://cat/M%C3%BAsica");
  EXPECT_EQ(music.breadcrumbs[1].label, "Música");
  const fs::FileEntry& song = music.listing.entries[0];
  EXPECT_EQ(song.path, "mirtal://file/4");
  EXPECT_EQ(song.extension, "mp3");
  EXPECT_EQ(song.category, fs::Category::kAudio);
}

TEST_F(PhoneFolders, SortsWithFoldersFirst) {
  // A category holding a slash stays one path segment because the slash is encoded as %2F.
  set_manifest({file("1", "x.TXT", "A/B", 5), file("2", "y.txt", "A/B", 1)});
  // "DESC" counts as descending whatever its case, so the 5-byte x.TXT comes first; "down" is not
  // recognised and the order falls back to ascending.
  EXPECT_EQ(names(*list("mirtal://all", "size", "DESC")),
            (std::vector<std::string>{"x.TXT", "y.txt"}));
  EXPECT_EQ(names(*list("mirtal://all", "size", "down")),
            (std::vector<std::string>{"y.txt", "x.TXT"}));
  const auto root = *list("mirtal://root", "name", "desc");
  EXPECT_EQ(names(root), (std::vector<std::string>{"Todos los archivos (2)", "A/B (2)"}));
  EXPECT_EQ(root.listing.entries[1].path, "mirtal://cat/A%2FB");
  EXPECT_EQ(list("mirtal://cat/A%2FB")->listing.entries.size(), 2u);
  // The txt extension maps to the document category.
  EXPECT_EQ(list("mirtal://all")->listing.entries[0].category, fs::Category::kDocument);
}

TEST_F(PhoneFolders, NeedsAPhone) {
  // Without a session the listing fails with the connect message instead of trying the phone.
  manager_.session->value.reset();
  EXPECT_EQ(list("mirtal://root").error().text,
            "Conecta tu móvil Mirtal primero desde la barra lateral");
}

TEST_F(PhoneFolders, SearchFoldsAndCaps) {
  struct Case {
    std::string query;
    std::vector<std::string> names;
  };
  // Words are matched case- and accent-insensitively against category, name and path, every word
  // must match, and no-break and ideographic spaces split words like ordinary spaces; the Fotos
  // hits come back in manifest order, b.jpg before a.JPG.
  const Case cases[] = {
      {"CANCION", {"Canción.mp3"}},
      {"cánción", {"Canción.mp3"}},
      {"fotos   jpg", {"b.jpg", "a.JPG"}},
      {"sdcard png", {"c.png"}},
      {"fotos\u00a0jpg", {"b.jpg", "a.JPG"}},  // a pasted no-break space
      {"sdcard\u3000png", {"c.png"}},          // an ideographic space
      {"zzz", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const auto result = search_phone_manifest(manager_, c.query);
    std::vector<std::string> found;
    for (const auto& hit : result.items) found.push_back(hit.name);
    EXPECT_EQ(found, c.names);
    EXPECT_EQ(result.total_matches, c.names.size());
    // indexed_count is the manifest's size, 4, whatever the query matched.
    EXPECT_EQ(result.indexed_count, 4u);
    EXPECT_EQ(result.engine, "mirtal-phone");
  }
  // "can" starts the name Canción.mp3 and scores 150, while "sdcard" is found only in the /sdcard/
  // path and scores 90.
  const auto hits = search_phone_manifest(manager_, "can").items;
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].score, 150);
  EXPECT_EQ(hits[0].parent, "mirtal://cat/M%C3%BAsica");
  EXPECT_EQ(hits[0].path, "mirtal://file/4");
  EXPECT_EQ(search_phone_manifest(manager_, "sdcard").items[0].score, 90);

  // 250 files all match "f", and the blank query matches everything too; both are capped at 200
  // items and 200 total_matches, and the last kept is f199, so the first 200 in manifest order
  // survive.
  std::vector<ManifestFile> many;
  for (int i = 0; i < 250; ++i)
    many.push_back(file(std::to_string(i), "f" + std::to_string(i), "X", 1));
  set_manifest(std::move(many));
  for (const char* query : {"f", "   "}) {
    const auto result = search_phone_manifest(manager_, query);
    ASSERT_EQ(result.items.size(), 200u);
    EXPECT_EQ(result.total_matches, 200u);
    EXPECT_EQ(result.items.back().name, "f199");
    EXPECT_EQ(result.items.back().score, 150);
  }
}

}  // namespace
}  // namespace olvane::mirtal

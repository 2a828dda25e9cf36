#include "search/index_build.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <stdexcept>

#include "search/search_fixture.h"

namespace olvane::search {
namespace {

using olvane::testing::DataHomeGuard;
using olvane::testing::TempTree;

// Each entry is turned back into its full path. A set ignores order and merges duplicates, which
// is why entry counts are checked separately.
std::set<std::string> index_paths(const SearchIndex& index) {
  std::set<std::string> out;
  for (const IndexEntry& entry : index.entries) out.insert(index_entry_path(index, entry));
  return out;
}

// What `find` lists below the root, minus the excluded folders, as D: paths.
std::set<std::string> find_paths(const std::filesystem::path& root) {
  // Builds a find command that prunes folders whose names match excluded, ignoring case through
  // -iname, and prints every other path below root.
  std::string command = "find '" + root.string() + "' -mindepth 1 \\( -type d \\(";
  const char* excluded[] = {"node_modules", ".git", "target", "appdata", "__pycache__", "cache"};
  for (std::size_t i = 0; i < std::size(excluded); ++i)
    command += std::string(i ? " -o" : "") + " -iname '" + excluded[i] + "'";
  command += " \\) -prune \\) -o -print";
  std::set<std::string> out;
  FILE* pipe = ::popen(command.c_str(), "r");
  char line[4096];
  while (pipe && std::fgets(line, sizeof line, pipe)) {
    std::string path(line);
    // Drops the newline that fgets keeps.
    path.pop_back();
    // Swaps the root prefix for D: and flips the separators, so <root>/a/b.txt becomes D:\a\b.txt.
    path = "D:" + path.substr(root.string().size());
    std::replace(path.begin(), path.end(), '/', '\\');
    out.insert(path);
  }
  if (pipe) ::pclose(pipe);
  return out;
}

struct Recorder {
  std::vector<IndexStatus> seen;
  // Captures this, so the Recorder must outlive every copy of the sink.
  StatusSink sink() {
    return [this](const IndexStatus& status) { seen.push_back(status); };
  }
};

BuildSetup setup_for(const platform::PathMap& drives, Recorder& recorder,
                     std::optional<std::string> cache = std::nullopt) {
  // The trailing {} leaves stop unset; tests that need a stop fill in setup.stop themselves.
  return {&drives, recorder.sink(), platform::open_usn_volume, std::move(cache), {}};
}

TEST(IndexBuild, WalkMatchesFindMinusTheExclusions) {
  DataHomeGuard home;
  TempTree tree;
  // 2000 files in 55 folders: d0 to d4, each holding ten s folders.
  for (int dir = 0; dir < 50; ++dir)
    for (int file = 0; file < 40; ++file)
      tree.file("d" + std::to_string(dir / 10) + "/s" + std::to_string(dir) + "/f" +
                std::to_string(file) + ".txt");
  tree.file(".hidden/.secret", "abc");
  // Node_Modules in mixed case, .git and AppData are pruned as folders, and so is the empty
  // target; the plain file named node_modules stays.
  tree.file("proj/Node_Modules/lib/x.js");
  tree.file("proj/node_modules");  // a file of that name is indexed
  tree.file("proj/.git/HEAD");
  tree.file("AppData/Local/y.txt");
  tree.folder("proj/target");
  tree.file("real/inner.txt");
  // A link to a folder is indexed as a non-folder entry and not followed, so inner.txt appears
  // only under real.
  std::filesystem::create_directory_symlink(tree.root() / "real", tree.root() / "link");
  const auto drives = olvane::testing::drive_d(tree);

  SearchEngine engine;
  Recorder recorder;
  // The fields are roots, whether the journal is preferred and whether it is available; with both
  // false the folder walk is used.
  const BuildRequest request{{"D:\\"}, false, false};
  ASSERT_TRUE(accept_index_build(engine, request, recorder.sink()));
  build_search_index(engine, request, setup_for(drives, recorder, home.cache_file()));

  const SearchIndex& index = engine.index->value;
  const auto built = index_paths(index);
  EXPECT_EQ(built, find_paths(tree.root()));
  EXPECT_EQ(built.count("D:\\link\\inner.txt"), 0u);  // the link is not followed
  for (const IndexEntry& entry : index.entries) {
    const std::string path = index_entry_path(index, entry);
    if (path == "D:\\.hidden\\.secret") {
      EXPECT_EQ(entry.size, 3u);
    } else if (path == "D:\\link" || path == "D:\\proj\\node_modules") {
      EXPECT_FALSE(entry.is_dir) << path;
    } else if (path == "D:\\real") {
      EXPECT_TRUE(entry.is_dir);
    }
  }
  // A finished build clears the indexing flag and writes the cache file.
  EXPECT_FALSE(engine.indexing->load());
  EXPECT_TRUE(std::filesystem::exists(home.cache_file()));
  ASSERT_GE(recorder.seen.size(), 2u);
  EXPECT_TRUE(recorder.seen.front().indexing);
  EXPECT_EQ(recorder.seen.front().roots, std::vector<std::string>{"D:\\"});
  const IndexStatus& last = recorder.seen.back();
  EXPECT_FALSE(last.indexing);
  EXPECT_EQ(last.indexed_count, index.entries.size());
  EXPECT_EQ(last.engine, "memory-index");
  EXPECT_TRUE(last.last_indexed_ms);
  EXPECT_FALSE(last.from_cache);
  EXPECT_EQ(engine.current_status(), last);
  // Statuses between the first and the last report counts that are multiples of 8000 and that keep
  // growing, so progress is reported in 8000-entry steps.
  for (std::size_t i = 1; i + 1 < recorder.seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(recorder.seen[i].indexed_count % 8'000, 0u);
    EXPECT_GT(recorder.seen[i].indexed_count, recorder.seen[i - 1].indexed_count);
  }
}

TEST(IndexBuild, FolderTextsKeepTheRootAsPassed) {
  TempTree tree;
  tree.file("Users/ana/Docs/a.txt");
  const auto drives = olvane::testing::drive_d(tree);
  struct Case {
    std::string root;
    std::set<std::string> paths;
  };
  // Paths begin with the root text as given, then use backslashes below it: d:/Users/ana/ keeps
  // its case and slashes and loses only the trailing one. The root itself is not an entry, and a
  // missing root gives none.
  const Case cases[] = {
      {"D:\\Users\\ana", {"D:\\Users\\ana\\Docs", "D:\\Users\\ana\\Docs\\a.txt"}},
      {"d:/Users/ana/", {"d:/Users/ana\\Docs", "d:/Users/ana\\Docs\\a.txt"}},
      {"D:\\Users\\missing", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    SearchEngine engine;
    Recorder recorder;
    const BuildRequest request{{c.root}, false, false};
    ASSERT_TRUE(accept_index_build(engine, request, recorder.sink()));
    build_search_index(engine, request, setup_for(drives, recorder));
    EXPECT_EQ(index_paths(engine.index->value), c.paths);
  }
}

TEST(IndexBuild, EqualRootsAreReadOnce) {
  TempTree tree;
  tree.file("a/x.txt");
  tree.file("a/sub/y.txt");
  tree.folder("b");
  std::filesystem::create_directory_symlink(tree.root() / "a", tree.root() / "alink");
  const auto drives = olvane::testing::drive_d(tree);
  const std::set<std::string> under_a = {"D:\\a\\x.txt", "D:\\a\\sub", "D:\\a\\sub\\y.txt"};
  struct Case {
    std::string label;
    std::vector<std::string> roots;
    std::size_t entries;
    std::set<std::string> paths;
  };
  // Roots that name the same folder through case, slashes, .., . or a link are read once, giving
  // three entries. A nested root is read on its own, so y.txt is listed twice: four entries but
  // three distinct paths.
  const Case cases[] = {
      {"twice", {"D:\\a", "D:\\a"}, 3, under_a},
      {"other spellings and a link",
       {"D:\\a", "d:/a/", "D:\\b\\..\\a", "D:\\a\\.", "D:\\alink"},
       3,
       under_a},
      {"ten thousand times", std::vector<std::string>(10'000, "D:\\a"), 3, under_a},
      // A folder inside another root is a root of its own.
      {"nested", {"D:\\a", "D:\\a\\sub"}, 4, under_a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SearchEngine engine;
    Recorder recorder;
    const BuildRequest request{c.roots, false, false};
    ASSERT_TRUE(accept_index_build(engine, request, recorder.sink()));
    build_search_index(engine, request, setup_for(drives, recorder));
    EXPECT_EQ(engine.index->value.entries.size(), c.entries);
    EXPECT_EQ(index_paths(engine.index->value), c.paths);
    // The status keeps the roots as requested, repeats included.
    EXPECT_EQ(engine.current_status().roots, c.roots);
  }
}

TEST(IndexBuild, ExcludedRootIndexesNothing) {
  TempTree tree;
  tree.file("src/node_modules/pkg/index.js");
  const auto drives = olvane::testing::drive_d(tree);
  SearchEngine engine;
  Recorder recorder;
  const BuildRequest request{{"D:\\src\\node_modules"}, false, false};
  ASSERT_TRUE(accept_index_build(engine, request, recorder.sink()));
  build_search_index(engine, request, setup_for(drives, recorder));
  // A root whose own name is excluded yields an empty index, and only the starting and final
  // statuses are sent.
  EXPECT_TRUE(engine.index->value.empty());
  EXPECT_EQ(recorder.seen.size(), 2u);
}

TEST(IndexBuild, OnlyOneBuildIsAccepted) {
  SearchEngine engine;
  Recorder recorder;
  const BuildRequest first{{"C:\\a"}, false, false};
  const BuildRequest second{{"C:\\b"}, false, false};
  EXPECT_TRUE(accept_index_build(engine, first, recorder.sink()));
  // A second request while the first is still held is rejected without a status, and the roots of
  // the first remain.
  EXPECT_FALSE(accept_index_build(engine, second, recorder.sink()));
  EXPECT_EQ(recorder.seen.size(), 1u);
  EXPECT_EQ(engine.current_status().roots, std::vector<std::string>{"C:\\a"});
}

TEST(IndexBuild, JournalRoadAndItsFallback) {
  TempTree tree;
  tree.file("walked.txt");
  const auto drives = olvane::testing::drive_d(tree);
  struct Case {
    std::string what;
    bool prefer_mft;
    bool mft_available;
    std::string root;
    std::string engine;
  };
  // The journal is used only when it is preferred and available and the root is a whole drive,
  // written D: or D:\; a folder root falls back to the walk.
  const Case cases[] = {
      {"journal", true, true, "D:", "ntfs-mft"},
      {"not preferred", false, true, "D:", "memory-index"},
      {"not elevated", true, false, "D:", "memory-index"},
      {"whole drive with a backslash", true, true, "D:\\", "ntfs-mft"},
      {"a folder root falls back to the walk", true, true, "D:\\x", "memory-index"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SearchEngine engine;
    Recorder recorder;
    BuildSetup setup = setup_for(drives, recorder);
    // A journal with nothing in it: the volume reports its end at once.
    struct EmptyVolume : platform::UsnVolume {
      OsResult<platform::UsnJournalData> query_journal() override {
        return platform::UsnJournalData{};
      }
      OsResult<std::size_t> enumerate(const platform::MftEnumData&, std::span<std::byte>) override {
        return os_error(EIO);
      }
    };
    setup.open_volume = [](char) -> OsResult<std::unique_ptr<platform::UsnVolume>> {
      return std::make_unique<EmptyVolume>();
    };
    const BuildRequest request{{c.root}, c.prefer_mft, c.mft_available};
    ASSERT_TRUE(accept_index_build(engine, request, recorder.sink()));
    build_search_index(engine, request, setup);
    EXPECT_EQ(engine.current_status().engine, c.engine);
    // mft_available is reported as requested, whichever engine ran.
    EXPECT_EQ(engine.current_status().mft_available, c.mft_available);
  }
}

TEST(IndexBuild, AFailedBuildClearsTheIndexingFlag) {
  TempTree tree;
  const auto drives = olvane::testing::drive_d(tree);
  SearchEngine engine;
  olvane::testing::publish_rows(engine, {{"kept.txt", "C:\\", false}});
  Recorder recorder;
  BuildSetup setup = setup_for(drives, recorder);
  // A throw from open_volume shows that a failed build still clears the flag, keeps the previous
  // index and sends a final status, so another build can be accepted.
  setup.open_volume = [](char) -> OsResult<std::unique_ptr<platform::UsnVolume>> {
    throw std::runtime_error("volume exploded");
  };
  const BuildRequest request{{"D:"}, true, true};
  ASSERT_TRUE(accept_index_build(engine, request, recorder.sink()));
  build_search_index(engine, request, setup);
  EXPECT_FALSE(engine.indexing->load());
  EXPECT_FALSE(engine.current_status().indexing);
  EXPECT_EQ(engine.index->value.entries.size(), 1u);  // the old index stays
  ASSERT_EQ(recorder.seen.size(), 2u);
  EXPECT_FALSE(recorder.seen.back().indexing);
  EXPECT_TRUE(accept_index_build(engine, request, recorder.sink()));
}

TEST(IndexBuild, AStoppedBuildKeepsTheOldIndexAndWritesNoCache) {
  DataHomeGuard home;
  TempTree tree;
  tree.file("a/b.txt");
  const auto drives = olvane::testing::drive_d(tree);
  SearchEngine engine;
  olvane::testing::publish_rows(engine, {{"kept.txt", "C:\\", false}});
  Recorder recorder;
  BuildSetup setup = setup_for(drives, recorder, home.cache_file());
  std::stop_source shutdown;
  // Stop is requested before the build starts, so nothing new replaces the old index.
  shutdown.request_stop();
  setup.stop = shutdown.get_token();
  const BuildRequest request{{"D:\\"}, false, false};
  ASSERT_TRUE(accept_index_build(engine, request, recorder.sink()));
  build_search_index(engine, request, setup);
  EXPECT_FALSE(engine.indexing->load());
  EXPECT_FALSE(engine.current_status().indexing);
  EXPECT_EQ(index_paths(engine.index->value), std::set<std::string>{"C:\\kept.txt"});
  EXPECT_FALSE(std::filesystem::exists(home.cache_file()));
  ASSERT_FALSE(recorder.seen.empty());
  EXPECT_FALSE(recorder.seen.back().indexing);
}

TEST(IndexBuild, ExclusionListComparesAsciiLowerCaseWholeNames) {
  struct Case {
    std::string name;
    bool indexable;
  };
  // Whole names are compared with ASCII case folding: Node_Modules is excluded, but node_modules2
  // is not. Témp differs from Temp in one non-ASCII letter and is kept.
  const Case cases[] = {
      {"node_modules", false}, {"Node_Modules", false}, {"System Volume Information", false},
      {"$RECYCLE.BIN", false}, {"Code Cache", false},   {"node_modules2", true},
      {"Temp", false},         {"Témp", true},          {"docs", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_indexable_dir_name(c.name), c.indexable);
  }
}

}  // namespace
}  // namespace olvane::search

/*
 * Checks find_duplicates over temporary trees mapped to drive D. Every regular file within the
 * depth limit is counted as scanned, but only files of at least the minimum size, and never empty
 * ones, can form groups. Staged content checks must tell exact copies from files that differ only
 * between the sampled head and the end, or only in the last byte. Each group lists its files
 * newest first, wasted bytes are size times the extra copies, and only the 100 largest groups are
 * kept while the total covers all of them. Some folder names are skipped below the root, mounts
 * are not entered, a zero time budget returns an empty report, and the groups are compared with
 * jdupes on a generated tree.
 */
#include "duplicates/duplicate_finder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "app/test_app.h"
#include "disk_analyzer/scratch_mount.h"
#include "fs/temp_tree.h"
#include "platform/background_thread.h"

namespace olvane::duplicates {
namespace {

namespace stdfs = std::filesystem;
using testing::drives_for;
using testing::TempTree;

// Fills `size` bytes from a Mersenne Twister seeded with `seed`, so equal seeds give identical
// contents and different seeds almost surely do not.
std::string bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random());
  return out;
}

// The groups as sets of paths, for comparing without order.
using GroupSet = std::set<std::set<std::string>>;

GroupSet groups_of(const DuplicateReport& report) {
  GroupSet groups;
  for (const DuplicateGroup& group : report.duplicate_groups) {
    std::set<std::string> paths;
    for (const DuplicateFile& file : group.files) paths.insert(file.path);
    groups.insert(paths);
  }
  return groups;
}

// Depth 0 means no depth limit. A failed search records a test failure and returns an empty report
// so the caller can continue.
DuplicateReport search(const TempTree& tree, std::string root = "D:\\",
                       std::uint64_t min_size = 1024, std::uint64_t max_depth = 0) {
  auto report = find_duplicates(drives_for(tree), root, min_size, max_depth);
  EXPECT_TRUE(report) << (report ? "" : report.error().text);
  return report ? *report : DuplicateReport{};
}

TEST(DuplicateFinder, RootErrorsAndARootThatIsAFile) {
  TempTree tree;
  tree.file("a.bin", std::string(2000, 'a'));
  const auto missing = find_duplicates(drives_for(tree), "D:\\nope", 1024, 0);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "La ruta 'D:\\nope' no existe");
  // A root that is a file is no error: the report echoes the root with nothing scanned.
  const DuplicateReport file = search(tree, "D:\\a.bin");
  EXPECT_EQ(file.root, "D:\\a.bin");
  EXPECT_EQ(file.scanned_files, 0u);
  EXPECT_TRUE(file.duplicate_groups.empty());
}

TEST(DuplicateFinder, StagesTellCopiesFromNearCopies) {
  TempTree tree;
  const std::string million = bytes(1'000'000, 1);
  const auto oldest = tree.file("m/old.dat", million);
  const auto newest = tree.file("m/new.DAT", million);
  const auto middle = tree.file("m/sub/mid.dat", million);
  TempTree::set_mtime(oldest, 1'000'000'000);
  TempTree::set_mtime(middle, 1'100'000'000);
  TempTree::set_mtime(newest, 1'200'000'000);
  // Equal in the sampled head; the difference lies between head and end.
  std::string near = bytes(20'480, 2);
  tree.file("near/a", near);
  near[18'000] ^= 1;
  tree.file("near/b", near);
  // Differ only in the last byte, which the sampled tail covers.
  std::string tail = bytes(20'481, 3);
  tree.file("tail/a", tail);
  tail.back() ^= 1;
  tree.file("tail/b", tail);
  // At 1023 bytes these fall below the 1024 minimum: scanned, but never grouped.
  tree.file("small/a", std::string(1023, 's'));
  tree.file("small/b", std::string(1023, 's'));
  const auto original = tree.file("h/original.txt", bytes(5000, 4));
  // A hard link shares the original's contents, so it forms a group with it; the symlink and the
  // loop are not followed.
  stdfs::create_hard_link(original, tree.root() / "h/hard.txt");
  stdfs::create_symlink(original, tree.root() / "h/soft.txt");
  stdfs::create_directory_symlink(tree.root(), tree.root() / "h/loop");
  ASSERT_EQ(mkfifo((tree.root() / "h/pipe").c_str(), 0600), 0);

  const DuplicateReport report = search(tree);
  // 3 + 2 + 2 + 2 + 2 regular files; the links and the FIFO are not counted.
  EXPECT_EQ(report.scanned_files, 11u);
  const GroupSet expected = {
      {"D:\\m\\old.dat", "D:\\m\\new.DAT", "D:\\m\\sub\\mid.dat"},
      {"D:\\h\\original.txt", "D:\\h\\hard.txt"},
  };
  EXPECT_EQ(groups_of(report), expected);
  ASSERT_EQ(report.duplicate_groups.size(), 2u);
  const DuplicateGroup& first = report.duplicate_groups[0];
  // 1000000 bytes times 2 extra copies; the total adds 5000 from the hard-link pair.
  EXPECT_EQ(first.wasted_bytes, 2'000'000u);
  EXPECT_EQ(first.size, 1'000'000u);
  EXPECT_EQ(report.total_wasted_bytes, 2'005'000u);
  const DuplicateFile& top = first.files[0];
  // Files are ordered newest first, so new.DAT (set to 1200000000 seconds) leads, with modified_ms
  // equal to that value times 1000.
  EXPECT_EQ(top.path, "D:\\m\\new.DAT");
  EXPECT_EQ(top.name, "new.DAT");
  EXPECT_EQ(top.parent, "D:\\m");
  EXPECT_EQ(top.modified_ms, 1'200'000'000'000);
  // The extension is given in lower case without the dot.
  EXPECT_EQ(top.extension, "dat");
  EXPECT_EQ(first.files[1].path, "D:\\m\\sub\\mid.dat");
  EXPECT_EQ(first.files[2].path, "D:\\m\\old.dat");
}

TEST(DuplicateFinder, SkippedFolderNamesAndDotEntries) {
  TempTree tree;
  const std::string body = bytes(2048, 5);
  for (const std::string path :
       {"Windows/a", "TARGET/b", ".Git/c", "x/node_modules/d", "x/$Recycle.Bin/e"})
    tree.file("windows/" + path, body);  // the root's own name is never skipped
  tree.file("windows/.env", body);
  tree.file("windows/.cache/f", body);
  const DuplicateReport report = search(tree, "D:\\windows");
  // Dot files and dot folders such as .env and .cache are not skipped.
  EXPECT_EQ(report.scanned_files, 2u);
  const GroupSet expected = {{"D:\\windows\\.env", "D:\\windows\\.cache\\f"}};
  EXPECT_EQ(groups_of(report), expected);
}

TEST(DuplicateFinder, MinimumSizeAndDepth) {
  TempTree tree;
  tree.file("empty1", "");
  tree.file("empty2", "");
  tree.file("a", "x");
  tree.file("b", "x");
  tree.file("sub/c", "x");
  struct Case {
    std::uint64_t min_size;
    std::uint64_t max_depth;
    std::uint64_t scanned;
    std::size_t group_size;
  };
  // {min, depth, scanned, group}: empty files never group even at minimum 0; minimum 2 leaves the
  // 1-byte files ungrouped; depth 1 drops sub/c.
  const Case cases[] = {{0, 0, 5, 3}, {1, 0, 5, 3}, {0, 1, 4, 2}, {2, 0, 5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.min_size) + " " + std::to_string(c.max_depth));
    const DuplicateReport report = search(tree, "D:\\", c.min_size, c.max_depth);
    EXPECT_EQ(report.scanned_files, c.scanned);
    if (c.group_size == 0) {
      EXPECT_TRUE(report.duplicate_groups.empty());
    } else {
      ASSERT_EQ(report.duplicate_groups.size(), 1u);
      EXPECT_EQ(report.duplicate_groups[0].files.size(), c.group_size);
    }
  }
}

TEST(DuplicateFinder, KeepsTheHundredLargestGroupsAndCountsAll) {
  TempTree tree;
  std::uint64_t total = 0;
  // 101 pairs of 1024 + i bytes; each pair wastes its size once.
  for (unsigned i = 0; i < 101; ++i) {
    const std::string body = bytes(1024 + i, 100 + i);
    tree.file("g" + std::to_string(i) + "/one", body);
    tree.file("g" + std::to_string(i) + "/two", body);
    total += 1024 + i;
  }
  const int nice = platform::thread_nice();
  const DuplicateReport report = search(tree);
  // The search ran lowered on threads of its own; the caller (a pool's
  // worker) keeps its priority.
  EXPECT_EQ(platform::thread_nice(), nice);
  ASSERT_EQ(report.duplicate_groups.size(), 100u);
  EXPECT_EQ(report.total_wasted_bytes, total);
  // The largest group (i = 100) leads; the 1024-byte group is dropped from the list but still
  // counted in the total.
  EXPECT_EQ(report.duplicate_groups.front().wasted_bytes, 1124u);
  EXPECT_EQ(report.duplicate_groups.back().wasted_bytes, 1025u);
}

TEST(DuplicateFinder, AFolderTreeWithoutFilesStillMeetsTheDeadline) {
  TempTree tree;
  tree.file("a/b/c/d/one", bytes(2000, 6));
  tree.file("a/b/c/d/two", bytes(2000, 6));
  // A zero time budget still returns a report rather than an error, with nothing scanned.
  const auto timed_out =
      find_duplicates_within(drives_for(tree), "D:\\", 1024, 0, std::chrono::seconds(0));
  ASSERT_TRUE(timed_out);
  EXPECT_EQ(timed_out->scanned_files, 0u);
  EXPECT_TRUE(timed_out->duplicate_groups.empty());
}

TEST(DuplicateFinder, AMountBelowTheRootIsNotEntered) {
  TempTree tree;
  const std::string body = bytes(4096, 7);
  tree.file("here", body);
  testing::ScratchMount mount(tree.root() / "mnt");
  if (!mount.mounted()) GTEST_SKIP() << "no privilege to mount a tmpfs";
  tree.file("mnt/there", body);
  const DuplicateReport report = search(tree);
  // Only `here` is counted, so it has no partner to group with.
  EXPECT_EQ(report.scanned_files, 1u);
  EXPECT_TRUE(report.duplicate_groups.empty());
}

// jdupes' groups over the same tree: the outside judge.
GroupSet jdupes_groups(const TempTree& tree, std::uint64_t min_size) {
  const std::string command =
      "jdupes -r -H -q -X size+=:" + std::to_string(min_size) + " '" + tree.root().string() + "'";
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), pclose);
  GroupSet groups;
  std::set<std::string> group;
  char line[4096];
  const std::string prefix = tree.root().string() + "/";
  // jdupes prints each group as lines of paths separated by a blank line.
  while (pipe && std::fgets(line, sizeof line, pipe.get())) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.empty()) {
      if (!group.empty()) groups.insert(group);
      group.clear();
      continue;
    }
    // Cuts the tree root and rewrites the rest as a D: path with backslashes, matching the
    // finder's paths.
    std::string relative = text.substr(prefix.size());
    std::replace(relative.begin(), relative.end(), '/', '\\');
    group.insert("D:\\" + relative);
  }
  // The last group may not be followed by a blank line.
  if (!group.empty()) groups.insert(group);
  return groups;
}

TEST(DuplicateFinder, GroupsMatchJdupesOnAGeneratedTree) {
  TempTree tree;
  std::mt19937 random(42);
  std::vector<std::string> bodies;
  // 40 bodies of 500 to 40499 bytes; the 300 files below reuse them at random, so most bodies
  // repeat.
  for (unsigned i = 0; i < 40; ++i) bodies.push_back(bytes(500 + random() % 40'000, 1000 + i));
  for (unsigned i = 0; i < 300; ++i) {
    const std::string folder =
        "d" + std::to_string(random() % 12) + "/e" + std::to_string(random() % 3);
    tree.file(folder + "/f" + std::to_string(i) + ".bin", bodies[random() % bodies.size()]);
  }
  for (unsigned i = 0; i < 100; ++i)
    tree.file("unique/u" + std::to_string(i), bytes(500 + random() % 40'000, 5000 + i));
  for (const std::uint64_t min_size : {1024u, 1u}) {
    SCOPED_TRACE(min_size);
    const GroupSet judged = jdupes_groups(tree, min_size);
    ASSERT_FALSE(judged.empty());
    EXPECT_EQ(groups_of(search(tree, "D:\\", min_size)), judged);
  }
}

TEST(DuplicateFinder, CommandRepliesTheReportWithItsKeys) {
  TempTree tree;
  tree.file("a.txt", std::string(2000, 'z'));
  tree.file("b.txt", std::string(2000, 'z'));
  testing::TestApp app(std::nullopt, drives_for(tree));
  const auto reply = app.call("find_duplicate_files", R"({"root":"D:\\"})");
  ASSERT_TRUE(reply && reply->ok) << reply->body;
  const auto parsed = nlohmann::ordered_json::parse(reply->body);
  std::vector<std::string> keys;
  for (const auto& [key, value] : parsed.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"root", "scanned_files", "duplicate_groups",
                                            "total_wasted_bytes", "elapsed_ms"}));
  const auto& group = parsed["duplicate_groups"][0];
  // The group hash is a 64-character string, and the two 2000-byte copies waste 2000 bytes.
  EXPECT_EQ(group["hash"].get<std::string>().size(), 64u);
  EXPECT_EQ(group["wasted_bytes"], 2000);
  EXPECT_EQ(group["files"][0]["category"], "document");
  keys.clear();
  for (const auto& [key, value] : group["files"][0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "path", "parent", "size", "modified_ms",
                                            "extension", "category"}));
  // A null minSizeBytes is accepted, so the reply is the missing-root error.
  const auto missing = app.call("find_duplicate_files", R"({"root":"D:\\x","minSizeBytes":null})");
  EXPECT_EQ(missing->body, "La ruta 'D:\\x' no existe");
}

}  // namespace
}  // namespace olvane::duplicates

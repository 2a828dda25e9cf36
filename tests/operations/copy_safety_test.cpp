// Copies and moves meeting what an ordinary tree does not hold: names that
// are not UTF-8, special files, targets inside the source however they are
// spelled. E: is a tmpfs mounted for the test, a second file system.
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>

#include "operations_fixture.h"

namespace olvane::operations {
namespace {

using olvane::testing::OperationsTest;
using olvane::testing::read_file;
namespace stdfs = std::filesystem;

// A tmpfs mounted on a fresh folder for the fixture's life; empty when the
// system refuses the mount.
class TmpfsMount {
 public:
  TmpfsMount() {
    std::string pattern = (stdfs::temp_directory_path() / "olvane-tmpfs-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    if (::mount("tmpfs", pattern.c_str(), "tmpfs", 0, "size=64m") != 0) {
      ::rmdir(pattern.c_str());
      return;
    }
    path_ = pattern;
  }
  ~TmpfsMount() {
    if (path_.empty()) return;
    ::umount2(path_.c_str(), MNT_DETACH);
    ::rmdir(path_.c_str());
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A name the file system takes but UTF-8 cannot read, as bytes.
const std::string kLatin1Folder = "lat\xE9";
const std::string kBadFile = "bad\xFF.txt";

// Held before the application is built, so that E: can name it.
struct WithTmpfs {
  TmpfsMount tmpfs;
};

class CopySafety : private WithTmpfs, public OperationsTest {
 protected:
  CopySafety() : OperationsTest(";E:=" + (tmpfs.path().empty() ? "/nonexistent" : tmpfs.path())) {}

  const std::string& mount_path() const { return tmpfs.path(); }
  void SetUp() override {
    if (mount_path().empty()) GTEST_SKIP() << "mounting a tmpfs was refused; run as root";
  }
  // Where a destination letter lives on disk.
  std::string disk_of(char letter) const {
    return letter == 'E' ? mount_path() : root_.path().string();
  }
  // The files below `folder` as relative raw paths with their contents, and
  // what else is there (folders end in "/", other kinds in "?").
  static std::vector<std::string> tree_of(const stdfs::path& folder) {
    std::vector<std::string> out;
    if (!stdfs::exists(folder)) return out;
    for (const auto& entry : stdfs::recursive_directory_iterator(folder)) {
      const std::string relative = entry.path().lexically_relative(folder).string();
      if (entry.is_directory())
        out.push_back(relative + "/");
      else if (entry.is_regular_file())
        out.push_back(relative + "=" + read_file(entry.path()));
      else
        out.push_back(relative + "?");
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(CopySafety, NamesThatAreNotUtf8AreCarriedWithEveryByte) {
  struct Case {
    const char* kind;
    char letter;
  };
  const Case cases[] = {{"copy", 'D'}, {"copy", 'E'}, {"move", 'D'}, {"move", 'E'}};
  const std::vector<std::string> tree = {"tree/", "tree/" + kBadFile + "=b",
                                         "tree/" + kLatin1Folder + "/",
                                         "tree/" + kLatin1Folder + "/inner.txt=i", "tree/ok.txt=o"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " to " + c.letter);
    stdfs::remove_all(on_disk("src"));
    stdfs::remove_all(on_disk("out"));
    stdfs::remove_all(mount_path() + "/out");
    put("src/tree/" + kLatin1Folder + "/inner.txt", "i");
    put("src/tree/" + kBadFile, "b");
    put("src/tree/ok.txt", "o");
    const std::string destination = std::string(1, c.letter) + ":\\out";
    const auto final_event = run(c.kind, {d("src/tree")}, destination);
    EXPECT_EQ(final_event["status"], "completed") << final_event.dump();
    EXPECT_EQ(final_event["files_done"], 3);
    EXPECT_EQ(final_event["files_total"], 3);
    const auto out = tree_of(disk_of(c.letter) + "/out");
    EXPECT_EQ(out, tree);
    if (std::string(c.kind) == "copy")
      EXPECT_EQ(tree_of(on_disk("src")), tree);
    else
      EXPECT_TRUE(tree_of(on_disk("src")).empty());
  }
}

TEST_F(CopySafety, WhatCannotBeCarriedStaysAndTheOperationFails) {
  struct Case {
    const char* kind;
    std::vector<std::string> source_after;
  };
  const std::vector<std::string> whole = {
      "tree/", "tree/ok.txt=o", "tree/sub/", "tree/sub/fifo?", "tree/sub/" + kBadFile + "=k",
      "pipe?"};
  const Case cases[] = {
      {"copy", whole},
      // Only what was carried goes; the fifos keep their folders.
      {"move", {"pipe?", "tree/", "tree/sub/", "tree/sub/fifo?"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    stdfs::remove_all(on_disk("src"));
    stdfs::remove_all(mount_path() + "/out");
    put("src/tree/ok.txt", "o");
    put("src/tree/sub/" + kBadFile, "k");
    ASSERT_EQ(::mkfifo(on_disk("src/tree/sub/fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(on_disk("src/pipe").c_str(), 0600), 0);
    const auto final_event = run(c.kind, {d("src/tree"), d("src/pipe")}, "E:\\out");
    EXPECT_EQ(final_event["status"], "error");
    EXPECT_EQ(final_event["error"],
              "No se pudo copiar '" + d("src/tree/sub/fifo") +
                  "': no es un archivo, una carpeta ni un vínculo (y 1 elementos más)");
    EXPECT_EQ(tree_of(mount_path() + "/out"),
              (std::vector<std::string>{"tree/", "tree/ok.txt=o", "tree/sub/",
                                        "tree/sub/" + kBadFile + "=k"}));
    auto expected = c.source_after;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tree_of(on_disk("src")), expected);
  }
}

TEST_F(CopySafety, AFolderIsNeverCopiedIntoItselfHoweverTheTargetIsWritten) {
  put("x/src/a.txt", "a");
  stdfs::create_directory(on_disk("x/src/sub"));
  stdfs::create_directory_symlink(on_disk("x/src"), on_disk("x/into-src"));
  const std::vector<std::string> before = tree_of(on_disk("x"));
  struct Case {
    const char* kind;
    std::string destination;
  };
  const Case cases[] = {
      {"copy", "D:/x/src/sub"},
      {"copy", "d:\\x\\.\\src\\sub\\"},
      {"copy", d("x/into-src/sub")},
      {"copy", d("x/into-src/..")},  // the source itself, reached through the link
      {"copy", d("x")},              // onto itself
      {"move", "D:/x/src/sub"},
      {"move", d("x/into-src/sub")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " to " + c.destination);
    const auto final_event = run(c.kind, {d("x/src")}, c.destination, "overwrite");
    EXPECT_EQ(final_event["status"], "error");
    EXPECT_EQ(final_event["error"], "No se puede copiar una carpeta dentro de sí misma");
    EXPECT_EQ(tree_of(on_disk("x")), before);
  }
  // A sibling whose name begins like the source is elsewhere.
  const auto final_event = run("copy", {d("x/src")}, d("x/src2"));
  EXPECT_EQ(final_event["status"], "completed") << final_event.dump();
  EXPECT_EQ(read_file(on_disk("x/src2/src/a.txt")), "a");
}

TEST_F(CopySafety, TheNextCopyClearsTemporaryFilesACrashLeft) {
  const std::string stale = ".olvane-0123456789abcdef.part";
  const std::string unrelated = ".olvane-notours.part";
  put("src/tree/a.txt", "a");
  put("src/b.txt", "b");
  for (const char* folder : {"out", "out/tree"}) {
    // Marked as ours, as the copy a kill stopped had marked it.
    put(std::string(folder) + "/" + stale, "half a file");
    if (::setxattr(on_disk(std::string(folder) + "/" + stale).c_str(), "user.olvane.leftover", "1",
                   1, 0) != 0)
      GTEST_SKIP() << "this file system keeps no extended attributes";
    put(std::string(folder) + "/" + unrelated, "kept");
  }
  const auto final_event = run("copy", {d("src/tree"), d("src/b.txt")}, d("out"), "overwrite");
  EXPECT_EQ(final_event["status"], "completed") << final_event.dump();
  EXPECT_EQ(tree_of(on_disk("out")),
            (std::vector<std::string>{unrelated + "=kept", "b.txt=b", "tree/",
                                      "tree/" + unrelated + "=kept", "tree/a.txt=a"}));
}

}  // namespace
}  // namespace olvane::operations

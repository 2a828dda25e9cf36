// The hidden temporaries ".olvane-<16 hex>.part" that copies, archives and
// uploads write where a file system has no unnamed files: each of them first
// clears its folder of those a crash left, and removes only files this
// program marked as its own. A user's file of the same shape stays.
#include <sys/xattr.h>

#include <functional>

#include "operations/zip_archive.h"
#include "operations_fixture.h"
#include "platform/incoming_file.h"

namespace olvane::operations {
namespace {

using olvane::testing::OperationsTest;
using olvane::testing::read_file;
namespace stdfs = std::filesystem;

class LeftoverCleanup : public OperationsTest {
 protected:
  // Marks a file as a leftover of this program, as its writer did before a
  // kill stopped it; false where the file system keeps no such marks.
  bool mark_as_ours(const std::string& relative) const {
    return ::setxattr(on_disk(relative).c_str(), "user.olvane.leftover", "1", 1, 0) == 0;
  }

  // A compression into `folder` through the hidden file that file systems
  // without unnamed files get.
  Result<void> compress_into(const std::string& folder) {
    OperationControl control;
    ProgressReporter reporter(app_.app().handle(), std::make_shared<OperationList>(), "leftovers");
    return compress_zip(app_.app().drives(), {d("source.txt")}, d(folder + "/lote.zip"), control,
                        reporter, platform::IncomingKind::kHidden);
  }

  // An upload's incoming file into `folder`, hidden likewise.
  bool receive_into(const std::string& folder) const {
    auto file =
        platform::IncomingFile::create(on_disk(folder).string(), platform::IncomingKind::kHidden);
    return file && file->write("uploaded") && file->claim("subido.bin");
  }
};

TEST_F(LeftoverCleanup, OnlyLeftoversMarkedAsOursAreRemoved) {
  const std::string users = ".olvane-0123456789abcdef.part";
  const std::string ours = ".olvane-fedcba9876543210.part";
  put("source.txt", "source");
  struct Case {
    std::string folder;
    std::function<bool()> write_into_folder;
  };
  const Case cases[] = {
      {"copy",
       [&] {
         return run("copy", {d("source.txt")}, d("copy"), "overwrite")["status"] == "completed";
       }},
      {"archive", [&] { return compress_into("archive").has_value(); }},
      {"upload", [&] { return receive_into("upload"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    put(c.folder + "/" + users, "the user's own file");
    put(c.folder + "/" + ours, "half a file a kill left");
    const bool can_mark = mark_as_ours(c.folder + "/" + ours);
    ASSERT_TRUE(c.write_into_folder());
    EXPECT_EQ(read_file(on_disk(c.folder + "/" + users)), "the user's own file");
    if (can_mark) {
      EXPECT_FALSE(stdfs::exists(on_disk(c.folder + "/" + ours)));
    }
    // What was written carries no mark of a leftover.
    for (const auto& entry : stdfs::directory_iterator(on_disk(c.folder))) {
      if (entry.path().filename() == ours || entry.path().filename() == users) continue;
      EXPECT_LT(::getxattr(entry.path().c_str(), "user.olvane.leftover", nullptr, 0), 0)
          << entry.path();
    }
  }
}

}  // namespace
}  // namespace olvane::operations

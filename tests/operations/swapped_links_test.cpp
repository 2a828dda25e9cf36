// A file and a folder of the tree being archived or copied are swapped for
// links to the outside while the operation runs: nothing from outside the
// chosen tree may reach the archive or the copy. The operation is held on a
// large sparse file (paused as soon as it reports that file) while the swap
// is made, then resumed.
#include <algorithm>
#include <fstream>
#include <set>

#include "operations_fixture.h"

namespace olvane::operations {
namespace {

using olvane::testing::OperationsTest;
using olvane::testing::run_quietly;
namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::uintmax_t kArchiveHeldBytes = 400ull << 20;
constexpr std::uintmax_t kCopyHeldBytes = 256ull << 20;
const std::string kOutside = "OUTSIDE-SECRET-OUTSIDE-SECRET-OUTSIDE-SECRET";

class SwappedLinks : public OperationsTest {
 protected:
  void SetUp() override {
    put("outside/secret.txt", kOutside);
    put("outside/folder/z.txt", kOutside);
  }

  void make_sparse(const std::string& relative, std::uintmax_t size) {
    put(relative, "");
    stdfs::resize_file(on_disk(relative), size);
  }

  // The first bytes of a file too large to read whole.
  std::string head_of(const std::string& relative) const {
    std::string head(16, '\0');
    std::ifstream(on_disk(relative), std::ios::binary).read(head.data(), head.size());
    return head;
  }

  // Runs the operation; once it reports one of `held` as its current file it
  // is paused, `swap` runs, and it is resumed. The final event.
  nlohmann::json run_swapping(const std::string& kind, const std::vector<std::string>& sources,
                              const std::string& destination, const std::set<std::string>& held,
                              const std::function<void()>& swap) {
    const std::string id = enqueue(kind, sources, destination, "overwrite");
    const bool reached = log_.wait_until(
        [&](const auto& events) {
          return std::any_of(events.begin(), events.end(), [&](const nlohmann::json& event) {
            return event["id"] == id && held.contains(event["current_file"].get<std::string>());
          });
        },
        60s);
    EXPECT_TRUE(reached) << "the operation never reported a held file";
    call_ok("pause_operation", R"({"id":")" + id + R"("})");
    swap();
    call_ok("resume_operation", R"({"id":")" + id + R"("})");
    return log_.wait_final(id, 120s);
  }

  // Replaces `relative` (a file or a folder) by a link to `target`; the
  // original is kept aside.
  void swap_for_link(const std::string& relative, const std::string& target) {
    stdfs::rename(on_disk(relative), on_disk(relative + ".aside"));
    stdfs::create_symlink(on_disk(target), on_disk(relative));
  }
};

TEST_F(SwappedLinks, AnArchiveNeverStoresWhatALinkSwappedInPointsTo) {
  make_sparse("big.bin", kArchiveHeldBytes);
  put("src/y.txt", "inside y, long enough to hold the secret's start");
  put("src/sub/z.txt", "inside z, long enough to hold the secret's start");
  stdfs::create_directory(on_disk("out"));
  const auto final_event =
      run_swapping("compress_zip", {d("big.bin"), d("src")}, d("out/lote.zip"), {"big.bin"}, [&] {
        swap_for_link("src/y.txt", "outside/secret.txt");
        swap_for_link("src/sub", "outside/folder");
      });
  EXPECT_EQ(final_event["status"], "error") << final_event.dump();
  EXPECT_NE(final_event["error"].get<std::string>().find("se reemplazó"), std::string::npos)
      << final_event.dump();
  // Whatever archive is there, python3 finds nothing of the outside in it.
  for (const auto& entry : stdfs::directory_iterator(on_disk("out"))) {
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(run_quietly("python3 -c \"import sys, zipfile\n"
                          "z = zipfile.ZipFile(sys.argv[1])\n"
                          "sys.exit(any(b'OUTSIDE' in z.read(n) for n in z.namelist()))\" '" +
                          entry.path().string() + "'"),
              0);
  }
  EXPECT_TRUE(names_in("out").empty());
}

TEST_F(SwappedLinks, ACopyNeverCarriesWhatALinkSwappedInPointsTo) {
  // Both files also lie at the target, so each goes the way of a conflict;
  // whichever is copied first holds the copy while its folder is swapped.
  make_sparse("src/sub/a.bin", kCopyHeldBytes);
  make_sparse("src/sub/b.bin", kCopyHeldBytes);
  put("outside/folder/a.bin", kOutside);
  put("outside/folder/b.bin", kOutside);
  put("out/src/sub/a.bin", "old");
  put("out/src/sub/b.bin", "old");
  const auto final_event = run_swapping("copy", {d("src")}, d("out"), {"a.bin", "b.bin"},
                                        [&] { swap_for_link("src/sub", "outside/folder"); });
  EXPECT_EQ(final_event["status"], "completed") << final_event.dump();
  for (const char* name : {"out/src/sub/a.bin", "out/src/sub/b.bin"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(stdfs::file_size(on_disk(name)), kCopyHeldBytes);
    EXPECT_EQ(head_of(name), std::string(16, '\0'));
  }
}

}  // namespace
}  // namespace olvane::operations

// ZIP compression at its limits: a cancelled run, an entry too large for an
// archive without the large-file option, and more entries than the classic
// end record can count.
#include <algorithm>
#include <fstream>

#include "operations_fixture.h"

namespace olvane::operations {
namespace {

using olvane::testing::OperationsTest;
using olvane::testing::run_quietly;
namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

class ZipLimits : public OperationsTest {
 protected:
  // A file of `size` bytes that takes no disk space.
  void put_sparse(const std::string& relative, std::uintmax_t size) const {
    put(relative, "");
    stdfs::resize_file(on_disk(relative), size);
  }

  std::vector<std::string> names_in(const std::string& relative) const {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(on_disk(relative)))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ZipLimits, CancelledCompressionLeavesNoArchiveNorTemporaryFile) {
  put("data/small.txt", "small");
  put_sparse("data/big.bin", 3ull << 30);
  stdfs::create_directories(on_disk("out"));
  const std::string id = enqueue("compress_zip", {d("data")}, d("out/lote.zip"));
  ASSERT_TRUE(log_.wait_until([&](const auto& events) {
    for (const auto& event : events)
      if (event["id"] == id && event["bytes_done"] != 0) return true;
    return false;
  }));
  call_ok("cancel_operation", R"({"id":")" + id + R"("})");
  ASSERT_TRUE(log_.wait_status(id, "cancelled", 2));
  const auto last = log_.of(id).back();
  EXPECT_TRUE(last["error"].is_null());
  EXPECT_LT(last["bytes_done"].get<std::uint64_t>(), 3ull << 30);
  EXPECT_EQ(names_in("out"), std::vector<std::string>{});
  EXPECT_EQ(names_in("data"), (std::vector<std::string>{"big.bin", "small.txt"}));
}

TEST_F(ZipLimits, EntryOf5GiBFailsWithTheLargeFileText) {
  put("data/small.txt", "small");
  put_sparse("data/huge.bin", 5ull << 30);
  const auto started = std::chrono::steady_clock::now();
  const auto final_event = run("compress_zip", {d("data")}, d("lote.zip"));
  EXPECT_EQ(final_event["status"], "error");
  EXPECT_EQ(final_event["error"], "Large file option has not been set");
  EXPECT_EQ(final_event["bytes_total"], (5ull << 30) + 5);
  // Refused before a byte of it is compressed.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_FALSE(stdfs::exists(on_disk("lote.zip")));
}

TEST_F(ZipLimits, SeventyThousandEntriesPassTheOutsideJudges) {
  constexpr int kFiles = 70000;
  for (int folder = 0; folder < 70; ++folder) {
    const auto dir = on_disk("many/f" + std::to_string(folder));
    stdfs::create_directories(dir);
    for (int file = 0; file < kFiles / 70; ++file)
      std::ofstream(dir / ("e" + std::to_string(file) + ".txt")) << file;
  }
  // Generous: under the sanitizer every entry's compressor state is a large
  // allocation mapped and unmapped again, which takes minutes on a busy machine.
  const auto final_event = run("compress_zip", {d("many")}, d("many.zip"), "rename", 900s);
  ASSERT_FALSE(final_event.is_null());
  ASSERT_EQ(final_event["status"], "completed") << final_event.dump();
  EXPECT_EQ(final_event["files_done"], kFiles);
  const std::string archive = on_disk("many.zip").string();
  EXPECT_EQ(run_quietly("python3 -m zipfile -t '" + archive + "'"), 0);
  EXPECT_EQ(run_quietly("unzip -tq '" + archive + "'"), 0);
  // Every file and folder, beyond the 65,535 the classic end record holds.
  EXPECT_EQ(run_quietly("python3 -c \"import zipfile, sys; "
                        "sys.exit(len(zipfile.ZipFile('" +
                        archive + "').namelist()) != " + std::to_string(kFiles + 71) + ")\""),
            0);
}

TEST_F(ZipLimits, ArchivesLargerThanTheFreeSpaceAreRefused) {
  // A file system of 4 MiB of its own, where mounting is allowed.
  stdfs::create_directories(on_disk("small"));
  if (run_quietly("mount -t tmpfs -o size=4m tmpfs '" + on_disk("small").string() + "'") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here";
  struct Unmount {
    std::string point;
    ~Unmount() { run_quietly("umount '" + point + "'"); }
  } unmount{on_disk("small").string()};
  struct Case {
    std::string archive;
    std::uint64_t bytes;  // of zeros, in one entry
    bool fits;
  };
  const Case cases[] = {{"fits.zip", 1 << 20, true}, {"bomb.zip", 8 << 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    ASSERT_EQ(run_quietly("cd '" + root_.path().string() +
                          "' && python3 -c \"import zipfile\n"
                          "with zipfile.ZipFile('" +
                          c.archive + "', 'w', zipfile.ZIP_DEFLATED) as z:\n" +
                          "    z.writestr('zeros.bin', bytes(" + std::to_string(c.bytes) + "))\""),
              0);
    const std::string folder = "small/" + c.archive + ".out";
    const auto final_event = run("extract_zip", {d(c.archive)}, d(folder));
    if (c.fits) {
      ASSERT_EQ(final_event["status"], "completed") << final_event.dump();
      EXPECT_EQ(stdfs::file_size(on_disk(folder + "/zeros.bin")), c.bytes);
      continue;
    }
    EXPECT_EQ(final_event["status"], "error");
    EXPECT_TRUE(final_event["error"].get<std::string>().starts_with(
        "No hay espacio suficiente para extraer el ZIP: necesita " + std::to_string(c.bytes) +
        " bytes y el destino tiene "))
        << final_event.dump();
    EXPECT_FALSE(stdfs::exists(on_disk(folder)));
  }
}

}  // namespace
}  // namespace olvane::operations

// ZIP compression and extraction through the queue, judged by python3
// zipfile, unzip and 7z, and fed archives those tools wrote, hostile ones
// included.
#include "operations/zip_archive.h"

#include "operations_fixture.h"

namespace olvane::operations {
namespace {

using olvane::testing::OperationsTest;
using olvane::testing::read_file;
using olvane::testing::run_quietly;
namespace stdfs = std::filesystem;

// Drives ZIP compression and extraction through the operations queue with the fixture's run, which
// enqueues a job and waits for its final progress event, then judges the result on disk and with
// python3, unzip and 7z. Input archives are written by those outside tools, several of them
// crafted with escaping names, links, false size fields or damaged data, through the python
// helper, which runs each script with the temporary root as its working folder. Each test then
// checks the final event's status, error text and file counts, and that nothing was written
// outside the destination.
class ZipArchive : public OperationsTest {
 protected:
  // Runs a python3 script with the temporary root as its working folder.
  int python(const std::string& script) {
    // The script goes in the root itself, so relative names inside it such as 'p.zip' or 'out/lote
    // (1).zip' resolve there; it is removed after the run whatever its exit status.
    const auto file = on_disk("script.py");
    olvane::testing::write_file(file, script);
    // The value is the raw std::system result, so it is 0 only when python3 exits with 0; a failed
    // assert in the script makes it nonzero.
    const int status = run_quietly("cd '" + root_.path().string() + "' && python3 script.py");
    stdfs::remove(file);
    return status;
  }
};

TEST(SafeRelativePath, KeepsOnlyNamesBelowTheTop) {
  struct Case {
    std::string name;
    bool kept;
  };
  // "a/../b" is kept because the ".." never climbs above the top, while "a/../../x" does.
  // Backslash, drive and UNC forms are refused as well as slash-rooted ones. The last name is
  // built with an explicit length of 3, because a plain literal would stop at the embedded NUL and
  // test only "a".
  const Case cases[] = {{"a.txt", true},
                        {"docs/img/b.png", true},
                        {"a/../b", true},
                        {"docs/", true},
                        {"./a", true},
                        {"../x", false},
                        {"/x", false},
                        {"\\x", false},
                        {"C:\\x", false},
                        {"C:x", false},
                        {"a/../../x", false},
                        {"..\\evil", false},
                        {"\\\\srv\\share\\x", false},
                        {std::string("a\0b", 3), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(safe_relative_path(c.name).has_value(), c.kept);
  }
}

TEST_F(ZipArchive, OurArchivesPassTheOutsideJudges) {
  put("data/docs/a.txt", std::string(200000, 'a'));
  put("data/docs/img/b.bin", "binary\x01\x02");
  stdfs::create_directories(on_disk("data/docs/empty"));
  // The link's target is relative; the expected name list below has no docs/link, so the link must
  // not reach the archive.
  stdfs::create_symlink("a.txt", on_disk("data/docs/link"));
  put("data/c.txt", "c");
  // Even with the "overwrite" strategy, the test expects this existing file to keep its content
  // and the new archive to take the name "lote (1).zip".
  put("out/lote.zip", "not ours");
  const auto final_event =
      run("compress_zip", {d("data/docs"), d("data/c.txt")}, d("out/lote.zip"), "overwrite");
  ASSERT_EQ(final_event["status"], "completed") << final_event.dump();
  EXPECT_EQ(read_file(on_disk("out/lote.zip")), "not ours");
  const std::string archive = on_disk("out/lote (1).zip").string();
  ASSERT_TRUE(stdfs::exists(archive));
  EXPECT_EQ(run_quietly("python3 -m zipfile -t '" + archive + "'"), 0);
  EXPECT_EQ(run_quietly("unzip -t '" + archive + "'"), 0);
  // 7z is an optional third judge, used only when command -v finds it installed.
  if (run_quietly("command -v 7z") == 0) {
    EXPECT_EQ(run_quietly("7z t '" + archive + "'"), 0);
  }
  // names[0] must be 'docs/', so the folder's entry comes before its contents; the rest is
  // compared sorted, since only the set of names matters.
  EXPECT_EQ(python("import zipfile\n"
                   "z = zipfile.ZipFile('out/lote (1).zip')\n"
                   "names = z.namelist()\n"
                   "assert names[0] == 'docs/', names\n"
                   "assert sorted(names) == sorted(['docs/', 'docs/a.txt', 'docs/img/', "
                   "'docs/img/b.bin', 'docs/empty/', 'c.txt']), names\n"
                   "assert z.read('docs/a.txt') == b'a' * 200000\n"
                   "assert z.getinfo('docs/a.txt').compress_type == zipfile.ZIP_DEFLATED\n"
                   "# The deflate option bits: 0 for level 6, 2 for the maximum level.\n"
                   "assert z.getinfo('docs/a.txt').flag_bits & 6 == 0\n"),
            0);
}

TEST_F(ZipArchive, CompressFailuresLeaveNoArchive) {
  put("one/a.txt", "1");
  put("two/a.txt", "2");
  struct Case {
    std::vector<std::string> sources;
    std::string archive;
    std::string error_start;
  };
  // The first case's folder does not exist, and the failure must not create it. In the second,
  // both sources would be stored as a.txt at the archive's top, and no dup.zip may be left behind.
  const Case cases[] = {
      {{d("one/a.txt")}, d("missing/x.zip"), "No se pudo crear ZIP: "},
      {{d("one/a.txt"), d("two/a.txt")},
       d("dup.zip"),
       "invalid Zip archive: Duplicate filename: a.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    const auto final_event = run("compress_zip", c.sources, c.archive);
    EXPECT_EQ(final_event["status"], "error");
    EXPECT_TRUE(final_event["error"].get<std::string>().starts_with(c.error_start))
        << final_event.dump();
  }
  EXPECT_FALSE(stdfs::exists(on_disk("missing")));
  EXPECT_FALSE(stdfs::exists(on_disk("dup.zip")));
}

TEST_F(ZipArchive, ExtractsArchivesWrittenByOtherTools) {
  put("in/tree/a.txt", "alpha");
  put("in/tree/sub/b.txt", std::string(100000, 'b'));
  put("x/tree/a.txt", "old");
  // zip runs from inside "in" so entry names start at tree/. The python archive written next has
  // no folder entries, so its extraction must create tree/sub on its own.
  ASSERT_EQ(run_quietly("cd '" + on_disk("in").string() + "' && zip -6 -r -q ../z.zip tree"), 0);
  ASSERT_EQ(python("import zipfile\n"
                   "with zipfile.ZipFile('p.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                   "    z.writestr('tree/a.txt', 'alpha')\n"
                   "    z.writestr('tree/sub/b.txt', 'b' * 100000)\n"),
            0);
  for (const std::string name : {"z", "p"}) {
    SCOPED_TRACE(name);
    // z.zip goes into x, which already holds tree/a.txt with "old", and the check below expects
    // "alpha" there. p.zip goes into a fresh y.
    const auto final_event = run("extract_zip", {d(name + ".zip")}, d(name == "z" ? "x" : "y"));
    ASSERT_EQ(final_event["status"], "completed") << final_event.dump();
    const std::string top = name == "z" ? "x" : "y";
    EXPECT_EQ(read_file(on_disk(top + "/tree/a.txt")), "alpha");
    EXPECT_EQ(read_file(on_disk(top + "/tree/sub/b.txt")), std::string(100000, 'b'));
  }
}

TEST_F(ZipArchive, HostileEntriesStayInsideTheDestination) {
  stdfs::create_directories(on_disk("outside"));
  stdfs::create_directories(on_disk("dest"));
  stdfs::create_directory_symlink(on_disk("outside"), on_disk("dest/door"));
  // The top 16 bits of external_attr hold the Unix mode, so S_IFLNK marks ln as a link entry whose
  // data, '../outside', is its target. door/evil6.txt tries to reach outside through the link made
  // in dest.
  ASSERT_EQ(python("import zipfile, stat\n"
                   "with zipfile.ZipFile('evil.zip', 'w') as z:\n"
                   "    z.writestr('../evil1.txt', 'x')\n"
                   "    z.writestr('/tmp/evil2.txt', 'x')\n"
                   "    z.writestr('C:\\\\evil3.txt', 'x')\n"
                   "    z.writestr('..\\\\evil4.txt', 'x')\n"
                   "    z.writestr('a/../../evil5.txt', 'x')\n"
                   "    z.writestr('door/evil6.txt', 'x')\n"
                   "    link = zipfile.ZipInfo('ln')\n"
                   "    link.external_attr = (stat.S_IFLNK | 0o777) << 16\n"
                   "    z.writestr(link, '../outside')\n"
                   "    z.writestr('ok/b.txt', 'fine')\n"),
            0);
  const auto final_event = run("extract_zip", {d("evil.zip")}, d("dest"));
  ASSERT_EQ(final_event["status"], "completed") << final_event.dump();
  // All eight entries are counted, but only two are done; one is ok/b.txt, and whatever is made of
  // ln must not be a link.
  EXPECT_EQ(final_event["files_total"], 8);
  EXPECT_EQ(final_event["files_done"], 2);
  EXPECT_EQ(read_file(on_disk("dest/ok/b.txt")), "fine");
  EXPECT_FALSE(stdfs::is_symlink(on_disk("dest/ln")));
  EXPECT_TRUE(stdfs::is_empty(on_disk("outside")));
  for (const char* name : {"evil1.txt", "evil3.txt", "evil4.txt", "evil5.txt"})
    EXPECT_FALSE(stdfs::exists(on_disk(name))) << name;
  // The absolute entry would aim at the real /tmp, so that path is checked rather than one below
  // the root.
  EXPECT_FALSE(stdfs::exists("/tmp/evil2.txt"));
}

TEST_F(ZipArchive, FoldersAreNeverMadeThroughLinks) {
  stdfs::create_directories(on_disk("outside"));
  stdfs::create_directories(on_disk("dest/inner"));
  stdfs::create_directory_symlink(on_disk("outside"), on_disk("dest/link"));
  stdfs::create_directory_symlink(on_disk("dest/inner"), on_disk("dest/inlink"));
  stdfs::create_directory_symlink(on_disk("nowhere"), on_disk("dest/dangling"));
  // Folder entries count as files here, so three of the eight entries are done: ok/deep/er/,
  // ok/file.txt and a/../b/c.txt. inlink points inside dest yet must still not be followed, and
  // the dangling link's target "nowhere" must not come into being.
  ASSERT_EQ(python("import zipfile\n"
                   "with zipfile.ZipFile('links.zip', 'w') as z:\n"
                   "    z.writestr('link/newdir/', '')\n"
                   "    z.writestr('link/newdir2/f.txt', 'x')\n"
                   "    z.writestr('link/f.txt', 'x')\n"
                   "    z.writestr('inlink/made/', '')\n"
                   "    z.writestr('dangling/new/f.txt', 'x')\n"
                   "    z.writestr('ok/deep/er/', '')\n"
                   "    z.writestr('ok/file.txt', 'fine')\n"
                   "    z.writestr('a/../b/c.txt', 'c')\n"),
            0);
  const auto final_event = run("extract_zip", {d("links.zip")}, d("dest"));
  ASSERT_EQ(final_event["status"], "completed") << final_event.dump();
  EXPECT_EQ(final_event["files_total"], 8);
  EXPECT_EQ(final_event["files_done"], 3);
  struct Case {
    std::string path;
    bool exists;
  };
  // dest/a must not exist, because "a/../b/c.txt" is stored as b/c.txt without making a first.
  const Case cases[] = {
      {"outside/newdir", false},  {"outside/newdir2", false}, {"outside/f.txt", false},
      {"dest/inner/made", false}, {"nowhere", false},         {"dest/ok/deep/er", true},
      {"dest/ok/file.txt", true}, {"dest/b/c.txt", true},     {"dest/a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(stdfs::exists(on_disk(c.path)), c.exists);
  }
  EXPECT_TRUE(stdfs::is_empty(on_disk("outside")));
  EXPECT_TRUE(stdfs::is_symlink(on_disk("dest/link")));
  EXPECT_EQ(read_file(on_disk("dest/ok/file.txt")), "fine");
}

TEST_F(ZipArchive, EntriesGivingMoreThanTheyDeclareStopTheExtraction) {
  // Each archive's x.bin holds 1 MiB and its size fields claim 10 bytes.
  for (const std::string method : {"ZIP_DEFLATED", "ZIP_STORED"}) {
    SCOPED_TRACE(method);
    // Offset 22 of a local header and offset 24 of a central record are the uncompressed size
    // fields, so both now say 10. x.bin is the last entry, so rindex finds its central record.
    // With ZIP_STORED the compressed size still says 1 MiB, so only the output count shows the
    // lie.
    ASSERT_EQ(python("import struct, zipfile\n"
                     "with zipfile.ZipFile('liar.zip', 'w', zipfile." +
                     method +
                     ") as z:\n"
                     "    z.writestr('first.txt', 'ok')\n"
                     "    z.writestr('x.bin', bytes(1 << 20))\n"
                     "data = bytearray(open('liar.zip', 'rb').read())\n"
                     "with zipfile.ZipFile('liar.zip') as z:\n"
                     "    info = z.getinfo('x.bin')\n"
                     "struct.pack_into('<I', data, info.header_offset + 22, 10)\n"
                     "central = data.rindex(b'PK\\x01\\x02')  # the last entry's\n"
                     "struct.pack_into('<I', data, central + 24, 10)\n"
                     "open('liar.zip', 'wb').write(data)\n"),
              0);
    // Clears the first method's output, so the single-entry check below counts only this run.
    stdfs::remove_all(on_disk("dest"));
    const auto final_event = run("extract_zip", {d("liar.zip")}, d("dest"));
    EXPECT_EQ(final_event["status"], "error");
    EXPECT_EQ(final_event["error"],
              "La entrada 'x.bin' del ZIP contiene más datos de los que declara");
    EXPECT_EQ(read_file(on_disk("dest/first.txt")), "ok");
    // Only first.txt is left; no partial x.bin remains.
    EXPECT_EQ(
        std::distance(stdfs::directory_iterator(on_disk("dest")), stdfs::directory_iterator()), 1);
  }
}

TEST_F(ZipArchive, FailedExtractionLeavesNoHalfWrittenFile) {
  put("dest/big.txt", "previous");
  // ZIP_STORED keeps the Q bytes raw in the file, so changing one byte 5000 past the first run of
  // 1000 leaves every size intact and fails only the CRC check, after big.txt's data has been
  // read.
  ASSERT_EQ(python("import zipfile\n"
                   "with zipfile.ZipFile('bad.zip', 'w', zipfile.ZIP_STORED) as z:\n"
                   "    z.writestr('first.txt', 'ok')\n"
                   "    z.writestr('big.txt', 'Q' * 300000)\n"
                   "data = bytearray(open('bad.zip', 'rb').read())\n"
                   "at = data.index(b'Q' * 1000)\n"
                   "data[at + 5000] = ord('R')\n"
                   "open('bad.zip', 'wb').write(data)\n"),
            0);
  put("plain.zip", "this is not an archive");
  auto final_event = run("extract_zip", {d("bad.zip")}, d("dest"));
  EXPECT_EQ(final_event["status"], "error");
  EXPECT_EQ(final_event["error"], "Invalid checksum");
  EXPECT_EQ(read_file(on_disk("dest/first.txt")), "ok");
  // The old big.txt survives a failed replacement, and exactly two names remain, so no temporary
  // file is left behind.
  EXPECT_EQ(read_file(on_disk("dest/big.txt")), "previous");
  EXPECT_EQ(std::distance(stdfs::directory_iterator(on_disk("dest")), stdfs::directory_iterator()),
            2);

  // A file that is not an archive must fail before its destination folder is created.
  final_event = run("extract_zip", {d("plain.zip")}, d("never"));
  EXPECT_EQ(final_event["status"], "error");
  EXPECT_TRUE(final_event["error"].get<std::string>().starts_with("ZIP inválido: "))
      << final_event.dump();
  EXPECT_FALSE(stdfs::exists(on_disk("never")));
}

}  // namespace
}  // namespace olvane::operations

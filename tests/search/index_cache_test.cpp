/*
 * Checks the binary index cache: write_index_cache stores a SearchIndex with an IndexStatus
 * header, read_index_cache parses it back, and a SearchEngine is fed in two steps,
 * load_index_cache_header filling only the status and load_full_index_cache the entries. Each test
 * writes to the path DataHomeGuard gives, using the three-entry index from small_index and a
 * header from status_of. It then checks the round trip, file permissions and replacement, the byte
 * layout through a separate Python reader, length limits, damaged and bit-flipped copies, and the
 * order of the engine's loads.
 */
#include "search/index_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "search/search_engine.h"
#include "search/search_fixture.h"

namespace olvane::search {
namespace {

using olvane::testing::DataHomeGuard;
using olvane::testing::Row;
using olvane::testing::TempTree;

// Three entries in three folders: a file with a size and a time, a folder with zeros, and a file
// with a negative time, two of them with non-ASCII names; the layout test expects them in this
// order.
SearchIndex small_index() {
  IndexBuilder builder(8);
  builder.push_entry("informe.pdf", "C:\\Docs", false, 1234, 1'700'000'000'000);
  builder.push_entry("Música", "C:\\", true, 0, 0);
  builder.push_entry("canción.mp3", "C:\\Música", false, 5, -1);
  return builder.take();
}

// The engine name is 12 bytes long, which fixes the offsets used by the damage test.
IndexStatus status_of(std::optional<std::int64_t> last, std::vector<std::string> roots) {
  IndexStatus status;
  status.last_indexed_ms = last;
  status.roots = std::move(roots);
  status.engine = "memory-index";
  return status;
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates first, so a shorter damaged copy leaves none of the earlier file's bytes behind.
void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(IndexCache, RoundTripKeepsEveryTableAndTheHeader) {
  DataHomeGuard home;
  const std::string path = home.cache_file();
  const SearchIndex index = small_index();
  ASSERT_TRUE(write_index_cache(path, index, status_of(1'700'000'000'123, {"C:\\", "D:\\x"})));

  auto loaded = read_index_cache(path);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->header.last_indexed_ms, 1'700'000'000'123);
  EXPECT_EQ(loaded->header.engine, "memory-index");
  EXPECT_EQ(loaded->header.roots, (std::vector<std::string>{"C:\\", "D:\\x"}));
  EXPECT_EQ(loaded->index.dirs, index.dirs);
  EXPECT_EQ(loaded->index.dirs_lower, index.dirs_lower);
  EXPECT_EQ(loaded->index.names, index.names);
  ASSERT_EQ(loaded->index.entries.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Paths are rebuilt from each index's own folder and name tables, so the folder index and name
    // range are checked together.
    EXPECT_EQ(index_entry_path(loaded->index, loaded->index.entries[i]),
              index_entry_path(index, index.entries[i]));
    EXPECT_EQ(loaded->index.entries[i].size, index.entries[i].size);
    EXPECT_EQ(loaded->index.entries[i].modified_ms, index.entries[i].modified_ms);
    EXPECT_EQ(loaded->index.entries[i].is_dir, index.entries[i].is_dir);
  }
}

TEST(IndexCache, FileIsPrivateReplacedInPlaceAndTheOldFormatGoes) {
  DataHomeGuard home;
  const std::string path = home.cache_file();
  const std::string folder = (home.root() / "Olvane").string();
  ASSERT_TRUE(write_index_cache(path, small_index(), status_of(5, {"C:\\"})));
  // Planted between the two writes, so only the second write can be the one that removes it.
  write_bytes(folder + "/search_index_v2.bin", "old");
  ASSERT_TRUE(write_index_cache(path, small_index(), status_of(6, {"C:\\"})));

  struct stat file {};
  struct stat dir {};
  ASSERT_EQ(::stat(path.c_str(), &file), 0);
  ASSERT_EQ(::stat(folder.c_str(), &dir), 0);
  // Only the permission bits are compared: the file readable and writable by its owner alone, the
  // folder open to its owner alone.
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(dir.st_mode & 0777, 0700u);
  EXPECT_FALSE(std::filesystem::exists(folder + "/search_index_v2.bin"));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  EXPECT_EQ(read_index_cache(path)->header.last_indexed_ms, 6);
}

// The layout checked by an independent reader.
TEST(IndexCache, LayoutMatchesAnIndependentReader) {
  DataHomeGuard home;
  const std::string path = home.cache_file();
  // An absent time is written as 0, the first value the reader prints.
  ASSERT_TRUE(write_index_cache(path, small_index(), status_of(std::nullopt, {"C:\\"})));
  // Parses little-endian: an 8-byte magic, a signed 64-bit time, strings as a 32-bit length plus
  // UTF-8, the roots, a 64-bit entry count, the folders, a 64-bit name-blob length and blob, then
  // 27-byte entries of name offset (4), name length (2), folder index (4), folder flag (1), size
  // (8) and signed time (8). Leftover bytes fail the final assert.
  const std::string script = R"PY(
import struct, sys
d = open(sys.argv[1], 'rb').read()
p = 0
def take(n):
    global p
    b = d[p:p+n]; p += n; return b
def s():
    (n,) = struct.unpack('<I', take(4)); return take(n).decode('utf-8')
assert take(8) == b'OLVX0003'
(last,) = struct.unpack('<q', take(8))
engine = s()
(rc,) = struct.unpack('<I', take(4)); roots = [s() for _ in range(rc)]
(ec,) = struct.unpack('<Q', take(8)); (fc,) = struct.unpack('<I', take(4))
folders = [s() for _ in range(fc)]
(nl,) = struct.unpack('<Q', take(8)); names = take(nl)
out = []
for _ in range(ec):
    off, ln, di, isdir, size, mod = struct.unpack('<IHIBQq', take(27))
    out.append('%s|%s|%d|%d|%d' % (folders[di], names[off:off+ln].decode(), isdir, size, mod))
assert p == len(d)
print(last, engine, ','.join(roots), ';'.join(out))
)PY";
  const std::string script_path = (home.root() / "reader.py").string();
  write_bytes(script_path, script);
  // Needs python3 on the PATH; pclose gives 0 only when the script exits cleanly, so every assert
  // in it held.
  FILE* pipe = ::popen(("python3 " + script_path + " " + path).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[1024] = {};
  const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
  ASSERT_EQ(::pclose(pipe), 0);
  EXPECT_EQ(std::string(buffer, n),
            "0 memory-index C:\\ C:\\Docs|informe.pdf|0|1234|1700000000000;"
            "C:\\|Música|1|0|0;C:\\Música|canción.mp3|0|5|-1\n");
}

TEST(IndexCache, RootsAndStringsAreCutToTheirLimits) {
  DataHomeGuard home;
  const std::string path = home.cache_file();
  std::vector<std::string> roots;
  for (int i = 0; i < 300; ++i) roots.push_back("C:\\r" + std::to_string(i));
  IndexBuilder builder(4);
  // 8,191 ASCII bytes then a two-byte letter: the cut falls before the letter.
  const std::string long_folder = "C:\\" + std::string(8'188, 'a') + "ñ";
  builder.push_entry("x", long_folder, false, 0, 0);
  ASSERT_TRUE(write_index_cache(path, builder.take(), status_of(0, roots)));

  auto loaded = read_index_cache(path);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->header.roots.size(), 256u);
  // The first 256 roots are kept and the rest dropped.
  EXPECT_EQ(loaded->header.roots.back(), "C:\\r255");
  // A stored time of 0 reads back as no time.
  EXPECT_FALSE(loaded->header.last_indexed_ms);
  EXPECT_EQ(loaded->index.dirs[0], long_folder.substr(0, 8'191));
}

TEST(IndexCache, DamagedFilesAreRejectedWhole) {
  DataHomeGuard home;
  const std::string path = home.cache_file();
  ASSERT_TRUE(write_index_cache(path, small_index(), status_of(7, {"C:\\"})));
  const std::string good = read_bytes(path);
  // Offsets: magic 0, last 8, engine length 16, engine text 20 ("memory-index",
  // 12 bytes), root count 32, root length 36, root 40 ("C:\", 3), entry count
  // 43, folder count 51, first folder length 55.
  const auto with_u32 = [&](std::size_t at, std::uint32_t value) {
    // Overwrites four bytes little-endian; at offset 43 only the low half of the 8-byte entry
    // count changes.
    std::string bytes = good;
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
  };
  const auto with_byte = [&](std::size_t at, char value) {
    std::string bytes = good;
    bytes[at] = value;
    return bytes;
  };
  struct Case {
    std::string what;
    std::string bytes;
    bool header_ok;
  };
  // Byte 7 is the magic's last character. The engine length and the root, entry and folder counts
  // exceed their limits, while 400,000 folders pass the header load and run past the end. The last
  // entry starts 27 bytes from the end, with its folder index 6 bytes in, and 9 exceeds the three
  // folders. The byte before the three entries ends the name blob, and 0xC3 there opens a
  // character that never ends.
  std::vector<Case> cases = {
      {"empty", "", false},
      {"version digit", with_byte(7, '2'), false},
      {"engine string too long", with_u32(16, 8'193), false},
      {"engine not UTF-8", with_byte(20, '\xFF'), false},
      {"root count over the limit", with_u32(32, 257), false},
      {"entry count over the limit", with_u32(43, 2'000'001), false},
      {"folder count over the limit", with_u32(51, 500'001), false},
      {"folder count beyond the file", with_u32(51, 400'000), true},
      {"folder length beyond the file", with_u32(55, 8'000), true},
      {"last entry's folder out of range", with_byte(good.size() - 27 + 6, 9), true},
      {"last entry's name out of the blob", with_byte(good.size() - 27, '\x7F'), true},
      {"names not UTF-8", with_byte(good.size() - 3 * 27 - 1, '\xC3'), true},
  };
  // Cuts at 5 and 40 break the header; from 55 bytes on, the folder count at 51 to 54 is whole, so
  // the header still loads.
  for (std::size_t cut : {std::size_t{5}, std::size_t{40}, std::size_t{60}, good.size() - 1})
    cases.push_back({"truncated at " + std::to_string(cut), good.substr(0, cut), cut > 54});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes(path, c.bytes);
    // Nothing loads partly: the full read fails, and a failed full load leaves the engine's index
    // empty.
    EXPECT_FALSE(read_index_cache(path));
    SearchEngine engine;
    EXPECT_EQ(load_index_cache_header(path, engine), c.header_ok);
    EXPECT_FALSE(load_full_index_cache(path, engine));
    EXPECT_TRUE(engine.index->value.empty());
  }
}

// Every single-bit flip anywhere in the file is survived, whatever it does.
TEST(IndexCache, BitFlipsNeverCrashTheReader) {
  DataHomeGuard home;
  const std::string path = home.cache_file();
  ASSERT_TRUE(write_index_cache(path, small_index(), status_of(7, {"C:\\"})));
  const std::string good = read_bytes(path);
  // Tries all eight flips of every byte. A flipped file may still read, but then every entry's
  // folder index and name range must lie inside the tables and its path must rebuild.
  for (std::size_t byte = 0; byte < good.size(); ++byte) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string bytes = good;
      bytes[byte] = static_cast<char>(bytes[byte] ^ (1 << bit));
      write_bytes(path, bytes);
      auto loaded = read_index_cache(path);
      if (!loaded) continue;
      for (const IndexEntry& entry : loaded->index.entries) {
        ASSERT_LT(entry.dir_index, loaded->index.dirs.size());
        ASSERT_LE(entry.name_offset + entry.name_len, loaded->index.names.size());
        (void)index_entry_path(loaded->index, entry);
      }
    }
  }
}

TEST(IndexCache, HeaderLoadFillsTheStatusOnlyWithEntries) {
  DataHomeGuard home;
  const std::string path = home.cache_file();
  SearchEngine engine;
  EXPECT_FALSE(load_index_cache_header(path, engine));  // no file

  ASSERT_TRUE(write_index_cache(path, SearchIndex{}, status_of(9, {"C:\\"})));
  // An index without entries is not used: the load gives false and the status stays at its
  // default.
  EXPECT_FALSE(load_index_cache_header(path, engine));
  EXPECT_EQ(engine.current_status(), IndexStatus{});

  ASSERT_TRUE(write_index_cache(path, small_index(), status_of(9, {"C:\\"})));
  // Set first to show that the header load keeps the indexing flag while filling the rest.
  engine.status->value.indexing = true;
  EXPECT_TRUE(load_index_cache_header(path, engine));
  IndexStatus expected;
  expected.indexing = true;
  expected.indexed_count = 3;
  expected.roots = {"C:\\"};
  expected.last_indexed_ms = 9;
  expected.from_cache = true;
  EXPECT_EQ(engine.current_status(), expected);
  EXPECT_TRUE(engine.index->value.empty());

  EXPECT_TRUE(load_full_index_cache(path, engine));
  EXPECT_EQ(engine.index->value.entries.size(), 3u);
  // The full load also stamps the last-use time.
  EXPECT_GT(engine.last_used_ms->load(), 0u);
  EXPECT_FALSE(load_full_index_cache(path, engine));  // already loaded
}

}  // namespace
}  // namespace olvane::search

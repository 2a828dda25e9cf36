/*
 * Tests how NTFS change-journal enumeration output becomes index entries. record_bytes lays out
 * USN_RECORD_V2 records, and batch prefixes them with the next start reference. FakeVolume hands
 * those buffers out one enumerate call at a time and notes each start reference. BorrowedVolume
 * forwards to a fake the test keeps, so its calls can still be checked afterwards. The tests cover
 * which roots name whole drives, masking sequence numbers from references, rebuilding folders from
 * parent links, the ancestor limit, records whose name runs past the buffer, and roots that cannot
 * be read.
 */
#include "search/journal_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

namespace olvane::search {
namespace {

struct FakeRecord {
  std::uint64_t reference;  // raw, sequence number in the high 16 bits
  std::uint64_t parent;
  bool is_dir;
  std::u16string name;
};

void put(std::vector<std::byte>& out, std::size_t at, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i)
    out[at + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
}

// USN_RECORD_V2 bytes, padded to 8 bytes as the volume returns them.
std::vector<std::byte> record_bytes(const FakeRecord& record) {
  // Fields sit at the USN_RECORD_V2 offsets: length at 0, major version 2 at 4, file and parent
  // references at 8 and 16, attributes at 52 (0x10 for a folder, 0x20 otherwise), name length and
  // offset at 56 and 58, and the UTF-16 name from 60. The length rounds up to 8: a five-letter
  // name takes 60 + 10 = 70 bytes, stored as 72.
  const std::size_t name_bytes = record.name.size() * 2;
  const std::size_t length = (60 + name_bytes + 7) / 8 * 8;
  std::vector<std::byte> out(std::max<std::size_t>(length, 64));
  put(out, 0, out.size(), 4);
  put(out, 4, 2, 2);
  put(out, 8, record.reference, 8);
  put(out, 16, record.parent, 8);
  put(out, 52, record.is_dir ? 0x10 : 0x20, 4);
  put(out, 56, name_bytes, 2);
  put(out, 58, 60, 2);
  for (std::size_t i = 0; i < record.name.size(); ++i) put(out, 60 + 2 * i, record.name[i], 2);
  return out;
}

// Hands out its buffers one call at a time, then reports the end of the
// volume as a failure, as the real device does.
class FakeVolume : public platform::UsnVolume {
 public:
  // Each buffer is one call's output: an 8-byte next start reference, then records.
  std::vector<std::vector<std::byte>> buffers;
  std::vector<std::uint64_t> starts_seen;
  bool journal_ok = true;

  OsResult<platform::UsnJournalData> query_journal() override {
    if (!journal_ok) return os_error(ENOENT);
    platform::UsnJournalData data;
    // enumerate checks that the reader passes this value as its high USN.
    data.next_usn = 777;
    return data;
  }
  OsResult<std::size_t> enumerate(const platform::MftEnumData& input,
                                  std::span<std::byte> output) override {
    EXPECT_EQ(input.high_usn, 777);
    starts_seen.push_back(input.start_file_reference_number);
    if (next_ == buffers.size()) return os_error(EIO);
    const auto& buffer = buffers[next_++];
    std::copy(buffer.begin(), buffer.end(), output.begin());
    return buffer.size();
  }

 private:
  std::size_t next_ = 0;
};

// Hands the test's fake to the reader, which closes (destroys) what it opened.
class BorrowedVolume : public platform::UsnVolume {
 public:
  explicit BorrowedVolume(FakeVolume& fake) : fake_(fake) {}
  OsResult<platform::UsnJournalData> query_journal() override { return fake_.query_journal(); }
  OsResult<std::size_t> enumerate(const platform::MftEnumData& input,
                                  std::span<std::byte> output) override {
    return fake_.enumerate(input, output);
  }

 private:
  FakeVolume& fake_;
};

std::vector<std::byte> batch(std::uint64_t next_reference, const std::vector<FakeRecord>& records) {
  std::vector<std::byte> out(8);
  put(out, 0, next_reference, 8);
  for (const FakeRecord& record : records) {
    const auto bytes = record_bytes(record);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

constexpr std::uint64_t kSeq = 0x0003'0000'0000'0000ull;  // a sequence number to mask off

std::map<std::string, bool> built_paths(const SearchIndex& index) {
  std::map<std::string, bool> out;
  for (const IndexEntry& entry : index.entries) out[index_entry_path(index, entry)] = entry.is_dir;
  return out;
}

TEST(JournalIndex, RootLetterOnlyForWholeDrives) {
  struct Case {
    std::string root;
    std::optional<char> letter;
  };
  // Only a drive letter, with or without trailing backslashes, qualifies, and it is upper-cased.
  // Any character before the colon counts, as '1' shows, while subfolders, UNC paths and the empty
  // string give none.
  const Case cases[] = {{"C:", 'C'},  {"c:\\", 'C'}, {"d:\\\\\\", 'D'},      {"C:\\Users", {}},
                        {"\\\\", {}}, {"", {}},      {"\\\\srv\\share", {}}, {"1:", '1'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    EXPECT_EQ(journal_root_letter(c.root), c.letter);
  }
}

TEST(JournalIndex, RebuildsFoldersFromMaskedReferences) {
  FakeVolume volume;
  FakeVolume* fake = &volume;
  // Calls start at 0, then at each buffer's next reference, 40 and 50; the 8-byte final buffer
  // ends the walk before the fake's failure is reached. Parent 99 is never listed, so huérfano.txt
  // is dropped. An unpaired surrogate becomes U+FFFD. raíz.txt reaches the root through the
  // unmasked parent 5.
  fake->buffers = {
      batch(40, {{kSeq | 30, kSeq | 5, true, u"Users"},
                 {kSeq | 31, kSeq | 30, true, u"ana"},
                 {kSeq | 32, kSeq | 31, false, u"notas.txt"}}),
      std::vector<std::byte>(8),  // only the next reference (0): fewer than 9 bytes ends it
  };
  // Sets the final buffer's next reference; the second batch is then inserted before it.
  put(fake->buffers[1], 0, 50, 8);
  fake->buffers.insert(fake->buffers.begin() + 1,
                       batch(50, {{kSeq | 33, kSeq | 99, false, u"huérfano.txt"},
                                  {kSeq | 34, kSeq | 31, false, u"d\xD800x.txt"},
                                  {kSeq | 35, 5, false, u"raíz.txt"}}));
  IndexBuilder builder(8);
  const VolumeOpener open = [&](char letter) -> OsResult<std::unique_ptr<platform::UsnVolume>> {
    // The opener receives the letter upper-cased from "c:".
    EXPECT_EQ(letter, 'C');
    return std::make_unique<BorrowedVolume>(volume);
  };
  ASSERT_TRUE(read_journal_roots({"c:"}, open, builder));
  EXPECT_EQ(fake->starts_seen, (std::vector<std::uint64_t>{0, 40, 50}));
  const SearchIndex index = builder.take();
  EXPECT_EQ(built_paths(index), (std::map<std::string, bool>{
                                    {"C:\\Users", true},
                                    {"C:\\Users\\ana", true},
                                    {"C:\\Users\\ana\\notas.txt", false},
                                    {"C:\\Users\\ana\\d\uFFFDx.txt", false},
                                    {"C:\\raíz.txt", false},
                                }));
  // The records carry no size or time, so both stay zero.
  for (const IndexEntry& entry : index.entries) {
    EXPECT_EQ(entry.size, 0u);
    EXPECT_EQ(entry.modified_ms, 0);
  }
}

TEST(JournalIndex, AncestorLimitKeepsSixtyThreeLevels) {
  // A chain of folders 100..: record k lies k levels below the root folder.
  JournalRecords records;
  for (std::uint64_t level = 0; level < 66; ++level) {
    // Level 0 hangs from the volume's root, and each later level hangs from the one before.
    const std::uint64_t parent = level == 0 ? kRootReference : 100 + level - 1;
    records[100 + level] = {"f" + std::to_string(level), parent, true};
  }
  IndexBuilder builder(128);
  push_journal_records(records, 'E', builder);
  const SearchIndex index = builder.take();
  std::size_t deepest = 0;
  for (const IndexEntry& entry : index.entries) {
    const std::string folder(index_entry_folder(index, entry));
    deepest = std::max<std::size_t>(deepest, std::count(folder.begin(), folder.end(), '\\'));
  }
  // f0 .. f63 are kept (f63 has 63 ancestors); f64 and f65 are dropped.
  EXPECT_EQ(index.entries.size(), 64u);
  EXPECT_EQ(deepest, 63u);
}

TEST(JournalIndex, SkipsRecordsWhoseNameRunsPastTheBuffer) {
  auto good = record_bytes({kSeq | 20, 5, false, u"bien.txt"});
  auto bad = record_bytes({kSeq | 21, 5, false, u"mal.txt"});
  put(bad, 58, 4000, 2);  // the name offset points past what was returned
  std::vector<std::byte> buffer(8);
  put(buffer, 0, 60, 8);
  buffer.insert(buffer.end(), bad.begin(), bad.end());
  // The bad record comes first, so the good one is kept only if the reader steps past it by its
  // length instead of stopping.
  buffer.insert(buffer.end(), good.begin(), good.end());
  FakeVolume volume;
  volume.buffers = {buffer};
  JournalRecords records;
  // Reads just the one buffer: the next call, starting at 60, fails and ends it. The record is
  // keyed by its masked reference, 20.
  enumerate_journal(volume, 777, records);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.at(20).name, "bien.txt");
}

TEST(JournalIndex, AnyUnusableRootFailsTheRoad) {
  struct Case {
    std::vector<std::string> roots;
    bool opens;
    bool journal_ok;
  };
  // A root below a drive, a volume that fails to open and a journal that fails to query each make
  // the whole read fail.
  const Case cases[] = {
      {{"C:\\Users"}, true, true},
      {{"C:"}, false, true},
      {{"C:"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roots[0]);
    const VolumeOpener open = [&](char) -> OsResult<std::unique_ptr<platform::UsnVolume>> {
      if (!c.opens) return os_error(EACCES);
      auto volume = std::make_unique<FakeVolume>();
      volume->journal_ok = c.journal_ok;
      return volume;
    };
    IndexBuilder builder(4);
    EXPECT_FALSE(read_journal_roots(c.roots, open, builder));
  }
  IndexBuilder builder(4);
  // The real platform opener also yields a failed read on the machine running these tests.
  EXPECT_FALSE(read_journal_roots({"C:"}, platform::open_usn_volume, builder));
}

}  // namespace
}  // namespace olvane::search

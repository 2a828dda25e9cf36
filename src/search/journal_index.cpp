/*
 * Produces index entries for whole drives from the record enumeration of platform::UsnVolume
 * instead of walking folders. read_journal_roots turns each root into a drive letter, opens the
 * volume, queries its journal and has enumerate_journal fill a map keyed by masked file reference
 * up to the journal's next USN. read_records parses each returned buffer straight from
 * little-endian bytes, turning UTF-16LE names into UTF-8. push_journal_records then rebuilds each
 * record's folder by following parent references up to the root reference. A root that is not a
 * bare drive, or whose volume or journal cannot be opened, makes the whole read return false,
 * leaving what earlier roots pushed in the builder.
 */
#include "search/journal_index.h"

#include <cstring>

namespace olvane::search {
namespace {

// Each enumerate call fills a 64 KiB buffer.
constexpr std::size_t kEnumBuffer = 65'536;
// Reserved up front so that a large volume makes the map rehash fewer times.
constexpr std::size_t kReservedRecords = 229'376;
// Each output buffer opens with the 8-byte reference to start the next call from; records follow
// at kFirstRecordAt.
constexpr std::size_t kNextReferenceBytes = 8;
constexpr std::size_t kFirstRecordAt = 8;
// A buffer shorter than this holds no record worth reading.
constexpr std::size_t kLeastRecordBuffer = 72;

template <class T>
T read_le(const std::byte* bytes) {
  // Assembles the value byte by byte, so neither alignment nor host byte order matters: bytes 0x34
  // 0x12 read as 0x1234.
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    value |= static_cast<std::uint64_t>(std::to_integer<unsigned>(bytes[i])) << (8 * i);
  return static_cast<T>(value);
}

void append_utf8(std::string& out, char32_t cp) {
  // One to four bytes by range: U+00E9 becomes 0xC3 0xA9. The input comes from UTF-16, so it never
  // exceeds U+10FFFF.
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// UTF-16LE to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16le_to_utf8(const std::byte* bytes, std::size_t units) {
  std::string out;
  out.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t unit = read_le<std::uint16_t>(bytes + 2 * i);
    // A high surrogate is joined only with a low one that follows it: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = U+1F600.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
      const char32_t low = read_le<std::uint16_t>(bytes + 2 * (i + 1));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // A lone low surrogate, or a high one without a partner, becomes U+FFFD.
    append_utf8(out, unit >= 0xD800 && unit <= 0xDFFF ? U'\uFFFD' : unit);
  }
  return out;
}

// Reads the records of one output buffer of `size` bytes.
void read_records(const std::byte* buffer, std::size_t size, JournalRecords& records) {
  namespace rec = platform::usn_record;
  std::size_t offset = kFirstRecordAt;
  // A record is read only when its whole fixed header lies inside the buffer.
  while (offset + rec::kFixedSize <= size) {
    const std::byte* record = buffer + offset;
    const auto length = read_le<std::uint32_t>(record + rec::kRecordLength);
    // A zero length would never move the offset forward, so reading stops.
    if (length == 0) break;
    const auto name_length = read_le<std::uint16_t>(record + rec::kFileNameLength);
    const auto name_offset = read_le<std::uint16_t>(record + rec::kFileNameOffset);
    // A record whose name runs past the buffer is skipped, but the offset still moves on by its
    // length.
    if (offset + name_offset + name_length <= size) {
      // Masking keeps the low 48 bits, so a file's reference matches the parent references that
      // point at it.
      const std::uint64_t reference =
          read_le<std::uint64_t>(record + rec::kFileReference) & kReferenceMask;
      JournalRecord entry;
      // The length is in bytes; halving it gives UTF-16 units.
      entry.name = utf16le_to_utf8(record + name_offset, name_length / 2);
      entry.parent = read_le<std::uint64_t>(record + rec::kParentReference) & kReferenceMask;
      entry.is_dir =
          (read_le<std::uint32_t>(record + rec::kFileAttributes) & rec::kDirectoryAttribute) != 0;
      records.insert_or_assign(reference, std::move(entry));
    }
    offset += length;
  }
}

}  // namespace

std::optional<char> journal_root_letter(std::string_view root) {
  // "c:\" loses its trailing backslash and is left as "c:", which gives 'C'; "C:\Users" is still 8
  // characters after trimming, so it gives none.
  if (root.size() < 2 || root[1] != ':') return std::nullopt;
  std::string_view trimmed = root;
  while (!trimmed.empty() && trimmed.back() == '\\') trimmed.remove_suffix(1);
  if (trimmed.size() != 2) return std::nullopt;
  const char letter = root[0];
  return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

void enumerate_journal(platform::UsnVolume& volume, std::int64_t high_usn,
                       JournalRecords& records) {
  std::vector<std::byte> buffer(kEnumBuffer);
  // Enumeration starts at file reference 0, with high_usn as the upper bound.
  platform::MftEnumData input{0, 0, high_usn};
  for (;;) {
    const auto returned = volume.enumerate(input, buffer);
    // A failed call, or a buffer holding only the next-reference header, ends the enumeration.
    if (!returned || *returned <= kNextReferenceBytes) break;
    // The reported size is clamped to the buffer, so parsing never reads past it.
    const std::size_t size = std::min(*returned, buffer.size());
    const auto next = read_le<std::uint64_t>(buffer.data());
    // A source that hands back the same position without records would
    // otherwise be asked for ever.
    if (size < kLeastRecordBuffer && next == input.start_file_reference_number) break;
    input.start_file_reference_number = next;
    // A short buffer that names a new position moves on without parsing anything.
    if (size < kLeastRecordBuffer) continue;
    read_records(buffer.data(), size, records);
  }
}

void push_journal_records(const JournalRecords& records, char letter, IndexBuilder& builder) {
  const std::string prefix = std::string(1, letter) + ":\\";
  // Pointers into the names of a const map stay valid for the whole loop.
  std::vector<const std::string*> ancestors;
  std::string folder;
  for (const auto& [reference, record] : records) {
    ancestors.clear();
    bool found = true;
    std::uint64_t current = record.parent;
    // Stops at the volume root, on a loop back to the record itself, or at the depth cap, which
    // also ends cycles. Example: "a.txt" whose parent 40 is "Docs", whose parent 30 is "Users",
    // whose parent is 5, gives "C:\Users\Docs".
    while (current != kRootReference && current != reference && ancestors.size() < kMaxAncestors) {
      const auto parent = records.find(current);
      if (parent == records.end()) {
        found = false;
        break;
      }
      ancestors.push_back(&parent->second.name);
      current = parent->second.parent;
    }
    // A chain with a missing parent, or one that reaches the cap, is dropped, so at most 63
    // ancestors survive.
    if (!found || ancestors.size() == kMaxAncestors) continue;
    folder = prefix;
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
      if (it != ancestors.rbegin()) folder.push_back('\\');
      folder.append(**it);
    }
    // This route has no sizes or times; both go in as 0.
    builder.push_entry(record.name, folder, record.is_dir, 0, 0);
  }
}

bool read_journal_roots(const std::vector<std::string>& roots, const VolumeOpener& open_volume,
                        IndexBuilder& builder) {
  for (const std::string& root : roots) {
    const auto letter = journal_root_letter(root);
    if (!letter) return false;
    auto volume = open_volume(*letter);
    if (!volume) return false;
    const auto journal = (*volume)->query_journal();
    if (!journal) return false;
    JournalRecords records;
    records.reserve(kReservedRecords);
    enumerate_journal(**volume, journal->next_usn, records);
    // The volume is closed before pushing, which needs only the map.
    volume->reset();
    push_journal_records(records, *letter, builder);
  }
  return true;
}

}  // namespace olvane::search

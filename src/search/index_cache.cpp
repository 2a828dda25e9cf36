/*
 * Serialises a SearchIndex together with status fields into the cache file, and reads it back. The
 * writer streams through CacheWriter into a temporary file, storing only what the reader's limits
 * accept, then renames it into place. The readers check the magic, every limit, UTF-8 validity and
 * every offset, and reject the whole file on any failure. load_index_cache_header fills only the
 * status from the header. load_full_index_cache builds the full index when none is loaded, then
 * updates the status. It takes the index lock and the status lock one after the other, never
 * together.
 */
#include "search/index_cache.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <shared_mutex>

#include "platform/utf8.h"
#include "search/search_engine.h"
#include "search_records/match_fold.h"

namespace olvane::search {
namespace {

// A file that starts with any other 8 bytes is rejected as "not an index cache".
constexpr char kMagic[8] = {'O', 'L', 'V', 'X', '0', '0', '0', '3'};
constexpr std::size_t kWriteBuffer = 262'144;
// A header-only read uses a far smaller buffer than a full read.
constexpr std::size_t kHeaderBuffer = 8'192;
constexpr std::size_t kFullBuffer = 262'144;
// 4 + 2 + 4 + 1 + 8 + 8 bytes, in the field order used by record and read_index_cache.
constexpr std::size_t kEntryBytes = 27;

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // Files with no slash, or only the leading one, live in "/": "a.bin" and "/a.bin" both give "/",
  // while "/x/a.bin" gives "/x".
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// The longest prefix of at most `limit` bytes that ends on a character boundary.
std::size_t boundary_cut(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

template <class T>
void put_le(std::string& out, T value) {
  // Byte i holds bits 8i to 8i+7, so the u16 0x0102 becomes 02 01. Signed values keep their
  // two's-complement bits through the uint64_t cast.
  for (std::size_t i = 0; i < sizeof(T); ++i)
    out.push_back(static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
}

template <class T>
T get_le(const unsigned char* bytes) {
  std::uint64_t value = 0;
  // Reverses put_le: the byte at position i is shifted back into bits 8i and up, then cast to T.
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= std::uint64_t{bytes[i]} << (8 * i);
  return static_cast<T>(value);
}

template <class T>
char* store_le(char* out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i)
    out[i] = static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
  return out + sizeof(T);
}

// Encodes the file into blocks of about kWriteBuffer bytes, each handed to
// the file in one call; a long run of bytes (the names) goes through whole.
class CacheWriter {
 public:
  explicit CacheWriter(platform::FileWriter& file) : file_(file) { block_.reserve(kWriteBuffer); }

  template <class T>
  void number(T value) {
    put_le(block_, value);
    // Spilling after each small write keeps blocks near kWriteBuffer bytes, so the file gets few,
    // large writes.
    spill();
  }
  void text(std::string_view value) {
    // Longer strings are cut on a character boundary, so the stored text passes the reader's
    // length and UTF-8 checks.
    const std::size_t length = boundary_cut(value, kMaxCacheString);
    put_le(block_, static_cast<std::uint32_t>(length));
    block_.append(value.substr(0, length));
    spill();
  }
  void raw(std::string_view bytes) {
    // A run that would overflow the block flushes it first, then goes straight to the file without
    // a copy; sending the block first keeps the bytes in order.
    if (block_.size() + bytes.size() <= kWriteBuffer) {
      block_.append(bytes);
      return spill();
    }
    flush();
    send(bytes);
  }
  void record(const IndexEntry& entry) {
    char bytes[kEntryBytes];
    // Field offsets 0, 4, 6, 10, 11 and 19 match the decoding in read_index_cache.
    char* at = store_le(bytes, entry.name_offset);
    at = store_le(at, entry.name_len);
    at = store_le(at, entry.dir_index);
    at = store_le(at, static_cast<std::uint8_t>(entry.is_dir ? 1 : 0));
    at = store_le(at, entry.size);
    store_le(at, entry.modified_ms);
    block_.append(bytes, kEntryBytes);
    spill();
  }
  // Hands over what is left; false when any write failed.
  bool finish() {
    flush();
    return ok_;
  }
  [[nodiscard]] bool ok() const { return ok_; }

 private:
  void spill() {
    // Flushes once another record would no longer fit in the buffer.
    if (block_.size() + kEntryBytes > kWriteBuffer) flush();
  }
  void flush() {
    send(block_);
    block_.clear();
  }
  void send(std::string_view bytes) {
    // After the first failure nothing more is written; ok_ stays false and finish reports it.
    if (ok_ && !bytes.empty() && !file_.write(bytes.data(), bytes.size())) ok_ = false;
  }

  platform::FileWriter& file_;
  std::string block_;
  bool ok_ = true;
};

template <class T>
tl::expected<T, std::string> read_number(platform::FileReader& reader) {
  std::array<unsigned char, sizeof(T)> bytes{};
  if (auto read = reader.read_exact(bytes.data(), bytes.size()); !read)
    return tl::unexpected(read.error().message());
  return get_le<T>(bytes.data());
}

}  // namespace

std::optional<std::string> index_cache_path() {
  auto folder = platform::app_data_folder();
  if (!folder) return std::nullopt;
  return *folder + "/search_index_v3.bin";
}

bool write_index_cache(const std::string& cache_path, const SearchIndex& index,
                       const IndexStatus& status) {
  const std::string folder = folder_of(cache_path);
  // Fails before any file is created when the folder cannot be made.
  if (!platform::create_private_folder(folder)) return false;
  // The target is replaced only after the whole file is written, so an interrupted write leaves
  // the existing cache untouched.
  const std::string temporary = cache_path + ".tmp";
  auto file = platform::FileWriter::create(temporary, kWriteBuffer);
  if (!file) return false;

  // What the reader accepts: at most this many folders and name bytes, and
  // only entries that point inside them.
  const std::size_t folder_count = std::min<std::size_t>(index.dirs.size(), kMaxCacheDirs);
  // The entry count precedes the entries in the file, so this first pass counts exactly what the
  // second pass writes: storable entries, capped at kMaxCacheEntries.
  const std::size_t names_length = boundary_cut(index.names, kMaxCacheNames);
  const auto storable = [&](const IndexEntry& entry) {
    return entry.dir_index < folder_count &&
           std::uint64_t{entry.name_offset} + entry.name_len <= names_length;
  };
  // When nothing was cut, every entry already points inside the stored tables, and the per-entry
  // check is skipped.
  const bool all_storable = folder_count == index.dirs.size() && names_length == index.names.size();
  std::uint64_t entry_count = 0;
  for (const IndexEntry& entry : index.entries) {
    if (entry_count == kMaxCacheEntries) break;
    if (all_storable || storable(entry)) ++entry_count;
  }

  CacheWriter out(*file);
  out.raw(std::string_view(kMagic, sizeof kMagic));
  // A missing time is stored as 0, which the reader turns back into none, since it keeps only
  // values above 0.
  out.number(status.last_indexed_ms.value_or(0));
  out.text(status.engine);
  // Roots past kMaxCacheRoots are dropped, matching the reader's limit.
  const std::size_t root_count = std::min<std::size_t>(status.roots.size(), kMaxCacheRoots);
  out.number(static_cast<std::uint32_t>(root_count));
  for (std::size_t i = 0; i < root_count; ++i) out.text(status.roots[i]);
  out.number(entry_count);
  out.number(static_cast<std::uint32_t>(folder_count));
  for (std::size_t i = 0; i < folder_count; ++i) out.text(index.dirs[i]);
  out.number(static_cast<std::uint64_t>(names_length));
  out.raw(std::string_view(index.names).substr(0, names_length));
  std::uint64_t written = 0;
  for (const IndexEntry& entry : index.entries) {
    // Stops at a write failure; finish still reports it.
    if (written == entry_count || !out.ok()) break;
    if (!all_storable && !storable(entry)) continue;
    out.record(entry);
    ++written;
  }
  // Both the block and the file's own buffer must reach the disk before the rename; any failure
  // leaves the old cache in place.
  if (!out.finish() || !file->finish()) return false;
  if (!platform::replace_file(temporary, cache_path)) return false;
  std::error_code ignored;
  // The older format's file is removed; a failed removal does not fail the write.
  std::filesystem::remove(folder + "/search_index_v2.bin", ignored);
  return true;
}

tl::expected<std::string, std::string> read_cache_string(platform::FileReader& reader) {
  auto length = read_number<std::uint32_t>(reader);
  if (!length) return tl::unexpected(length.error());
  // Rejected before allocating, so a damaged length cannot demand a huge string.
  if (*length > kMaxCacheString) return tl::unexpected(std::string("string too long in cache"));
  std::string text(*length, '\0');
  if (auto read = reader.read_exact(text.data(), text.size()); !read)
    return tl::unexpected(read.error().message());
  if (!platform::is_valid_utf8(text)) return tl::unexpected(std::string("invalid utf8"));
  return text;
}

tl::expected<IndexCacheHeader, std::string> read_cache_header(platform::FileReader& reader) {
  char magic[sizeof kMagic];
  if (auto read = reader.read_exact(magic, sizeof magic); !read)
    return tl::unexpected(read.error().message());
  if (std::memcmp(magic, kMagic, sizeof kMagic) != 0)
    return tl::unexpected(std::string("not an index cache"));
  IndexCacheHeader header;
  auto last = read_number<std::int64_t>(reader);
  if (!last) return tl::unexpected(last.error());
  // A stored 0 or negative time reads as no indexing time.
  if (*last > 0) header.last_indexed_ms = *last;
  auto engine = read_cache_string(reader);
  if (!engine) return tl::unexpected(engine.error());
  header.engine = std::move(*engine);
  auto root_count = read_number<std::uint32_t>(reader);
  if (!root_count) return tl::unexpected(root_count.error());
  // The writer never stores more; reading on past the roots it did store
  // would take root bytes for counts.
  if (*root_count > kMaxCacheRoots) return tl::unexpected(std::string("too many roots"));
  for (std::uint32_t i = 0; i < *root_count; ++i) {
    auto root = read_cache_string(reader);
    if (!root) return tl::unexpected(root.error());
    header.roots.push_back(std::move(*root));
  }
  auto entry_count = read_number<std::uint64_t>(reader);
  if (!entry_count) return tl::unexpected(entry_count.error());
  auto folder_count = read_number<std::uint32_t>(reader);
  if (!folder_count) return tl::unexpected(folder_count.error());
  // Counts over the writer's limits mean damage; they are checked before anything is reserved.
  if (*folder_count > kMaxCacheDirs || *entry_count > kMaxCacheEntries)
    return tl::unexpected(std::string("cache over its limits"));
  header.entry_count = *entry_count;
  header.folder_count = *folder_count;
  return header;
}

std::optional<LoadedIndex> read_index_cache(const std::string& cache_path) {
  auto reader = platform::FileReader::open(cache_path, kFullBuffer);
  if (!reader) return std::nullopt;
  auto header = read_cache_header(*reader);
  if (!header) return std::nullopt;
  LoadedIndex loaded{std::move(*header), {}};
  SearchIndex& index = loaded.index;
  // Every folder string takes at least its 4-byte length.
  if (reader->remaining() / 4 < loaded.header.folder_count) return std::nullopt;
  index.dirs.reserve(loaded.header.folder_count);
  for (std::uint32_t i = 0; i < loaded.header.folder_count; ++i) {
    auto folder = read_cache_string(*reader);
    if (!folder) return std::nullopt;
    index.dirs.push_back(std::move(*folder));
  }
  index.dirs_lower.resize(index.dirs.size());
  // Each task writes only its own slot of the presized vector, so the parallel folding needs no
  // lock.
  tbb::parallel_for(std::size_t{0}, index.dirs.size(), [&index](std::size_t i) {
    index.dirs_lower[i] = fold_for_match(index.dirs[i]);
  });
  auto names_length = read_number<std::uint64_t>(*reader);
  // The length must fit the limit and the bytes left in the file before the names are allocated.
  if (!names_length || *names_length > kMaxCacheNames || *names_length > reader->remaining())
    return std::nullopt;
  index.names.resize(*names_length);
  if (!reader->read_exact(index.names.data(), index.names.size())) return std::nullopt;
  if (!platform::is_valid_utf8(index.names)) return std::nullopt;
  // Enough bytes must remain for every record before space is reserved for them.
  if (reader->remaining() / kEntryBytes < loaded.header.entry_count) return std::nullopt;
  index.entries.reserve(loaded.header.entry_count);
  unsigned char bytes[kEntryBytes];
  for (std::uint64_t i = 0; i < loaded.header.entry_count; ++i) {
    if (!reader->read_exact(bytes, kEntryBytes)) return std::nullopt;
    IndexEntry entry;
    entry.name_offset = get_le<std::uint32_t>(bytes);
    entry.name_len = get_le<std::uint16_t>(bytes + 4);
    entry.dir_index = get_le<std::uint32_t>(bytes + 6);
    entry.is_dir = bytes[10] != 0;
    entry.size = get_le<std::uint64_t>(bytes + 11);
    entry.modified_ms = get_le<std::int64_t>(bytes + 19);
    // Every entry must point inside the folders and names just read, so looking it up in them
    // stays in range.
    if (entry.dir_index >= index.dirs.size()) return std::nullopt;
    if (std::uint64_t{entry.name_offset} + entry.name_len > index.names.size()) return std::nullopt;
    index.entries.push_back(entry);
  }
  // A file with no entries counts as no cache at all.
  if (index.entries.empty()) return std::nullopt;
  fill_folded_names(index);
  return loaded;
}

bool load_index_cache_header(const std::string& cache_path, const SearchEngine& engine) {
  IndexCacheHeader header;
  {
    // The reader closes at the end of this block, before the status lock is taken.
    auto reader = platform::FileReader::open(cache_path, kHeaderBuffer);
    if (!reader) return false;
    auto read = read_cache_header(*reader);
    // A header counting no entries is treated like an absent cache, as read_index_cache treats an
    // empty entry table.
    if (!read || read->entry_count == 0) return false;
    header = std::move(*read);
  }
  std::unique_lock lock(engine.status->mutex);
  IndexStatus& status = engine.status->value;
  status.indexed_count = header.entry_count;
  status.roots = std::move(header.roots);
  status.engine = std::move(header.engine);
  status.last_indexed_ms = header.last_indexed_ms;
  status.from_cache = true;
  return true;
}

bool load_full_index_cache(const std::string& cache_path, const SearchEngine& engine) {
  {
    std::shared_lock lock(engine.index->mutex);
    // Checked under a shared lock before the costly read; an index already present is kept.
    if (!engine.index->value.empty()) return false;
  }
  auto loaded = read_index_cache(cache_path);
  if (!loaded) return false;
  const std::uint64_t count = loaded->index.entries.size();
  {
    std::unique_lock lock(engine.index->mutex);
    // The index is stored before the status reports from_cache.
    engine.index->value = std::move(loaded->index);
  }
  {
    std::unique_lock lock(engine.status->mutex);
    IndexStatus& status = engine.status->value;
    status.indexed_count = count;
    status.roots = std::move(loaded->header.roots);
    status.engine = std::move(loaded->header.engine);
    status.last_indexed_ms = loaded->header.last_indexed_ms;
    status.from_cache = true;
  }
  engine.last_used_ms->store(unix_now_ms());
  return true;
}

}  // namespace olvane::search

// Measures the search index against outside tools on the same generated tree
// in the same run. Two modes (bench/index.sh and bench/query.sh call them):
//
//   index [files]  builds the index of the tree (warm cache, cache file
//                  written, as start_search_index does) against
//                  `fdfind -uu --no-ignore -j2 . ROOT > /dev/null`, and times
//                  plocate's `updatedb` on the same tree; reports resident
//                  memory with the index loaded (after the build and after a
//                  reload from the cache file) and after an idle unload.
//                  Last line: ratio=<our build / fd>.
//   query [files]  100 two-word queries over the index: p50 and p99, against
//                  `plocate -i -d DB word1 word2` with the same words on a
//                  database of the same tree. Last line: ratio=<our p50 /
//                  plocate's p50>.
//   page [files]   the 50 queries of bench/ui-search.mjs (limit 150) over
//                  an index of its tree built in memory: p50 and p95 of
//                  the back end's own time, without the page or the disk.
//                  Last line: ratio=<p95 / 100 ms>.
//
// The tree (default 1,000,000 files: folders 4 to 8 levels deep, 20 to 50
// files each, varied names and extensions) is generated once under
// /tmp/olvane-bench-tree/<files> and reused by later runs.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/child_process.h"
#include "search/index_build.h"
#include "search/index_cache.h"
#include "search/index_tasks.h"
#include "search/search_engine.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fsys = std::filesystem;
using olvane::platform::PathMap;
namespace search = olvane::search;

// The generated trees, the updatedb and plocate databases, and the data directory (see main) all
// live under this folder.
const fsys::path kBase = "/tmp/olvane-bench-tree";
// With 5 rounds, `median` picks the third-fastest.
constexpr int kRounds = 5;
constexpr int kQueries = 100;

// Mixes ASCII and accented words. `word()` capitalizes only ASCII lowercase initials, and
// `query_words` keeps only the all-lowercase ASCII ones.
const std::vector<std::string> kWords = {
    "informe", "foto",    "factura",  "notas",  "viaje",  "proyecto", "copia",   "resumen",
    "datos",   "cliente", "backup",   "draft",  "report", "photo",    "invoice", "meeting",
    "budget",  "plan",    "scan",     "video",  "album",  "familia",  "trabajo", "casa",
    "verano",  "escuela", "contrato", "agenda", "mapa",   "receta",   "musica",  "nomina",
    "canción", "Música",  "año",      "Diseño", "Señal",  "été",      "crème",   "Ärger"};
// An empty string means a file with no extension. "tar.gz" gives a double extension, and "JPG"
// tests case.
const std::vector<std::string> kExtensions = {
    "txt",  "jpg", "JPG", "png", "pdf", "docx", "xlsx", "mp3",    "mp4", "cpp",  "h",
    "json", "md",  "zip", "log", "csv", "html", "py",   "tar.gz", "",    "heic", "odt"};
// The empty separator joins words directly, for example "fotoviaje".
const char* const kSeparators[] = {"_", "-", " ", ".", ""};

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Times a tool from start to exit, with a 10-minute limit. A failure or nonzero status is printed
// to stderr, but the elapsed time is still returned and counted.
double run_ms(const std::vector<std::string>& argv) {
  const auto start = Clock::now();
  const auto status = olvane::platform::run_to_end(argv, std::chrono::minutes(10));
  const double ms = ms_since(start);
  if (!status || *status != 0) {
    std::string line;
    for (const std::string& arg : argv) line += arg + " ";
    std::fprintf(stderr, "failed: %s\n", line.c_str());
  }
  return ms;
}

// For an even count this takes the upper middle value; for 5 values it takes the third.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Nearest-rank percentile, rounding p × (n − 1). For 100 values, p = 0.99 gives 98.51, so index
// 98; p = 0.5 gives index 50. For 150 values, p = 0.95 gives 142.05, so index 142. The `min` keeps
// p = 1 in range.
double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

// Resident pages from /proc/self/statm converted to MiB. Integer division truncates, so 1,023 KiB
// reads as 0.
long resident_mb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

// Builds a tree of exactly `files_` files from a fixed seed, so a fresh build for the same count
// draws the same sequence of names.
class TreeMaker {
 public:
  explicit TreeMaker(std::size_t files) : files_(files) {}

  // First creates a fixed top of 10, then 50, then 200 folders (260 below the root), filling each
  // with 20 to 50 files while the budget lasts. It then keeps adding random subfolders beneath
  // depth-3-or-deeper folders, filling each one, until `made_` reaches `files_`.
  void make(const fsys::path& root) {
    struct Folder {
      fsys::path path;
      int depth;
    };
    std::vector<Folder> folders{{root, 0}};
    fsys::create_directories(root);
    const int fan_out[] = {10, 5, 4};
    for (int depth = 1; depth <= 3; ++depth) {
      // The count is taken before this level's pushes, so only folders that already existed are
      // visited. Folders are reached by index because `push_back` may reallocate.
      const std::size_t count = folders.size();
      for (std::size_t i = 0; i < count; ++i) {
        if (folders[i].depth != depth - 1) continue;
        for (int child = 0; child < fan_out[depth - 1]; ++child)
          folders.push_back({make_folder(folders[i].path, child), depth});
      }
    }
    // With a small budget, filling stops early and later folders stay empty.
    for (const Folder& folder : folders)
      if (folder.depth > 0 && made_ < files_) fill(folder.path);
    std::vector<std::size_t> open;  // folders that may get children: depth 3 to 7
    for (std::size_t i = 0; i < folders.size(); ++i)
      if (folders[i].depth == 3) open.push_back(i);
    while (made_ < files_) {
      // Copied rather than referenced, because the `push_back` below may reallocate `folders`.
      const Folder parent = folders[open[pick(open.size())]];
      const fsys::path path = make_folder(parent.path, pick(1000));
      fill(path);
      // `folders.size()` is the index the new folder receives on the next line, so this must come
      // before the push. Only folders up to depth 7 can get children, which caps the tree at depth
      // 8.
      if (parent.depth + 1 <= 7) open.push_back(folders.size());
      folders.push_back({path, parent.depth + 1});
    }
  }

 private:
  // Uniform in [0, n − 1]. `n` must be at least 1.
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

  // One word in five gets an ASCII capital; words whose first byte is not a to z are left as they
  // are.
  std::string word() {
    std::string w = kWords[pick(kWords.size())];
    if (pick(5) == 0 && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w;
  }

  // One separator is chosen per name. One name in three gets a year from 2010 to 2024, and one in
  // four gets " (k)" with k from 0 to 19. Example: "foto_viaje_2015 (3)".
  std::string stem(std::size_t words) {
    std::string name = word();
    const char* separator = kSeparators[pick(5)];
    for (std::size_t i = 1; i < words; ++i) name += separator + word();
    if (pick(3) == 0) name += separator + std::to_string(2010 + pick(15));
    if (pick(4) == 0) name += " (" + std::to_string(pick(20)) + ")";
    return name;
  }

  // Appends " salt" unless salt is a multiple of 3. When `create_directory` fails, for instance
  // because the name already exists, it retries with salt + 1 and a freshly drawn stem.
  fsys::path make_folder(const fsys::path& parent, std::size_t salt) {
    for (;;) {
      const fsys::path path =
          parent / (stem(1 + pick(2)) + (salt % 3 == 0 ? "" : " " + std::to_string(salt)));
      std::error_code error;
      if (fsys::create_directory(path, error)) return path;
      ++salt;
    }
  }

  // Takes the smaller of the files left and 20 to 50, so the last folder gets only the remainder.
  // One name in 50 starts with a dot.
  void fill(const fsys::path& folder) {
    const std::size_t count = std::min(files_ - made_, 20 + pick(31));
    std::unordered_set<std::string> used;
    for (std::size_t i = 0; i < count; ++i) {
      std::string name = (pick(50) == 0 ? "." : "") + stem(1 + pick(3));
      while (!used.insert(name).second) name += "_" + std::to_string(pick(100));
      const std::string& extension = kExtensions[pick(kExtensions.size())];
      const std::string file =
          (folder / (extension.empty() ? name : name + "." + extension)).string();
      // Files are empty, except that one in four holds its own path as content. `made_` counts a
      // file even if `open` failed.
      const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      if (fd >= 0) {
        if (pick(4) == 0) (void)!::write(fd, file.data(), file.size());
        ::close(fd);
      }
      ++made_;
    }
  }

  std::size_t files_;
  std::size_t made_ = 0;
  std::mt19937_64 random_{20240611};
};

// The tree for `files`, generated on first use.
fsys::path bench_tree(std::size_t files) {
  // Generation happens under ".partial" and is renamed only when complete, so an existing root
  // always holds a finished tree. A leftover partial tree from an interrupted run is removed
  // first.
  const fsys::path root = kBase / std::to_string(files);
  if (fsys::exists(root)) return root;
  const fsys::path partial = kBase / (std::to_string(files) + ".partial");
  fsys::remove_all(partial);
  std::printf("generating %zu files under %s\n", files, root.c_str());
  std::fflush(stdout);
  const auto start = Clock::now();
  TreeMaker(files).make(partial);
  fsys::rename(partial, root);
  std::printf("generated in %.1f s\n", ms_since(start) / 1000);
  return root;
}

// A fresh engine with the index of `root` built as start_search_index builds
// it (cache file included); answers the build time.
double build_index(const search::SearchEngine& engine, const PathMap& drives) {
  const search::BuildRequest request{{"D:\\"}, false, false};
  (void)search::accept_index_build(engine, request, {});
  const auto start = Clock::now();
  search::build_search_index(engine, request, {&drives, {}, {}, search::index_cache_path(), {}});
  return ms_since(start);
}

// One fd run and a throwaway build warm the file cache first. Each round then builds a fresh
// engine and times fd and updatedb right after it; the figures are the medians of the rounds.
int index_mode(std::size_t files) {
  const fsys::path root = bench_tree(files);
  const auto drives = PathMap::from_drives_text("D:=" + root.string());
  const std::vector<std::string> fd = {"fdfind", "-uu", "--no-ignore", "-j2", ".", root.string()};
  const std::string db = (kBase / (std::to_string(files) + ".updatedb.db")).string();
  // `-l 0` turns off the visibility checks, and the empty prune lists exclude nothing, so updatedb
  // indexes the whole tree into its own database.
  const std::vector<std::string> updatedb = {
      "updatedb", "-l", "0", "--prunepaths", "", "--prunenames", "", "-U", root.string(), "-o", db};
  std::printf("resident memory before the index: %ld MB\n", resident_mb());
  run_ms(fd);  // warm the cache
  {
    search::SearchEngine warm;
    build_index(warm, drives);
  }
  std::vector<double> ours, theirs, updatedb_ms;
  std::uint64_t entries = 0;
  long loaded_mb = 0;
  for (int round = 0; round < kRounds; ++round) {
    search::SearchEngine engine;
    ours.push_back(build_index(engine, drives));
    entries = engine.current_status().indexed_count;
    // Keeps the highest resident size seen across all rounds.
    loaded_mb = std::max(loaded_mb, resident_mb());
    theirs.push_back(run_ms(fd));
    updatedb_ms.push_back(run_ms(updatedb));
  }
  const double our_ms = median(ours), fd_ms = median(theirs);
  std::printf(
      "index build: %.0f ms for %llu entries (median of %d); fd -j2: %.0f ms; "
      "updatedb: %.0f ms\n",
      our_ms, static_cast<unsigned long long>(entries), kRounds, fd_ms, median(updatedb_ms));
  std::printf(
      "spread: index build best=%.0f ms median=%.0f ms; fd -j2 best=%.0f ms median=%.0f ms\n",
      *std::min_element(ours.begin(), ours.end()), our_ms,
      *std::min_element(theirs.begin(), theirs.end()), fd_ms);

  search::SearchEngine engine;
  build_index(engine, drives);
  const long built_mb = resident_mb();
  // A last use of 1 ms after the epoch makes the index count as idle, so the unload at the current
  // time drops it. The following search then has to reload it from the cache file.
  engine.last_used_ms->store(1);
  (void)search::unload_idle_index(engine, search::unix_now_ms());
  const long unloaded_mb = resident_mb();
  search::SearchQuery query;
  query.query = "foto viaje";
  query.limit = 100;
  const auto reload_start = Clock::now();
  (void)engine.search(query, drives);
  const double reload_ms = ms_since(reload_start);
  const long reloaded_mb = resident_mb();
  std::printf(
      "resident memory with %llu entries loaded: %ld MB after a build (max over "
      "rounds %ld MB), %ld MB after a reload from the cache file (%.0f ms); "
      "%ld MB after unload (goal <= 120 MB loaded)\n",
      static_cast<unsigned long long>(entries), built_mb, loaded_mb, reloaded_mb, reload_ms,
      unloaded_mb);
  std::printf("goal: build / fd <= 1.0\n");
  std::printf("ratio=%.3f\n", our_ms / fd_ms);
  return 0;
}

// Keeps only the all-lowercase ASCII words. Seed 7 yields the same 100 pairs every run. One second
// word in four is a year from 2010 to 2024, matching the years `stem` appends; pairs of equal
// words are skipped.
std::vector<std::pair<std::string, std::string>> query_words() {
  std::vector<std::string> ascii;
  for (const std::string& word : kWords) {
    if (std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
      ascii.push_back(word);
  }
  std::mt19937_64 random(7);
  std::vector<std::pair<std::string, std::string>> pairs;
  while (pairs.size() < kQueries) {
    const std::string first = ascii[random() % ascii.size()];
    const std::string second =
        random() % 4 == 0 ? std::to_string(2010 + random() % 15) : ascii[random() % ascii.size()];
    if (first != second) pairs.emplace_back(first, second);
  }
  return pairs;
}

int query_mode(std::size_t files) {
  const fsys::path root = bench_tree(files);
  const auto drives = PathMap::from_drives_text("D:=" + root.string());
  const std::string db = (kBase / (std::to_string(files) + ".plocate.db")).string();
  // Builds the plocate database of the same tree before any of our queries, and reports how long
  // that took.
  std::printf("plocate database: %.0f ms\n",
              run_ms({"updatedb", "-l", "0", "--prunepaths", "", "--prunenames", "", "-U",
                      root.string(), "-o", db}));
  search::SearchEngine engine;
  std::printf("index build: %.0f ms\n", build_index(engine, drives));

  const auto pairs = query_words();
  search::SearchQuery query;
  query.limit = 100;
  std::vector<double> ours, theirs;
  std::uint64_t matches = 0;
  for (const auto& [first, second] : pairs) {
    query.query = first + " " + second;
    const auto start = Clock::now();
    const auto result = engine.search(query, drives);
    ours.push_back(ms_since(start));
    // Only successful searches add to the match total.
    if (result) matches += result->total_matches;
  }
  // One untimed run to warm plocate and its database. The timed runs that follow each include
  // process start-up.
  run_ms({"plocate", "-i", "-d", db, pairs[0].first, pairs[0].second});  // warm
  for (const auto& [first, second] : pairs)
    theirs.push_back(run_ms({"plocate", "-i", "-d", db, first, second}));
  const double our_p50 = percentile(ours, 0.5), their_p50 = percentile(theirs, 0.5);
  std::printf(
      "%d two-word queries over %llu entries (%llu matches in all): p50 %.2f ms, "
      "p99 %.2f ms; plocate -i: p50 %.2f ms, p99 %.2f ms\n",
      kQueries, static_cast<unsigned long long>(engine.current_status().indexed_count),
      static_cast<unsigned long long>(matches), our_p50, percentile(ours, 0.99), their_p50,
      percentile(theirs, 0.99));
  std::printf("goal: p50 <= 20 ms on 8 cores and <= plocate's p50\n");
  std::printf("ratio=%.3f\n", our_p50 / their_p50);
  return 0;
}

// The tree of bench/ui-search.mjs, named the same way, pushed straight into
// an index: 1,000 files per folder, two words, a number and an extension.
const std::vector<std::string> kPageWords = {"informe", "factura", "proyecto", "año",
                                             "foto",    "canción", "plano",    "contrato",
                                             "nómina",  "viaje"};
// The same ten words as kPageWords, position for position, without accents. `page_queries` draws
// its one-word queries from this list.
const std::vector<std::string> kPageAsciiWords = {"informe", "factura", "proyecto", "ano",
                                                  "foto",    "cancion", "plano",    "contrato",
                                                  "nomina",  "viaje"};

// Folder i/1000 is named from a word and a four-digit number; each file name is two words, a
// seven-digit number and an extension. For i = 12345 this gives folder "T:\proyecto 0012" and name
// "foto-año 0012345.pdf", since 12345 % 7 = 4 and 1763 % 10 = 3. Only the first seven words ever
// come first.
search::SearchIndex page_index(std::size_t files) {
  const char* const extensions[] = {"pdf", "txt", "jpg", "docx", "mp3"};
  const std::size_t n = kPageWords.size();
  search::IndexBuilder builder(files / 1000 + 1);
  char number[32];
  for (std::size_t i = 0; i < files; ++i) {
    std::snprintf(number, sizeof number, "%04zu", i / 1000);
    const std::string folder = "T:\\" + kPageWords[(i / 1000) % n] + " " + number;
    std::snprintf(number, sizeof number, "%07zu", i);
    const std::string name = kPageWords[i % 7 % n] + "-" + kPageWords[(i / 7) % n] + " " +
                             number + "." + extensions[i % 5];
    builder.push_entry(name, folder, false, 0, 0);
  }
  return builder.take();
}

// One query per i, for i = 0 to 49. When i % 5 == 0 it is a word plus the first four of seven
// zero-padded digits of i × 7919; i = 5 gives "canción 0039". When i % 5 == 1 it is one ASCII
// word; otherwise it is two words.
std::vector<std::string> page_queries() {
  std::vector<std::string> list;
  const std::size_t n = kPageWords.size();
  for (std::size_t i = 0; list.size() < 50; ++i) {
    const std::string& a = kPageWords[i % n];
    const std::string& b = kPageWords[(i * 3 + 1) % n];
    if (i % 5 == 0) {
      char digits[32];
      std::snprintf(digits, sizeof digits, "%07zu", i * 7919);
      list.push_back(a + " " + std::string(digits, 4));
    } else if (i % 5 == 1) {
      list.push_back(kPageAsciiWords[i % n]);
    } else {
      list.push_back(a + " " + b);
    }
  }
  return list;
}

// The index is placed straight into the engine with an empty drive map, so no disk or cache file
// is touched. 3 rounds of 50 queries give 150 timings, and matches are counted from the first
// round only.
int page_mode(std::size_t files) {
  search::SearchEngine engine;
  const auto build_start = Clock::now();
  engine.index->value = page_index(files);
  // No build runs here, so the indexed count is set by hand to the number of entries.
  engine.status->value.indexed_count = engine.index->value.entries.size();
  std::printf("index of %zu entries built in memory: %.0f ms\n", files, ms_since(build_start));
  const PathMap drives;
  search::SearchQuery query;
  query.limit = 150;
  std::vector<double> times;
  std::uint64_t matches = 0;
  for (int round = 0; round < 3; ++round) {
    for (const std::string& text : page_queries()) {
      query.query = text;
      const auto start = Clock::now();
      const auto result = engine.search(query, drives);
      times.push_back(ms_since(start));
      if (result && round == 0) matches += result->total_matches;
    }
  }
  const double p95 = percentile(times, 0.95);
  std::printf("50 queries x 3 rounds over %zu entries (%llu matches per round): p50 %.2f ms, "
              "p95 %.2f ms, max %.2f ms\n",
              files, static_cast<unsigned long long>(matches), percentile(times, 0.5), p95,
              *std::max_element(times.begin(), times.end()));
  std::printf("goal: p95 well under 100 ms\n");
  std::printf("ratio=%.3f\n", p95 / 100.0);
  return 0;
}

}  // namespace

// Without arguments the mode is empty and the usage is printed. The file count defaults to
// 1,000,000. The environment is set before any mode runs, so every engine created below sees it.
int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const std::size_t files = argc > 2 ? std::stoul(argv[2]) : 1'000'000;
  // Keep the cache file away from the user's own.
  const std::string data = (kBase / "data").string();
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  if (mode == "index") return index_mode(files);
  if (mode == "query") return query_mode(files);
  if (mode == "page") return page_mode(files);
  std::fprintf(stderr, "usage: olvane_search_bench index|query|page [files]\n");
  return 2;
}

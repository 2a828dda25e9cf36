// Measures the search index against outside tools on the same generated tree
// in the same run:
//   1. building the index of the tree (warm cache) against
//      `find DIR -printf '%p\n' > /dev/null`;
//   2. a two-word query over the built index (p50 and p99 of 100 queries)
//      against `grep -i` of the same two words over the same name list;
//   3. resident memory with the index loaded and after an idle unload.
// Usage: olvane_search_bench [files] (default 1,000,000). Prints the figures
// and, last, `ratio=` (our build time / find's; below 1 means we are faster).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "search/index_build.h"
#include "search/index_tasks.h"
#include "search/search_engine.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fsys = std::filesystem;

const char* kWords[] = {"informe", "foto", "factura", "notas", "viaje", "proyecto", "copia"};

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double run_ms(const std::string& command) {
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
  return ms_since(start);
}

long resident_mb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

// 100 folders of 100 folders, files spread evenly over the 10,000 leaves.
void generate(const fsys::path& root, std::size_t files) {
  std::size_t made = 0;
  for (int top = 0; top < 100; ++top) {
    for (int sub = 0; sub < 100; ++sub) {
      const fsys::path dir = root / ("d" + std::to_string(top)) / ("s" + std::to_string(sub));
      fsys::create_directories(dir);
      const std::size_t leaf = static_cast<std::size_t>(top * 100 + sub);
      const std::size_t here = files / 10'000 + (leaf < files % 10'000 ? 1 : 0);
      for (std::size_t i = 0; i < here; ++i, ++made) {
        const std::string name = std::string(kWords[made % 7]) + "_" + kWords[(made / 7) % 7] +
                                 "_" + std::to_string(made) + ".txt";
        const int fd = ::open((dir / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace olvane;
  const std::size_t files = argc > 1 ? std::stoul(argv[1]) : 1'000'000;
  const fsys::path root = fsys::temp_directory_path() / "olvane-search-bench";
  const fsys::path list = fsys::temp_directory_path() / "olvane-search-bench.txt";
  fsys::remove_all(root);
  std::printf("generating %zu files under %s\n", files, root.c_str());
  generate(root, files);
  const std::string find_command = "find " + root.string() + " -printf '%p\\n' > /dev/null";
  run_ms(find_command);  // warm the cache
  run_ms(find_command);

  const auto drives = platform::PathMap::from_drives_text("D:=" + root.string());
  search::SearchEngine engine;
  const search::BuildRequest request{{"D:\\"}, false, false};
  (void)search::accept_index_build(engine, request, {});
  const auto build_start = Clock::now();
  search::build_search_index(engine, request, {&drives, {}, {}, std::nullopt});
  const double build_ms = ms_since(build_start);
  const double find_ms = run_ms(find_command);
  std::printf("index build: %.0f ms for %llu entries; find: %.0f ms\n", build_ms,
              static_cast<unsigned long long>(engine.current_status().indexed_count), find_ms);

  std::vector<double> query_ms;
  search::SearchQuery query;
  query.query = "FOTO viaje";
  query.limit = 100;
  std::uint64_t matches = 0;
  for (int i = 0; i < 100; ++i) {
    const auto start = Clock::now();
    const auto result = engine.search(query, drives);
    query_ms.push_back(ms_since(start));
    matches = result ? result->total_matches : 0;
  }
  std::sort(query_ms.begin(), query_ms.end());
  run_ms("find " + root.string() + " -printf '%p\\n' > " + list.string());
  run_ms("grep -i foto " + list.string() + " | grep -i -c viaje > /dev/null");
  const double grep_ms =
      run_ms("grep -i foto " + list.string() + " | grep -i -c viaje > /dev/null");
  std::printf("query \"%s\": %llu matches, p50 %.2f ms, p99 %.2f ms; grep -i: %.2f ms\n",
              query.query.c_str(), static_cast<unsigned long long>(matches), query_ms[49],
              query_ms[98], grep_ms);

  const long loaded_mb = resident_mb();
  engine.last_used_ms->store(1);
  (void)search::unload_idle_index(engine, search::unix_now_ms());
  std::printf("resident memory: %ld MB with the index loaded, %ld MB after unload\n", loaded_mb,
              resident_mb());
  std::printf("query ratio (p50 / grep) = %.3f\n", query_ms[49] / grep_ms);

  fsys::remove_all(root);
  fsys::remove(list);
  std::printf("ratio=%.3f\n", build_ms / find_ms);
  return 0;
}

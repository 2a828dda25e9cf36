// Lists a warm 100,000-entry folder with our list_directory (to JSON) against
// `find DIR -maxdepth 1 -printf '%s %T@ %y %p\n'` on the same folder in the
// same run, then counts the items of 500 folders with count_folder_items.
// Prints the figures and, last, `ratio=` (our listing time / find's time;
// below 1 means we are faster). Best of several runs for each side.
//
// Usage: olvane_listing_bench [work-folder]   (default: a new folder in /tmp)
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fs/dir_listing.h"
#include "fs/entry_lookup.h"

// Passed to posix_spawnp, so find runs with this process's environment, including its PATH.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEntries = 100000;
constexpr int kFolders = 500;
// Each side runs once as a warm-up and is then timed this many times, keeping the best.
constexpr int kRuns = 7;

// Creates an empty file, or leaves an existing one as it is; a failed open is ignored.
void touch(const std::string& path) {
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}

// The untimed first call warms the folder's metadata and the code paths, so the minimum reflects a
// warm folder for both sides.
double best_ms(const std::function<void()>& work) {
  work();  // warm-up
  double best = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

void run_find(const std::string& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // find's output goes to /dev/null, so the timing covers the listing and the process start but
  // not any terminal or pipe.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // The arguments are held as strings so that argv can point at their writable data.
  std::vector<std::string> args = {"find", folder, "-maxdepth", "1", "-printf", "%s %T@ %y %p\n"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

int main(int argc, char** argv) {
  namespace stdfs = std::filesystem;
  std::string work;
  if (argc > 1) {
    work = argv[1];
    stdfs::create_directories(work);
  } else {
    std::string pattern = (stdfs::temp_directory_path() / "olvane-listing-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    work = pattern;
  }
  const std::string big = work + "/big";
  stdfs::create_directories(big);
  // Every twentieth index becomes a folder and the rest empty files, with seven suffixes including
  // upper-case ".JPG" and none. For example, i = 40 gives the folder "archivo_40.JPG" (40 % 7 =
  // 5).
  const char* extensions[] = {".txt", ".jpg", ".cpp", ".pdf", ".zip", ".JPG", ""};
  for (int i = 0; i < kEntries; ++i) {
    const std::string name = big + "/archivo_" + std::to_string(i) + extensions[i % 7];
    if (i % 20 == 0) {
      ::mkdir(name.c_str(), 0755);
    } else {
      touch(name);
    }
  }
  std::vector<std::string> folders;
  for (int i = 0; i < kFolders; ++i) {
    const std::string folder = work + "/folders/f" + std::to_string(i);
    stdfs::create_directories(folder + "/sub");
    // Each of the 500 folders gets twenty files plus the subfolder "sub"; they are addressed as B:
    // paths through the drive map.
    for (int j = 0; j < 20; ++j) touch(folder + "/item" + std::to_string(j));
    folders.push_back("B:\\folders\\f" + std::to_string(i));
  }
  const auto drives = olvane::platform::PathMap::from_drives_text("B:=" + work);

  std::size_t json_bytes = 0;
  std::size_t listed = 0;
  const double ours = best_ms([&] {
    // Both the listing and its JSON writing fall inside the timed work.
    const auto listing = olvane::fs::list_directory(drives, "B:\\big", true, "name", "asc");
    olvane::json::Writer writer;
    olvane::fs::write_dir_listing(writer, *listing);
    json_bytes = writer.view().size();
    listed = listing->entries.size();
  });
  const double theirs = best_ms([&] { run_find(big); });
  std::size_t counted = 0;
  const double counts = best_ms([&] {
    const auto result = olvane::fs::count_folder_items(drives, folders, false);
    // Counts only folders whose result is present and reports exactly twenty files.
    counted = std::count_if(result.begin(), result.end(),
                            [](const auto& c) { return c && c->files == 20; });
  });

  std::printf("entries=%zu json_bytes=%zu\n", listed, json_bytes);
  std::printf("list_directory_ms=%.2f\n", ours);
  std::printf("find_ms=%.2f\n", theirs);
  std::printf("count_folder_items_500_ms=%.2f (folders counted: %zu)\n", counts, counted);
  // Only a folder this run created itself is deleted; a work folder given on the command line is
  // kept.
  if (argc <= 1) stdfs::remove_all(work);
  std::printf("ratio=%.3f\n", ours / theirs);
  // Exits 1 unless all 100,000 entries were listed and all 500 folders counted as expected.
  return listed == static_cast<std::size_t>(kEntries) && counted == kFolders ? 0 : 1;
}

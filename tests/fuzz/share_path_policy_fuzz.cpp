// The PC share's path policy on arbitrary path texts over a fixed tree with
// links that lead out of the allowed folder, into the data folders and into
// the system's. Whatever it accepts must really lie in scope and off the
// deny-list, once every link is resolved; so must whatever open_allowed opens.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "pc_share/path_policy.h"
#include "platform/checked_open.h"

using namespace olvane;
namespace stdfs = std::filesystem;

namespace {

stdfs::path g_root;
platform::PathMap g_drives;

void build_tree() {
  char pattern[] = "/tmp/olvane-policy-fuzz-XXXXXX";
  g_root = mkdtemp(pattern);
  stdfs::create_directories(g_root / "home/share/Fotos/2024");
  stdfs::create_directories(g_root / "home/.local/share/Olvane");
  stdfs::create_directories(g_root / "home/.config/autostart");
  stdfs::create_directories(g_root / "home/.ssh");
  stdfs::create_directories(g_root / "outside");
  std::ofstream(g_root / "home/share/a.txt") << "a";
  std::ofstream(g_root / "home/.ssh/id") << "secret";
  std::ofstream(g_root / "outside/b.txt") << "b";
  stdfs::create_symlink(g_root / "outside", g_root / "home/share/out");
  stdfs::create_symlink(g_root / "home/.ssh", g_root / "home/share/keys");
  stdfs::create_symlink("/proc/self", g_root / "home/share/proc");
  stdfs::create_symlink("/etc", g_root / "home/share/etc");
  stdfs::create_symlink("../..", g_root / "home/share/Fotos/up");
  setenv("HOME", (g_root / "home").c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_CACHE_HOME");
  g_drives = platform::PathMap::from_drives_text("T:=" + g_root.string());
  std::atexit([] {
    std::error_code ignored;
    stdfs::remove_all(g_root, ignored);
  });
}

// The real POSIX path of an accepted Windows path, every link resolved.
std::string real_posix(const std::string& windows) {
  const auto posix = g_drives.to_posix(windows);
  if (!posix) __builtin_trap();
  char resolved[PATH_MAX];
  if (!realpath(posix->c_str(), resolved)) return {};  // gone meanwhile: nothing to judge
  return resolved;
}

void judge(const std::string& accepted, const pc_share::PcShareConfig& config) {
  const std::string real = real_posix(accepted);
  if (real.empty()) return;
  const auto windows = g_drives.to_windows(real);
  if (!windows || pc_share::is_protected(g_drives, *windows)) __builtin_trap();
  if (config.scope_mode == "custom_folders") {
    const std::string folder = (g_root / "home/share").string();
    if (real != folder && real.rfind(folder + "/", 0) != 0) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  build_tree();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  pc_share::PcShareConfig config;
  if (data[0] & 1) {
    config.scope_mode = "custom_folders";
    config.allowed_folders = {"T:\\home\\share\\"};
  }
  const std::string path(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (const auto accepted = pc_share::resolve_allowed_path(g_drives, path, config))
    judge(*accepted, config);
  const auto kind = (data[0] & 2) ? platform::OpenKind::kFolder : platform::OpenKind::kAny;
  if (const auto opened = pc_share::open_allowed(g_drives, path, config, kind))
    judge(opened->path, config);
  return 0;
}

// A compression killed part-way (SIGKILL, as a crash or a kill -9 ends it)
// leaves nothing a user sees, and the next compression into the folder gets
// the plain name. The compression runs in a child program, killed once its
// archive file has grown past a threshold.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <set>
#include <thread>

#include "operations_fixture.h"

extern char** environ;

namespace olvane::operations {
namespace {

using olvane::testing::OperationsTest;
using olvane::testing::run_quietly;
namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

class ZipKill : public OperationsTest {
 protected:
  // Starts the child compressing D:\data into D:\out\lote.zip.
  pid_t start_child(const std::string& kind) {
    const std::string drives = "OLVANE_DRIVES=D:=" + root_.path().string();
    std::vector<std::string> environment{drives};
    for (char** variable = environ; *variable != nullptr; ++variable)
      if (!std::string_view(*variable).starts_with("OLVANE_DRIVES="))
        environment.emplace_back(*variable);
    std::vector<char*> env_pointers;
    for (auto& variable : environment) env_pointers.push_back(variable.data());
    env_pointers.push_back(nullptr);
    std::string program = OLVANE_COMPRESS_CHILD;
    std::string source = d("data");
    std::string archive = d("out/lote.zip");
    char* argv[] = {program.data(), const_cast<char*>(kind.c_str()), source.data(), archive.data(),
                    nullptr};
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, env_pointers.data()), 0);
    return pid;
  }

  // The largest file the child holds open in D:\out, named or not.
  std::uint64_t largest_open_output(pid_t pid) const {
    const std::string out = on_disk("out").string() + "/";
    std::uint64_t largest = 0;
    std::error_code ignored;
    const stdfs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : stdfs::directory_iterator(fds, ignored)) {
      const auto target = stdfs::read_symlink(entry.path(), ignored);
      if (!target.string().starts_with(out)) continue;
      struct stat info {};
      if (::stat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode))
        largest = std::max<std::uint64_t>(largest, static_cast<std::uint64_t>(info.st_size));
    }
    return largest;
  }

  // Kills the child with SIGKILL once its archive passes `threshold` bytes;
  // false when it ended first.
  bool kill_past(pid_t pid, std::uint64_t threshold) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) return false;
      if (largest_open_output(pid) >= threshold) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      }
      std::this_thread::sleep_for(1ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return false;
  }

  std::set<std::string> visible_in_out() const {
    std::set<std::string> visible;
    for (const auto& name : names_in("out"))
      if (!name.starts_with(".")) visible.insert(name);
    return visible;
  }
};

TEST_F(ZipKill, AKilledCompressionLeavesNothingVisible) {
  // Incompressible, so the archive grows as fast as it is read.
  std::string noise(16 * 1024 * 1024, '\0');
  std::mt19937_64 random(40);
  for (std::size_t at = 0; at + 8 <= noise.size(); at += 8) {
    const std::uint64_t value = random();
    std::memcpy(noise.data() + at, &value, 8);
  }
  put("data/noise.bin", noise);
  put("data/small.txt", "small");
  for (const std::string kind : {"best", "hidden"}) {
    SCOPED_TRACE(kind);
    stdfs::create_directories(on_disk("out"));
    ASSERT_TRUE(kill_past(start_child(kind), 1024 * 1024));
    EXPECT_EQ(visible_in_out(), std::set<std::string>{});

    // The next compression into the folder, of the same kind, clears what
    // the killed one left and takes the plain name.
    const pid_t next = start_child(kind);
    int status = 0;
    ASSERT_EQ(::waitpid(next, &status, 0), next);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(names_in("out"), std::set<std::string>{"lote.zip"});
    EXPECT_EQ(run_quietly("python3 -m zipfile -t '" + on_disk("out/lote.zip").string() + "'"), 0);
    stdfs::remove_all(on_disk("out"));
  }
}

}  // namespace
}  // namespace olvane::operations

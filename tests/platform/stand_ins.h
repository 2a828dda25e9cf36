// Stand-in programs for the launcher tests: small shell scripts in a fresh
// folder that record how they were started, and environment overrides that
// put such a folder on PATH for one test.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/scoped_env.h"
#include "platform/temp_dir.h"

namespace olvane::testing {

// What a stand-in program saw: its working folder, where its stdin and
// stdout led, and its arguments after argv[0].
struct Record {
  std::string working_folder;
  std::string stdin_target;
  std::string stdout_target;
  std::vector<std::string> args;
};

// A folder of stand-in programs that record how they were started, each into
// <folder>/<program>.record (written whole, then renamed into place).
class StandIns {
 public:
  void add(const std::string& program) {
    const std::string record = bin_ / (program + ".record");
    write_file(bin_ / program,
               "#!/bin/sh\nin=$(readlink /proc/$$/fd/0); out=$(readlink /proc/$$/fd/1)\n"
               "{ pwd; echo \"$in\"; echo \"$out\";\n"
               "  for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                   record + ".tmp'\nmv '" + record + ".tmp' '" + record + "'\n");
    std::filesystem::permissions(bin_ / program, std::filesystem::perms::owner_all);
  }

  std::string folder() const { return bin_.path().string(); }

  // Waits up to 10 s for the program's record.
  std::optional<Record> wait_for(const std::string& program) const {
    const auto path = bin_ / (program + ".record");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(path)) {
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::istringstream lines(read_file(path));
    Record record;
    std::getline(lines, record.working_folder);
    std::getline(lines, record.stdin_target);
    std::getline(lines, record.stdout_target);
    for (std::string arg; std::getline(lines, arg);) record.args.push_back(arg);
    return record;
  }

  bool ran(const std::string& program) const {
    return std::filesystem::exists(bin_ / (program + ".record"));
  }

 private:
  TempDir bin_;
};

}  // namespace olvane::testing

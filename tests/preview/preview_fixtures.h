// Fixtures of the preview tests: a temporary folder mapped to drive D:, and
// outside tools (ImageMagick, exiftool, b3sum, sha256sum, python3) that make
// files and judge results.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "fs/temp_tree.h"
#include "platform/path_map.h"

namespace olvane::testing {

// The standard output of a shell command line; throws when it fails.
inline std::string run_tool(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run: " + command);
  std::array<char, 4096> chunk{};
  while (const std::size_t got = fread(chunk.data(), 1, chunk.size(), pipe))
    out.append(chunk.data(), got);
  const int status = pclose(pipe);
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("failed: " + command);
  return out;
}

inline std::string shell_quoted(const std::string& text) { return "'" + text + "'"; }

// ImageMagick's own convert (a stand-in may shadow it on PATH).
inline std::string convert_tool() {
  return std::filesystem::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert";
}

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// "FORMAT WIDTH HEIGHT" of an encoded image, as ImageMagick reads it.
inline std::string identify_bytes(const TempTree& tree, const std::string& bytes) {
  const auto path = tree.file("identify.bin", bytes);
  return run_tool("/usr/bin/identify -format '%m %w %h' " + shell_quoted(path) + "[0]");
}

// A temporary folder reached as drive D:.
class PreviewTree : public TempTree {
 public:
  PreviewTree() : drives_(platform::PathMap::from_drives_text("D:=" + root().string())) {}
  const platform::PathMap& drives() const { return drives_; }
  // "D:\" + relative with backslashes.
  static std::string win(const std::string& relative) {
    std::string path = "D:\\" + relative;
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }

 private:
  platform::PathMap drives_;
};

}  // namespace olvane::testing

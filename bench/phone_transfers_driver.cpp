// Driver of bench/phone_transfers.sh: pairs an Application with the fake
// phone at BASE (PIN 1234) the way the page does, runs one transfer command
// and prints seconds=, the reply and rss_growth_kib= (the peak resident size
// during the call over the size before it). The drive B: is mapped to FOLDER.
//   phone_transfers_driver BASE FOLDER upload FILE    mirtal_upload_to_phone of B:\FILE
//   phone_transfers_driver BASE FOLDER store ID       mirtal_download_to_local into B:\in
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/test_app.h"

namespace {

using nlohmann::json;

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM").
long status_kib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  return 0;
}

// Resets the peak resident size to the current one.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: phone_transfers_driver BASE FOLDER upload FILE|store ID\n");
    return 2;
  }
  const std::string base = argv[1];
  const std::string mode = argv[3];
  const std::string host = base.substr(7, base.rfind(':') - 7);
  const int port = std::stoi(base.substr(base.rfind(':') + 1));
  olvane::testing::TestApp app(std::nullopt, olvane::platform::PathMap::from_drives_text(
                                                 std::string("B:=") + argv[2]));
  const json request = {{"mode", "wireless"}, {"host", host}, {"port", port}, {"pin", "1234"}};
  const auto connected = app.call("mirtal_connect", json{{"request", request}}.dump());
  if (!connected || !connected->ok) {
    std::fprintf(stderr, "connect failed: %s\n", connected ? connected->body.c_str() : "");
    return 1;
  }
  const auto [command, args] =
      mode == "upload"
          ? std::pair{"mirtal_upload_to_phone",
                      json{{"localPaths", {std::string("B:\\") + argv[4]}}}}
          : std::pair{"mirtal_download_to_local",
                      json{{"paths", {std::string("mirtal://file/") + argv[4]}},
                           {"destDir", "B:\\in"},
                           {"freeFromPhone", false}}};
  reset_peak();
  const long before = status_kib("VmRSS");
  const auto start = std::chrono::steady_clock::now();
  const auto reply = app.start(command, args.dump()).get();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("seconds=%.3f\nreply=%s\nrss_growth_kib=%ld\n", seconds, reply.body.c_str(),
              status_kib("VmHWM") - before);
  return reply.ok ? 0 : 1;
}

// One upload through cloud_upload_files, for cloud_upload.sh: the cloud
// drives point at the loopback fake's BASE, both providers are signed in with
// a planted token, and FILE (a local POSIX path) goes to DEST
// ("onedrive://root" or "gdrive://root").
//
//   olvane_cloud_upload_driver BASE DEST FILE
//
// Prints seconds= (the command alone, from the call to its reply) and
// rss_growth_mib= (the largest resident set seen during the upload, sampled
// every 2 ms, less the one before it).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <shared_mutex>
#include <string>
#include <thread>

#include "app/test_app.h"
#include "cloud/cloud_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

void plant(olvane::cloud::CloudManager& manager, olvane::cloud::CloudProvider provider) {
  olvane::cloud::CloudSession session;
  session.provider = provider;
  session.access_token = "bench-token";
  session.expires_at_secs = olvane::cloud::now_unix_secs() + 3600;
  session.zero_trace = true;
  std::unique_lock lock(manager.sessions->mutex);
  manager.sessions->value.insert_or_assign(provider, std::move(session));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: olvane_cloud_upload_driver BASE DEST FILE\n");
    return 2;
  }
  olvane::testing::TestApp app(std::nullopt, std::nullopt,
                               olvane::cloud::CloudEndpoints::at_test_base(argv[1]));
  auto& manager = *app.app().states().find<olvane::cloud::CloudManager>();
  plant(manager, olvane::cloud::CloudProvider::kGdrive);
  plant(manager, olvane::cloud::CloudProvider::kOnedrive);
  std::string local = std::string("C:") + argv[3];
  std::replace(local.begin(), local.end(), '/', '\\');
  const nlohmann::json args = {{"localPaths", {local}}, {"destCloudPath", argv[2]}};

  const long before = resident_kib();
  std::atomic<long> peak = before;
  std::atomic<bool> done = false;
  std::thread sampler([&] {
    while (!done) {
      peak = std::max(peak.load(), resident_kib());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const auto start = Clock::now();
  auto pending = app.start("cloud_upload_files", args.dump());
  const olvane::bridge::Reply reply = pending.get();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  done = true;
  sampler.join();
  if (!reply.ok || reply.body != "1") {
    std::fprintf(stderr, "cloud_upload_files: %s\n", reply.body.c_str());
    return 1;
  }
  std::printf("seconds=%.3f rss_growth_mib=%.1f\n", seconds,
              static_cast<double>(peak - before) / 1024.0);
  return 0;
}

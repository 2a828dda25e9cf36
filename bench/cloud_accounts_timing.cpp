// cloud_get_accounts while the cloud drives are busy: with the fake holding a
// Drive listing and a OneDrive token renewal (bench/cloud_accounts.sh scripts
// the delays), calls the command through the bridge as the page does and
// prints its p50, p99 and maximum in milliseconds, and whether both requests
// were still in flight when the calls ended.
//   olvane_cloud_accounts_timing BASE_URL SECONDS
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/test_app.h"
#include "cloud/cloud_manager.h"

namespace {

using namespace olvane;
using Clock = std::chrono::steady_clock;

void sign_in(const cloud::CloudManager& cloud) {
  const std::uint64_t now = cloud::now_unix_secs();
  cloud::CloudSession drive;
  drive.provider = cloud::CloudProvider::kGdrive;
  drive.access_token = "drive-token";
  drive.expires_at_secs = now + 3600;
  cloud::CloudSession onedrive;
  onedrive.provider = cloud::CloudProvider::kOnedrive;
  onedrive.access_token = "stale-token";
  onedrive.refresh_token = "refresh-token";
  onedrive.client_id = "client";
  onedrive.expires_at_secs = now - 10;
  std::unique_lock lock(cloud.sessions->mutex);
  cloud.sessions->value[drive.provider] = drive;
  cloud.sessions->value[onedrive.provider] = onedrive;
}

bool still_running(std::future<bridge::Reply>& reply) {
  return reply.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: olvane_cloud_accounts_timing BASE_URL SECONDS\n");
    return 2;
  }
  testing::TestApp test(std::nullopt, std::nullopt, cloud::CloudEndpoints::at_test_base(argv[1]));
  sign_in(*test.app().states().find<cloud::CloudManager>());
  auto listing = test.start("cloud_list_directory",
                            R"({"path":"gdrive://root","sortBy":"name","sortDir":"asc"})");
  auto renewal = test.start("cloud_list_directory",
                            R"({"path":"onedrive://root","sortBy":"name","sortDir":"asc"})");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // both requests under way
  std::vector<double> times;
  const auto until = Clock::now() + std::chrono::duration<double>(std::stod(argv[2]));
  while (Clock::now() < until) {
    const auto start = Clock::now();
    const auto reply = test.call("cloud_get_accounts", "{}");
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!reply || !reply->ok) return 1;
  }
  const bool held = still_running(listing) && still_running(renewal);
  std::sort(times.begin(), times.end());
  std::printf("calls=%zu p50_ms=%.3f p99_ms=%.3f max_ms=%.3f held=%s\n", times.size(),
              times[times.size() / 2], times[times.size() * 99 / 100], times.back(),
              held ? "yes" : "no");
  return 0;
}

// A cloud thumbnail served from the cache: the olvane-cloud scheme's whole
// answer to "/thumb?path=..." for a path already fetched (decoding the
// address, the lower-cased key, the cache look-up and the answer with a copy
// of a 24 KiB thumbnail), with all 320 places of the cache taken. No outside
// tool does this work, so the figure is absolute, against the goal of 50 µs.
#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "cloud/cloud_scheme.h"

namespace {

using olvane::cloud::CloudManager;

constexpr double kGoalUs = 50.0;
constexpr int kRuns = 20'000;

olvane::runtime::Task<std::vector<double>> time_hits(CloudManager manager) {
  std::vector<double> micros;
  micros.reserve(kRuns);
  for (int i = 0; i < kRuns; ++i) {
    const std::string target =
        "/thumb?path=gdrive%3A%2F%2F1AbCdEfGhIjKlMnOpQrStUvWxYz_" + std::to_string(i % 320);
    const auto start = std::chrono::steady_clock::now();
    const auto answer = co_await olvane::cloud::serve_cloud_scheme(manager, target);
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
    if (answer.status != 200) co_return std::vector<double>{};
  }
  co_return micros;
}

}  // namespace

int main() {
  olvane::runtime::Runtime runtime(1, 1);
  CloudManager manager(runtime.executor(), {}, std::nullopt);
  const auto thumbnail = std::make_shared<const std::string>(24 * 1024, 'j');
  {
    std::lock_guard lock(manager.thumb_cache->mutex);
    for (int i = 0; i < 320; ++i)
      manager.thumb_cache->value.put("gdrive://1abcdefghijklmnopqrstuvwxyz_" + std::to_string(i),
                                     {"image/jpeg", thumbnail});
  }
  auto timed =
      boost::asio::co_spawn(runtime.executor(), time_hits(manager), boost::asio::use_future);
  std::vector<double> micros = timed.get();
  if (micros.empty()) {
    std::fprintf(stderr, "a cached thumbnail was not served\n");
    return 1;
  }
  std::sort(micros.begin(), micros.end());
  const double median = micros[micros.size() / 2];
  const double p99 = micros[micros.size() * 99 / 100];
  std::printf("cached thumbnail answers=%zu median_us=%.2f p99_us=%.2f goal_us=%.0f\n",
              micros.size(), median, p99, kGoalUs);
  // Against the goal: no outside tool answers a cloud thumbnail from memory.
  std::printf("ratio=%.3f\n", median / kGoalUs);
  return 0;
}

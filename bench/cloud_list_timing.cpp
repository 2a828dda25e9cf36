// Parse + nodes + sort of one Drive listing answer, as the cloud listing does
// it after the body has arrived. Reads the body from the file named first and
// prints the median milliseconds over the runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cloud/cloud_item_fields.h"
#include "cloud/cloud_listing_items.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: olvane_cloud_list_timing BODY.json [RUNS]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string body{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const int runs = argc > 2 ? std::stoi(argv[2]) : 200;
  std::vector<double> times;
  std::size_t entries = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    auto listed =
        olvane::cloud::parse_listed_items(olvane::cloud::CloudProvider::kGdrive, "root", body);
    if (!listed) return 1;
    olvane::cloud::sort_remote_entries(listed->entries, "name", false);
    entries = listed->entries.size();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  std::printf("entries=%zu bytes=%zu median_ms=%.3f\n", entries, body.size(),
              times[times.size() / 2]);
  return 0;
}

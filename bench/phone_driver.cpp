// Driver of bench/phone_link.sh: runs the phone client against the fake
// phone and prints its figures as "name=value" lines.
//   phone_driver download <base_url> <size> <out> 1 file of <size> bytes streamed to disk
//   phone_driver manifest <base_url>              fetch, search p50, root listing
//   phone_driver announcements                    1,000 announcements from 40
//                                                 addresses through the discovery loop
//   phone_driver thumb <base_url> <size> <runs>   "/thumb" of the phone file
//       "photo" (of <size> bytes), a cache miss each run; the best run
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <cstdio>
#include <future>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/test_app.h"
#include "mirtal/discovery.h"
#include "mirtal/mirtal_manager.h"
#include "mirtal/mirtal_scheme.h"
#include "mirtal/phone_api.h"
#include "mirtal/phone_folders.h"

namespace {

using namespace olvane;
using Clock = std::chrono::steady_clock;

// Spawns the coroutine on `io` and then runs `io` on this thread until it has no work left, so the
// call blocks until the task ends. `done.get()` then answers the task's value or rethrows what it
// threw. `restart()` is needed because `run()` leaves the context stopped, and `manifest` calls
// `run` twice on one context; without it the second call would return at once.
template <class T>
T run(boost::asio::io_context& io, runtime::Task<T> task) {
  auto done = boost::asio::co_spawn(io, std::move(task), boost::asio::use_future);
  io.restart();
  io.run();
  return done.get();
}

// Elapsed steady-clock time as fractional seconds. For example, 1.5 ms reads as 0.0015.
double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The second field of /proc/self/statm is the resident size in pages, scaled here to KiB. With
// 4096-byte pages, 1,000 pages give 1000 × 4 = 4,000 KiB. If the file cannot be read or parsed,
// the answer is 0.
long rss_kib() {
  FILE* status = std::fopen("/proc/self/statm", "r");
  long pages = 0, resident = 0;
  if (status && std::fscanf(status, "%ld %ld", &pages, &resident) != 2) resident = 0;
  if (status) std::fclose(status);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Writes the session straight into the manager's shared session state. Every later call on this
// manager then targets `base_url` with PIN 1234 and device name "Bench".
void connect(mirtal::MirtalManager& manager, const std::string& base_url) {
  mirtal::MirtalSession session;
  session.base_url = base_url;
  session.pin = "1234";
  session.device = "Bench";
  manager.session->value = session;
}

// Puts a one-file manifest in place, so that `download_phone_file` can look up the id "big"
// without fetching a manifest. rss_growth_kib is the resident size after the download minus the
// size before it.
int download(const std::string& base_url, std::uint64_t size, const std::string& out) {
  boost::asio::io_context io;
  mirtal::MirtalManager manager(io.get_executor());
  connect(manager, base_url);
  mirtal::ManifestFile big;
  big.id = "big";
  big.name = "big.bin";
  big.size_bytes = size;
  manager.manifest->value = mirtal::make_manifest({big});
  const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const long rss_before = rss_kib();
  const auto start = Clock::now();
  // The sink appends each chunk to `out`. A short or failed write answers an error text instead of
  // nullopt.
  mirtal::DownloadSink sink = [fd](std::string_view chunk) -> std::optional<std::string> {
    if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size()))
      return std::string("write failed");
    return std::nullopt;
  };
  const auto got = run(io, mirtal::download_phone_file(manager, "big", std::move(sink)));
  ::close(fd);
  // `got` holds either the result or an error. On error, its text goes to stderr and the exit
  // status is 1.
  if (!got) {
    std::fprintf(stderr, "%s\n", got.error().text.c_str());
    return 1;
  }
  std::printf("seconds=%.3f\nsha256=%s\nrss_growth_kib=%ld\n", seconds_since(start),
              got->sha256.c_str(), rss_kib() - rss_before);
  return 0;
}

// The manifest fetch, 200 searches and the root listing all run against one manager, so the
// searches and the listing use the manifest fetched here.
int manifest(const std::string& base_url) {
  boost::asio::io_context io;
  mirtal::MirtalManager manager(io.get_executor());
  connect(manager, base_url);
  auto start = Clock::now();
  const auto fetched = run(io, mirtal::fetch_manifest(manager));
  if (!fetched) {
    std::fprintf(stderr, "%s\n", fetched.error().text.c_str());
    return 1;
  }
  std::printf("fetch_seconds=%.3f\nfiles=%zu\n", seconds_since(start),
              mirtal::manifest_snapshot(manager)->files.size());
  std::vector<double> times;
  const char* queries[] = {"foto", "img 12", "cancion", "zz", "mp4", "2023", "vid 9", "x"};
  // Cycles through the 8 queries, 25 times each, timing every search in milliseconds.
  for (int i = 0; i < 200; ++i) {
    start = Clock::now();
    (void)mirtal::search_phone_manifest(manager, queries[i % 8]);
    times.push_back(seconds_since(start) * 1000);
  }
  std::sort(times.begin(), times.end());
  // With 200 sorted times, index 100 is the upper of the two middle values.
  std::printf("search_p50_ms=%.3f\n", times[times.size() / 2]);
  start = Clock::now();
  const auto root =
      run(io, mirtal::list_phone_folder(manager, "mirtal://root", "name", "asc", false));
  std::printf("root_listing_ms=%.3f\n", seconds_since(start) * 1000);
  // The exit status reflects only whether the root listing succeeded.
  return root ? 0 : 1;
}

// The discovery loop on a real socket: 1,000 datagrams from 127.0.0.2-41, the
// last one from the first address under a new device name, so that name in
// the devices part means every datagram before it was handled. Prints the
// time from the first send to then (sends paced at 0.1 ms), and the status
// events sent meanwhile.
int announcements() {
  constexpr int kTotal = 1000;
  constexpr int kAddresses = 40;
  testing::TestApp test;
  std::atomic<int> events{0};
  // Counts only status-change events. The counter is atomic because the sink may run on the app's
  // runtime thread while this thread reads it.
  test.app().events().add_sink([&](const bridge::Event& event) {
    if (event.name == "mirtal-status-changed") ++events;
  });
  mirtal::MirtalManager& manager = *test.app().states().find<mirtal::MirtalManager>();
  // The loop is started on port 0 and reports the port it bound through this promise. The `get()`
  // below blocks until then, so no datagram is sent before the socket exists.
  std::promise<std::uint16_t> bound;
  runtime::spawn_detached(
      test.app().handle().runtime().executor(),
      mirtal::mirtal_discovery_loop(test.app().handle(), manager, 0,
                                    [&](std::uint16_t port) { bound.set_value(port); }));
  namespace ip = boost::asio::ip;
  const ip::udp::endpoint loop(ip::make_address("127.0.0.1"), bound.get_future().get());
  boost::asio::io_context io;
  std::vector<ip::udp::socket> senders;
  std::vector<std::string> datagrams;
  for (int i = 0; i < kAddresses; ++i) {
    const std::string address = "127.0.0." + std::to_string(i + 2);
    senders.emplace_back(io, ip::udp::endpoint(ip::make_address(address), 0));
    datagrams.push_back(R"({"app":"Mirtal","port":8787,"device":"Teléfono )" + address +
                        R"(","usbIp":"192.168.42.129"})");
  }
  // Carries a new device name and no usbIp.
  const std::string last = R"({"app":"Mirtal","port":8787,"device":"Último"})";
  // Reads the devices map under a shared lock, because the discovery loop writes it from another
  // thread. The map is keyed by the sender address.
  const auto handled_last = [&] {
    std::shared_lock lock(manager.devices->mutex);
    const auto found = manager.devices->value.find("127.0.0.2");
    return found != manager.devices->value.end() && found->second.device == "Último";
  };
  const auto start = Clock::now();
  // A tenth of a millisecond between datagrams: a burst of 1,000 at once
  // overflows the socket's receive queue and the kernel drops them.
  for (int i = 0; i < kTotal - 1; ++i) {
    // 999 sends, one per address in turn: addresses 0 to 38 send 25 each and address 39 sends 24.
    senders[i % kAddresses].send_to(boost::asio::buffer(datagrams[i % kAddresses]), loop);
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  senders[0].send_to(boost::asio::buffer(last), loop);
  // Polls every 0.2 ms, giving up 10 s after the first send.
  while (!handled_last() && seconds_since(start) < 10)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  // Checked again because the wait may have ended on the timeout.
  const bool done = handled_last();
  std::printf("announcements_ms=%.3f\nstatus_events=%d\nall_handled=%s\n",
              seconds_since(start) * 1000, events.load(), done ? "yes" : "no");
  return done ? 0 : 1;
}

int thumb(const std::string& base_url, std::uint64_t size, int runs) {
  double best = 0;
  std::size_t bytes = 0;
  for (int run_index = 0; run_index < runs; ++run_index) {
    boost::asio::io_context io;
    mirtal::MirtalManager manager(io.get_executor());
    connect(manager, base_url);
    mirtal::ManifestFile photo;
    photo.id = "photo";
    photo.name = "photo.jpg";
    photo.size_bytes = size;
    manager.manifest->value = mirtal::make_manifest({photo});
    const auto start = Clock::now();
    const auto answer =
        run(io, mirtal::serve_mirtal_scheme(manager, "/thumb?path=mirtal%3A%2F%2Ffile%2Fphoto"));
    const double took = seconds_since(start);
    // Any answer other than 200 ends the whole benchmark with status 1.
    if (answer.status != 200) {
      std::fprintf(stderr, "thumbnail answered %d\n", answer.status);
      return 1;
    }
    bytes = answer.body.size();
    // The first run sets `best`, and later runs keep the smaller time. If `runs` is 0, both
    // figures print as 0.
    if (run_index == 0 || took < best) best = took;
  }
  std::printf("seconds=%.3f\nthumbnail_bytes=%zu\n", best, bytes);
  return 0;
}

}  // namespace

// Dispatches on the argument count together with the mode word. Any other combination prints the
// usage and exits with 2.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == "download")
    return download(args[1], std::stoull(args[2]), args[3]);
  if (args.size() == 2 && args[0] == "manifest") return manifest(args[1]);
  if (args.size() == 1 && args[0] == "announcements") return announcements();
  if (args.size() == 4 && args[0] == "thumb")
    return thumb(args[1], std::stoull(args[2]), std::stoi(args[3]));
  std::fprintf(stderr,
               "usage: phone_driver download <base_url> <size> <out> | manifest <base_url> | "
               "announcements | thumb <base_url> <size> <runs>\n");
  return 2;
}

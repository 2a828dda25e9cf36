// Measures two bridge hot paths against python3 doing the same work on the
// same data in the same run:
//   1. dispatching a command whose reply is a 10-field record;
//   2. writing 100,000 FileEntry records as one JSON array, as a listing
//      reply does.
// Prints the figures of both and, last, `ratio=` (our time / python3's time
// for the JSON writing; below 1 means we are faster).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bridge/dispatcher.h"
#include "fs/file_entry.h"
#include "platform/memory_trim.h"
#include "runtime/ui_thread.h"

namespace {

using Clock = std::chrono::steady_clock;
using olvane::json::Writer;

using olvane::fs::Category;
using olvane::fs::FileEntry;

// Builds COUNT entries cycling through six kinds by i % 6; kind 5 is a folder with no dot, no
// extension and size 0, and every other entry gets a size of i * 1031. For example, i = 7 gives
// kind 1, "archivo_7.jpg", size 7217, neither hidden (7 % 17) nor read-only (7 % 5), while i = 5
// gives the folder "archivo_5", size 0, read-only.
std::vector<FileEntry> make_entries(std::size_t count) {
  std::vector<FileEntry> entries;
  entries.reserve(count);
  const char* extensions[] = {"txt", "jpg", "cpp", "pdf", "zip", ""};
  const Category categories[] = {Category::kDocument, Category::kImage,   Category::kCode,
                                 Category::kDocument, Category::kArchive, Category::kFolder};
  for (std::size_t i = 0; i < count; ++i) {
    const int kind = static_cast<int>(i % 6);
    FileEntry entry;
    entry.name = "archivo_" + std::to_string(i) + (kind == 5 ? "" : ".") + extensions[kind];
    entry.path = "C:\\Users\\ana\\Documentos\\proyecto\\" + entry.name;
    entry.is_dir = kind == 5;
    entry.is_hidden = i % 17 == 0;
    entry.is_readonly = i % 5 == 0;
    entry.size = kind == 5 ? 0 : i * 1031;
    entry.modified_ms = 1700000000000 + static_cast<std::int64_t>(i);
    entry.created_ms = 1600000000000 + static_cast<std::int64_t>(i);
    entry.extension = extensions[kind];
    entry.category = categories[kind];
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Fractional milliseconds, so runs far shorter than one millisecond still register.
double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs a python3 script that prints one number (milliseconds).
double python_ms(const std::string& script_path, const std::string& data_path) {
  const std::string command = "python3 " + script_path + " " + data_path;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  double ms = -1;
  // Only the first number printed is read. If python3 cannot run or prints nothing parseable, the
  // result stays -1, which main turns into ratio=-1.
  if (std::fscanf(pipe, "%lf", &ms) != 1) ms = -1;
  pclose(pipe);
  return ms;
}

// The handler behind "list_directory" in the dispatch test. It reads only "path" and "showHidden",
// echoes them into the path and is_hidden fields, and fills the other eight of the ten fields with
// constants, so each reply has the same shape.
void reply_record(olvane::bridge::Call& call) {
  auto args = call.args();
  const std::string path = args.text("path");
  const bool hidden = args.boolean("showHidden");
  Writer w;
  w.begin_object()
      .key("name")
      .string("a.txt")
      .key("path")
      .string(path)
      .key("is_dir")
      .boolean(false)
      .key("is_symlink")
      .boolean(false)
      .key("is_hidden")
      .boolean(hidden)
      .key("is_system")
      .boolean(false)
      .key("is_readonly")
      .boolean(false)
      .key("size")
      .u64(12345)
      .key("modified_ms")
      .i64(1700000000000)
      .key("extension")
      .string("txt")
      .end_object();
  call.reply_json(std::move(w));
}

}  // namespace

int main() {
  // As the application does at start-up.
  olvane::platform::return_large_blocks_at_once();
  // Both the data file and the script go under TMPDIR, or /tmp without it, and are removed before
  // the ratio is printed.
  const std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  const std::string data_path = dir + "/olvane_bench_entries.tsv";
  const std::string script_path = dir + "/olvane_bench.py";
  const auto entries = make_entries(100'000);
  {
    std::ofstream data(data_path);
    // One tab-separated line per entry in the eight columns the script splits. The three booleans
    // are streamed as adjacent 0/1 digits that the script reads as f[0], f[1] and f[2]; entry i =
    // 5 writes "101".
    for (const auto& e : entries)
      data << e.name << '\t' << e.path << '\t' << e.extension << '\t'
           << olvane::fs::category_wire_text(e.category) << '\t' << e.is_dir << e.is_hidden
           << e.is_readonly << '\t' << e.size << '\t' << e.modified_ms << '\t' << e.created_ms
           << '\n';
    std::ofstream script(script_path);
    // The script parses the rows before any timing and times only json.dumps, best of five like
    // our loop. The compact separators leave no spaces after commas and colons.
    script << R"PY(import json, sys, time
rows = []
for line in open(sys.argv[1], encoding='utf-8'):
    n, p, x, c, f, s, m, cr = line.rstrip('\n').split('\t')
    rows.append({'name': n, 'path': p, 'is_dir': f[0] == '1', 'is_symlink': False,
                 'is_hidden': f[1] == '1', 'is_system': False, 'is_readonly': f[2] == '1',
                 'size': int(s), 'modified_ms': int(m), 'created_ms': int(cr),
                 'extension': x, 'category': c})
best = None
for _ in range(5):
    t = time.perf_counter()
    out = json.dumps(rows, separators=(',', ':'), ensure_ascii=False)
    ms = (time.perf_counter() - t) * 1000
    best = ms if best is None else min(best, ms)
print(best)
)PY";
  }

  double ours = 1e9;
  std::size_t bytes = 0;
  // A fresh Writer each round, so its buffer growth is part of the timed work; bytes keeps the
  // last round's size.
  for (int round = 0; round < 5; ++round) {
    const auto start = Clock::now();
    Writer w;
    olvane::fs::write_file_entries(w, entries);
    bytes = w.view().size();
    ours = std::min(ours, ms_since(start));
  }
  // Runs after our rounds as a separate process, so the two sides never compete for the CPU.
  const double python = python_ms(script_path, data_path);
  std::cout << "json_write_100k_entries_ms=" << ours << " bytes=" << bytes << "\n";
  std::cout << "python3_json_dumps_100k_entries_ms=" << python << "\n";

  olvane::runtime::OwnUiThread ui;
  olvane::runtime::Runtime runtime(1, 1);
  olvane::bridge::EventHub events(ui);
  olvane::bridge::StateRegistry states;
  // The dispatcher knows only the one synchronous command, so the loop below measures dispatch
  // plus reply building and nothing else.
  olvane::bridge::Dispatcher dispatcher(
      {runtime, ui, events, states},
      {olvane::bridge::sync_command("list_directory", reply_record)});
  // Parsed once, outside the timed loop; each iteration copies it into its own Payload, so that
  // copy is timed but the parse is not.
  const auto args =
      *olvane::bridge::parse_arg_value(R"({"path":"C:\\Users\\ana","showHidden":true})");
  constexpr int kCalls = 200'000;
  std::size_t replied = 0;
  const auto start = Clock::now();
  for (int i = 0; i < kCalls; ++i) {
    olvane::bridge::Payload payload = args;
    // Adding up the reply sizes keeps each reply's body in use and shows, in the output, that the
    // replies arrived.
    olvane::bridge::ReplyHandle reply([&](olvane::bridge::Reply r) { replied += r.body.size(); });
    dispatcher.dispatch("list_directory", payload, reply);
  }
  // Total milliseconds times 1e6 over the call count gives nanoseconds per call; 40 ms over
  // 200,000 calls is 200 ns.
  const double dispatch_ns = ms_since(start) * 1e6 / kCalls;
  std::cout << "dispatch_10_field_reply_ns_per_call=" << dispatch_ns << " (" << replied
            << " bytes)\n";
  std::remove(data_path.c_str());
  std::remove(script_path.c_str());
  // Our JSON-writing time over python3's; -1 when python3 gave no number.
  std::cout << "ratio=" << (python > 0 ? ours / python : -1) << "\n";
  return 0;
}

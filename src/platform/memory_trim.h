// How the process hands heap memory back to the system.
//
// return_large_blocks_at_once: a listing of 100,000 entries makes a reply of
// about 25 MB and an entry table of about 15 MB. By default the allocator maps
// the first such block on its own, then raises its threshold when it is freed,
// so every later one comes from the heap and stays with the process once freed,
// growing with the number of replies written at once. With a fixed threshold
// of 1 MiB every large block is mapped on its own and unmapped when freed. Call
// once at start-up; any thread.
//
// trim_process_memory: hands the free pages of every heap arena back to the
// system, the Linux stand-in for trimming the process working set. Blocks
// briefly while the allocator walks its arenas; any thread.
//
// TrimAfterLargeWork: marks a piece of work that turned out to allocate many
// small blocks (the entries of a huge folder). When the last such piece in
// progress ends, the process memory is trimmed, so what those blocks freed
// goes back to the system instead of staying in the arenas of the threads
// that ran them.
#pragma once

#include <cstddef>

namespace olvane::platform {

inline constexpr std::size_t kLargeBlockBytes = std::size_t{1} << 20;

void return_large_blocks_at_once();
void trim_process_memory();

class TrimAfterLargeWork {
 public:
  TrimAfterLargeWork() = default;
  ~TrimAfterLargeWork();
  TrimAfterLargeWork(const TrimAfterLargeWork&) = delete;
  TrimAfterLargeWork& operator=(const TrimAfterLargeWork&) = delete;

  // The work is large: a trim follows when it is the last to end. Once.
  void mark_large();

 private:
  bool large_ = false;
};

}  // namespace olvane::platform

/*
 * Both entry points pass one shared environment list, so a fresh start and a program turning into
 * the window program configure the web engine alike.
 */
#include "shell/window_heap.h"

#include <array>

#include "platform/heap_pages.h"

namespace olvane::shell {

namespace {

constexpr std::array<platform::EnvironmentSetting, 1> kWebEngineOnSystemHeap = {{{"Malloc", "1"}}};

}  // namespace

void start_with_window_heap(char** argv) {
  platform::start_with_huge_page_heap(argv, kWebEngineOnSystemHeap);
}

void prepare_window_heap() { platform::prepare_huge_page_heap(kWebEngineOnSystemHeap); }

}  // namespace olvane::shell

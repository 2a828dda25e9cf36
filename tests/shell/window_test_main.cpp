// The window tests start the way olvane-window does, its heap settings
// included, so that the web engine runs as it does for users.
#include <gtest/gtest.h>

#include "shell/window_heap.h"

int main(int argc, char** argv) {
  olvane::shell::start_with_window_heap(argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

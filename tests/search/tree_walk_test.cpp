#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "fs/temp_tree.h"
#include "platform/tree_walker.h"

namespace olvane::platform {
namespace {

using olvane::testing::TempTree;

// The index build walks with a sink that may throw (out of memory): the walk
// must hand the exception back, with its threads stopped, not end the process.
TEST(TreeWalk, ASinkThatThrowsEndsTheWalkWithItsException) {
  TempTree tree;
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 5; ++j)
      tree.file("f" + std::to_string(i) + "/g" + std::to_string(j) + "/a.txt", "x");
  for (const std::size_t throw_at : {1, 3, 20}) {
    SCOPED_TRACE(throw_at);
    std::size_t seen = 0;
    const FolderSink sink = [&](WalkFolder&) -> bool {
      if (++seen == throw_at) throw std::runtime_error("sink failed");
      return true;
    };
    EXPECT_THROW((void)walk_tree(tree.root().string(), {2, true}, {}, sink), std::runtime_error);
  }
}

}  // namespace
}  // namespace olvane::platform

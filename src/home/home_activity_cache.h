// HomeActivityCache: the last home activity built, as its written JSON and the
// time it was built, behind one lock held only to read or replace it.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace olvane::home {

struct CachedActivity {
  std::string json;
  std::int64_t built_ms = 0;
};

struct HomeActivityCache {
  std::mutex mutex;
  std::optional<CachedActivity> cached;
};

}  // namespace olvane::home

/*
 * Restarts the program once with glibc's huge-page heap tunable when transparent huge pages are in
 * madvise mode. Before the exec, each changed variable gets a marker holding "=" plus its old
 * value, or empty text if it was unset. The restarted image finds the markers, removes them and
 * passes the old values to remember_user_environment. If the exec fails, the same markers restore
 * the environment.
 */
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/heap_pages.h"
#include "platform/user_environment.h"

extern char** environ;

namespace olvane::platform {
namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr std::string_view kHugePages = "glibc.malloc.hugetlb=1";
// Set across the new start for each name changed: "=" and what the name held
// before, or empty when it was unset.
constexpr std::string_view kCarriedPrefix = "OLVANE_CARRIED_";

bool huge_pages_only_on_request() {
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  std::getline(mode, text);
  // The sysfs file brackets the active mode, e.g. "always [madvise] never"; an unreadable file
  // gives empty text and so false.
  return text.find("[madvise]") != std::string::npos;
}

void set_for_new_start(const char* name, const std::string& value) {
  const char* current = std::getenv(name);
  const std::string carried = std::string(kCarriedPrefix) + name;
  ::setenv(carried.c_str(), current ? (std::string("=") + current).c_str() : "", 1);
  ::setenv(name, value.c_str(), 1);
}

// The names carried across the start with their values before it; the marks
// themselves leave the environment.
std::vector<EnvironmentChange> take_carried() {
  std::vector<EnvironmentChange> before;
  std::vector<std::string> marks;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    if (!text.starts_with(kCarriedPrefix)) continue;
    const std::size_t equals = text.find('=');
    const std::string_view mark = text.substr(0, equals);
    const std::string_view value = text.substr(equals + 1);
    marks.emplace_back(mark);
    // An empty marker value means the name was unset; otherwise the leading "=" is dropped, so
    // "=a=b" restores "a=b".
    before.push_back({std::string(mark.substr(kCarriedPrefix.size())),
                      value.empty() ? std::nullopt : std::optional<std::string>(value.substr(1))});
  }
  // Markers are unset only after the walk, since unsetenv changes the environ array being
  // iterated.
  for (const std::string& mark : marks) ::unsetenv(mark.c_str());
  return before;
}

void set_back(const std::vector<EnvironmentChange>& before) {
  for (const EnvironmentChange& change : before) {
    if (change.value) {
      ::setenv(change.name.c_str(), change.value->c_str(), 1);
    } else {
      ::unsetenv(change.name.c_str());
    }
  }
}

}  // namespace

bool prepare_huge_page_heap(std::span<const EnvironmentSetting> also) {
  const char* current = std::getenv(kTunables);
  const std::string tunables = current ? current : "";
  // Any hugetlb choice already present, the user's or an earlier start's, leaves everything
  // unchanged.
  if (tunables.find("glibc.malloc.hugetlb") != std::string::npos) return false;
  if (!huge_pages_only_on_request()) return false;

  // Appended with a colon: "glibc.malloc.check=3" becomes
  // "glibc.malloc.check=3:glibc.malloc.hugetlb=1".
  set_for_new_start(kTunables, tunables.empty() ? std::string(kHugePages)
                                                : tunables + ":" + std::string(kHugePages));
  for (const EnvironmentSetting& setting : also)
    if (std::getenv(setting.name) == nullptr) set_for_new_start(setting.name, setting.value);
  return true;
}

void start_with_huge_page_heap(char** argv, std::span<const EnvironmentSetting> also) {
  // Markers present means this image is the restarted one, so it keeps its settings and does not
  // start again.
  if (std::vector<EnvironmentChange> before = take_carried(); !before.empty()) {
    remember_user_environment(std::move(before));
    return;
  }
  if (!prepare_huge_page_heap(also)) return;
  ::execv("/proc/self/exe", argv);
  // Not started again: carry on with the ordinary heap and environment.
  set_back(take_carried());
}

}  // namespace olvane::platform

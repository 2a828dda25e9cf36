// Sets or unsets environment variables for one test and puts the old values
// back.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace olvane::testing {

class EnvironmentPatch {
 public:
  // nullopt unsets the variable.
  EnvironmentPatch(
      std::initializer_list<std::pair<std::string, std::optional<std::string>>> values) {
    for (const auto& [name, value] : values) {
      // The old value is copied before put runs, because setenv can make the pointer from getenv
      // invalid.
      const char* old = std::getenv(name.c_str());
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      put(name, value);
    }
  }
  ~EnvironmentPatch() {
    // Restoring in reverse order means that if a name appears twice, the value it had before the
    // first change is written last.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) put(it->first, it->second);
  }
  // Copying is deleted so the saved values are put back only once.
  EnvironmentPatch(const EnvironmentPatch&) = delete;
  EnvironmentPatch& operator=(const EnvironmentPatch&) = delete;

 private:
  static void put(const std::string& name, const std::optional<std::string>& value) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  // Holds each name with the value it had before the patch; nullopt means the variable was unset.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace olvane::testing

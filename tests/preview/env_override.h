// Sets environment variables for one test and puts the old values back.
//
// GLib keeps the XDG folders and the MIME database it first reads for the
// whole process: both are read here before anything changes, so GLib keeps
// the real ones.
#pragma once

#include <gio/gio.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace olvane::testing {

class EnvOverride {
 public:
  EnvOverride(std::initializer_list<std::pair<std::string, std::string>> values) {
    (void)g_get_user_data_dir();
    (void)g_get_user_cache_dir();
    (void)g_get_system_data_dirs();
    g_free(g_content_type_guess("x.txt", nullptr, 0, nullptr));
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~EnvOverride() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace olvane::testing

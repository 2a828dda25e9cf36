/*
 * Builds, once, a copy of our environment with every remembered name removed and then added back
 * with its old value when it had one, and keeps a null-terminated array of pointers into those
 * strings for exec calls. The strings and pointers live in one function-local static, and the
 * pointers are taken only after all strings are built, so they stay valid until the next remember
 * call.
 */
#include <string_view>

#include "platform/user_environment.h"

extern char** environ;

namespace olvane::platform {
namespace {

struct UserEnvironment {
  std::vector<EnvironmentChange> changes;
  std::vector<std::string> entries;
  std::vector<char*> pointers;
};

UserEnvironment& remembered() {
  static UserEnvironment user;
  return user;
}

bool is_changed(std::string_view entry, const std::vector<EnvironmentChange>& changes) {
  // An entry without '=' counts as all name, since find returns npos and substr then takes the
  // whole string.
  const std::string_view name = entry.substr(0, entry.find('='));
  for (const EnvironmentChange& change : changes)
    if (change.name == name) return true;
  return false;
}

}  // namespace

void remember_user_environment(std::vector<EnvironmentChange> before) {
  UserEnvironment& user = remembered();
  user.changes = std::move(before);
  user.entries.clear();
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (!is_changed(*entry, user.changes)) user.entries.emplace_back(*entry);
  for (const EnvironmentChange& change : user.changes)
    if (change.value) user.entries.push_back(change.name + "=" + *change.value);
  user.pointers.clear();
  for (std::string& entry : user.entries) user.pointers.push_back(entry.data());
  user.pointers.push_back(nullptr);
}

const std::vector<EnvironmentChange>& user_environment_changes() { return remembered().changes; }

char** user_environment() {
  UserEnvironment& user = remembered();
  return user.pointers.empty() ? environ : user.pointers.data();
}

}  // namespace olvane::platform

// The managed states, found by type. Each state is created once at start-up
// and shared by reference with every command that names it; the parameter
// name under which commands receive it appears in the missing-state message.
#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace olvane::bridge {

class StateRegistry {
 public:
  template <class State>
  void manage(std::shared_ptr<State> state) {
    states_[std::type_index(typeid(State))] = std::move(state);
  }

  // Null when no state of that type is managed.
  template <class State>
  std::shared_ptr<State> find() const {
    auto found = states_.find(std::type_index(typeid(State)));
    if (found == states_.end()) return nullptr;
    return std::static_pointer_cast<State>(found->second);
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace olvane::bridge

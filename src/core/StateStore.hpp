// Per-run state of the game's subsystems, owned by the engine: one value of each type,
// made on first use and gone with the engine. A second engine in the same process (a
// test, a second game) has its own, so nothing of one run leaks into another.
#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace stuntline {

class StateStore {
 public:
  // The value of type T, default-made on first use.
  template <class T>
  T& get() {
    auto& slot = values_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }
  // The value of type T if it has been made; null otherwise.
  template <class T>
  T* find() const {
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  // shared_ptr<void> keeps each value's own deleter.
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace stuntline

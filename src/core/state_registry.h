/*
 * Keeps one shared object per type in a mutex-guarded map, stored without its type and cast back
 * on lookup.
 */
#pragma once
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace tiru {

// Application-wide managed state, one value per type, registered once at start.
class StateRegistry {
 public:
  template <typename T>
  void manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    // A second value of the same type replaces the first; pointers already handed out keep the old
    // object alive.
    values_[std::type_index(typeid(T))] = std::move(value);
  }

  std::shared_ptr<void> find(std::type_index type) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(type);
    return it == values_.end() ? nullptr : it->second;
  }

  template <typename T>
  std::shared_ptr<T> find() const {
    // The cast relies on manage having keyed the value by this same T; an unregistered type gives
    // null.
    return std::static_pointer_cast<T>(find(std::type_index(typeid(T))));
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace tiru

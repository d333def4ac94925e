/*
 * Hands out one mutex per file from a process-wide table. The table holds weak references only, so
 * the callers' handles alone keep a lock alive.
 */
#include "files/write_locks.h"

#include <unordered_map>

#include "core/paths.h"
#include "core/sys.h"

namespace tiru {

namespace {

struct LockRegistry {
  std::mutex mutex;
  std::unordered_map<std::string, std::weak_ptr<std::mutex>> locks;
};

LockRegistry& registry() {
  static LockRegistry LOCKS;
  return LOCKS;
}

std::string lock_key(const std::string& path) {
  std::string canonical;
  if (check_path(path) && sys().realpath(path.c_str(), canonical) == 0) return canonical;
  return path;
}

}  // namespace

std::shared_ptr<std::mutex> safe_write_lock(const std::string& path) {
  const std::string key = lock_key(path);
  LockRegistry& LOCKS = registry();
  // Held for the lookup only, never while a path's lock is being taken.
  std::lock_guard hold(LOCKS.mutex);
  // Sweeping on each call keeps the table from growing. A key that is new or was just swept gets
  // an empty slot below, and so a fresh mutex.
  std::erase_if(LOCKS.locks, [](const auto& entry) { return entry.second.expired(); });
  auto& slot = LOCKS.locks[key];
  if (auto lock = slot.lock()) return lock;
  auto lock = std::make_shared<std::mutex>();
  slot = lock;
  return lock;
}

}  // namespace tiru

/*
 * Queues paths under a mutex until one caller takes the whole batch; append and take_all may run
 * on different threads, and no path is delivered twice.
 */
#include "app/desktop/pending_open.h"

#include <utility>

namespace tiru {

void PendingOpen::append(const std::vector<std::string>& paths) {
  std::lock_guard lock(mutex_);
  paths_.insert(paths_.end(), paths.begin(), paths.end());
}

std::vector<std::string> PendingOpen::take_all() {
  std::lock_guard lock(mutex_);
  return std::exchange(paths_, {});
}

std::vector<std::string> take_pending_open(PendingOpen& state) { return state.take_all(); }

}  // namespace tiru

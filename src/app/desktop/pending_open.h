#pragma once
#include <mutex>
#include <string>
#include <vector>

namespace tiru {

// Paths handed over by the system, oldest first, until the page takes them.
class PendingOpen {
 public:
  void append(const std::vector<std::string>& paths);
  std::vector<std::string> take_all();

 private:
  std::mutex mutex_;
  std::vector<std::string> paths_;
};

// The command: answers every queued path and empties the queue.
std::vector<std::string> take_pending_open(PendingOpen& state);

}  // namespace tiru

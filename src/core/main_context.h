#pragma once
#include <functional>

namespace tiru {

// Where answers are delivered: the GLib main loop in the program, a queue in tests.
class MainContext {
 public:
  virtual ~MainContext() = default;
  virtual void post(std::function<void()> work) = 0;
};

}  // namespace tiru

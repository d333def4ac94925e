#pragma once
#include "core/main_context.h"

namespace tiru {

// Work posted from any thread runs later on the GLib main loop, in the order it was posted.
class GlibMainContext final : public MainContext {
 public:
  void post(std::function<void()> work) override;
};

}  // namespace tiru

/*
 * Keeps the process-wide launcher pointer, initially the GIO one, in an atomic that
 * ScopedSystemLauncher swaps.
 */
#include "app/desktop/system_launcher.h"

#include <atomic>

#include "app/desktop/system_launcher_gio.h"

namespace tiru {

namespace {

std::atomic<SystemLauncher*>& current() {
  static std::atomic<SystemLauncher*> instance{&gio_system_launcher()};
  return instance;
}

}  // namespace

SystemLauncher& system_launcher() { return *current().load(std::memory_order_acquire); }

// Nested scopes must end in reverse order, and the replacement must outlive its scope.
ScopedSystemLauncher::ScopedSystemLauncher(SystemLauncher& replacement) : previous_(current().exchange(&replacement)) {}
ScopedSystemLauncher::~ScopedSystemLauncher() { current().store(previous_); }

}  // namespace tiru

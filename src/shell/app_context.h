#pragma once
#include <gio/gio.h>

#include <memory>
#include <span>

#include "app/windows/app_config.h"
#include "app/bridge/asset_index.h"

namespace tiru {

// The generated application context: the configuration and the embedded interface.
struct AppContext {
  AppConfig config;
  std::span<const AssetEntry> asset_index;
  GResource* assets = nullptr;  // owned

  AppContext() = default;
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;
  ~AppContext();
};

// Builds the context on a thread of its own with an 8 MiB stack and waits for it. When it
// cannot be built the process ends here: one line on standard error, exit code 101.
std::unique_ptr<AppContext> build_app_context_on_own_thread();

}  // namespace tiru

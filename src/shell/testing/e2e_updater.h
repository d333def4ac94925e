#pragma once
#include <optional>
#include <string>

#include "core/json.h"

namespace tiru::e2e {

// The loopback feed and the key made by the test, from TIRU_E2E_UPDATE_ENDPOINTS (separated by
// blanks) and TIRU_E2E_UPDATE_PUBKEY; http endpoints are allowed here only.
std::optional<Json> updater_settings_from_environment();

// The version named by bundle.json beside the running program, when it lies in a bundle.
std::optional<std::string> bundle_version();

}  // namespace tiru::e2e

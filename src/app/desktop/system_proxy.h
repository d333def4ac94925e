#pragma once
// The proxies through which the update check can retry when the feed cannot be reached directly.
#include <chrono>
#include <string>
#include <vector>

#include "app/desktop/system_proxy_env.h"
#include "core/app_handle.h"
#include "core/json.h"

namespace tiru::system_proxy {

// The update feed asked about when the configuration names none.
inline constexpr const char* kDefaultUpdateFeed = "https://updates.quob.example/update/latest.json";

// The address the proxy auto-configuration script is asked about: the first of the updater's
// `endpoints` when that is a string (even an empty one), else the default feed.
std::string updater_target(const Json& endpoints);

// Every proxy found, in order and without repeats: the desktop's manual proxies, those of the
// environment, then those the desktop's auto-configuration script picks for `target`.
std::vector<std::string> read(const std::string& target, const EnvLookup& env, std::chrono::milliseconds pac_timeout);

}  // namespace tiru::system_proxy

namespace tiru {

// The command: at most four proxy URLs; nothing that cannot be read is reported.
std::vector<std::string> system_proxies(AppHandle& app);

}  // namespace tiru

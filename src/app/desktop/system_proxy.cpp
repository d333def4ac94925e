/*
 * Collects proxy candidates for the updater's address from the desktop's manual settings, the
 * environment and the desktop's PAC script, in that order. system_proxies picks the target from
 * the updater settings, calls read and shortens the list.
 */
#include "app/desktop/system_proxy.h"

#include "app/desktop/system_proxy_candidate.h"
#include "app/desktop/system_proxy_gsettings.h"
#include "app/desktop/system_proxy_pac.h"

namespace tiru::system_proxy {

std::string updater_target(const Json& endpoints) {
  // Only the first endpoint counts; a missing, empty or non-text one falls back to the default
  // feed.
  if (endpoints.is_array() && !endpoints.empty() && endpoints[0].is_string()) return endpoints[0].get<std::string>();
  return kDefaultUpdateFeed;
}

std::vector<std::string> read(const std::string& target, const EnvLookup& env, std::chrono::milliseconds pac_timeout) {
  std::vector<std::string> found;
  std::optional<DesktopProxySettings> desktop = read_desktop_proxy_settings();
  if (desktop)
    for (std::string& proxy : desktop->manual) push_unique(found, std::move(proxy));
  for (std::string& proxy : env_proxies(env)) push_unique(found, std::move(proxy));
  // PAC comes last, so its answers rank behind the configured ones and are the first to be cut.
  if (desktop && !desktop->autoconfig_url.empty())
    for (std::string& proxy : eval_pac(desktop->autoconfig_url, target, pac_timeout)) push_unique(found, std::move(proxy));
  return found;
}

}  // namespace tiru::system_proxy

namespace tiru {

std::vector<std::string> system_proxies(AppHandle& app) {
  constexpr std::size_t kMaxProxies = 4;
  Json updater = app.plugin_settings("updater");
  Json endpoints = updater.is_object() && updater.contains("endpoints") ? updater.at("endpoints") : Json();
  std::vector<std::string> found = system_proxy::read(system_proxy::updater_target(endpoints),
                                                      system_proxy::process_environment(), system_proxy::kPacTimeout);
  // Keeps the front of the list: two manual, one environment and three PAC entries, all different,
  // leave only the first PAC entry.
  if (found.size() > kMaxProxies) found.resize(kMaxProxies);
  return found;
}

}  // namespace tiru

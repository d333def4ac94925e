/*
 * Reads the updater's settings and keeps offered updates and downloaded packages under numbers.
 * The two maps share one counter and one mutex, while the settings are const and are read without
 * locking. Lookups return copies, so no caller holds a reference into a map after the lock is
 * released.
 */
#include "app/updater/updater_state.h"

#include "core/sys.h"

namespace tiru::updater {

// Endpoints or a key of the wrong type are skipped without an error and stay empty, which check
// reports as not configured.
UpdaterSettings updater_settings(const Json& plugin, std::string current_version, Installation installation) {
  UpdaterSettings settings;
  if (plugin.is_object()) {
    if (auto endpoints = plugin.find("endpoints"); endpoints != plugin.end() && endpoints->is_array())
      for (const auto& endpoint : *endpoints)
        if (endpoint.is_string()) settings.endpoints.push_back(endpoint.get<std::string>());
    if (auto key = plugin.find("pubkey"); key != plugin.end() && key->is_string()) settings.pubkey = key->get<std::string>();
    if (plugin.value("allowHttp", false)) settings.schemes = PackageSchemes::http_too;
  }
  settings.current_version = std::move(current_version);
  settings.installation = std::move(installation);
  return settings;
}

// The shared counter keeps numbers distinct across both maps: a first update gets 1 and its
// package 2.
std::uint32_t UpdaterState::keep_update(OfferedUpdate update) {
  std::lock_guard lock(mutex_);
  updates_.emplace(next_rid_, std::move(update));
  return next_rid_++;
}

std::optional<OfferedUpdate> UpdaterState::update(std::uint32_t rid) const {
  std::lock_guard lock(mutex_);
  auto it = updates_.find(rid);
  if (it == updates_.end()) return std::nullopt;
  return it->second;
}

std::uint32_t UpdaterState::keep_package(std::string path) {
  std::lock_guard lock(mutex_);
  packages_.emplace(next_rid_, std::move(path));
  return next_rid_++;
}

std::optional<std::string> UpdaterState::package(std::uint32_t rid) const {
  std::lock_guard lock(mutex_);
  auto it = packages_.find(rid);
  if (it == packages_.end()) return std::nullopt;
  return it->second;
}

// A number is in one map at most, so trying both is enough; an unknown number does nothing.
void UpdaterState::close(std::uint32_t rid) {
  std::lock_guard lock(mutex_);
  updates_.erase(rid);
  if (auto it = packages_.find(rid); it != packages_.end()) {
    sys().unlink(it->second.c_str());
    packages_.erase(it);
  }
}

}  // namespace tiru::updater

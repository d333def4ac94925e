#pragma once
// What the updater keeps between the page's calls: its settings, the updates offered and the
// packages downloaded, each under a number the page passes back.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/updater/installation.h"
#include "app/updater/update_feed.h"
#include "core/json.h"

namespace tiru::updater {

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;  // base64 of minisign's public key file
  PackageSchemes schemes = PackageSchemes::https_only;
  std::string current_version;
  Installation installation;
};

// The configuration's "updater" object: `endpoints` and `pubkey`; "allowHttp" only where the test
// build puts it.
UpdaterSettings updater_settings(const Json& plugin, std::string current_version, Installation installation);

class UpdaterState {
 public:
  explicit UpdaterState(UpdaterSettings settings) : settings_(std::move(settings)) {}

  const UpdaterSettings& settings() const { return settings_; }

  std::uint32_t keep_update(OfferedUpdate update);
  std::optional<OfferedUpdate> update(std::uint32_t rid) const;
  std::uint32_t keep_package(std::string path);
  std::optional<std::string> package(std::uint32_t rid) const;
  // Forgets the number; a downloaded package's file is deleted.
  void close(std::uint32_t rid);

 private:
  const UpdaterSettings settings_;
  mutable std::mutex mutex_;
  std::uint32_t next_rid_ = 1;
  std::map<std::uint32_t, OfferedUpdate> updates_;
  std::map<std::uint32_t, std::string> packages_;
};

}  // namespace tiru::updater

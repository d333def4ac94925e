#pragma once
// The updater plugin's commands, as the page calls them.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "app/updater/updater_state.h"
#include "core/app_handle.h"
#include "core/json.h"

namespace tiru::updater {

// A copy whose configuration names no feed and key: it never updates itself, and no network is touched.
inline constexpr const char* kNotConfigured = "updates are not configured for this copy: it names no update feed or key";

// Null when no endpoint offers a newer version, else the update's handle.
std::expected<Json, std::string> check(UpdaterState& state, std::optional<std::string> proxy,
                                       std::optional<std::uint32_t> timeout_ms);
// Streams the package into the bundle's private download folder and verifies it; answers its number.
std::expected<std::uint32_t, std::string> download(UpdaterState& state, std::uint32_t rid, const Channel& on_event);
// Verifies the package again, unpacks it as a new version and points `current` at it.
std::expected<void, std::string> install(UpdaterState& state, std::uint32_t rid, std::uint32_t bytes_rid);
std::expected<void, std::string> download_and_install(UpdaterState& state, std::uint32_t rid, const Channel& on_event);
void close_resource(UpdaterState& state, std::uint32_t rid);

// At start: a bundle that runs its current version drops the others and old downloads.
void tidy_bundle(const Installation& installation, const std::string& running_version_folder);

}  // namespace tiru::updater

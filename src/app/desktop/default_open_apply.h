#pragma once
// Taking a group of file types over, or handing it back to the applications that had it.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "app/desktop/default_open.h"

namespace tiru::default_open {

// One change at a time across the process: records kept in the store stay consistent.
std::expected<DefaultOpenStatus, std::string> apply_change(Platform& platform,
                                                           const std::optional<std::filesystem::path>& store_path,
                                                           const std::string& group, bool enable);

}  // namespace tiru::default_open

namespace tiru {

// The command: enables or disables one group and answers the status after the change.
std::expected<default_open::DefaultOpenStatus, std::string> default_open_apply(AppHandle& app, const std::string& group,
                                                                               bool enable);

}  // namespace tiru

#pragma once
// The store "default-open.json": which application handled each extension before this
// program took it over, so that it can be given back.
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/app_handle.h"

namespace tiru::default_open {

struct Previous {
  std::string id;    // desktop-entry id of the earlier default application
  std::string name;  // its display name when it was recorded
};

struct Store {
  std::map<std::string, Previous> previous;  // by extension, in byte order
};

// "default-open.json" in the application-support folder; none when that folder is unknown.
std::optional<std::filesystem::path> store_path(AppHandle& app);

// The store's text: two-space indentation, extensions in byte order, no trailing newline.
std::string store_text(const Store& store);
// None when the text is not a readable store.
std::optional<Store> parse_store(std::string_view text);

// Never fails: a missing or unreadable file is the empty store; an unparsable one is set aside first.
Store load(const std::optional<std::filesystem::path>& path);
// "no app data dir" without a path, else the system's error text of the failed step.
std::expected<void, std::string> save(const std::optional<std::filesystem::path>& path, const Store& store);

}  // namespace tiru::default_open

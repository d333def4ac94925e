#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include "core/app_handle.h"
#include "core/bytes.h"
#include "core/menu_labels.h"

namespace tiru {

enum class ArgKind {
  string, boolean, u32, u64, size, string_list, bytes,
  opt_string, opt_boolean, opt_u32, opt_size,
  menu_labels, channel,
  injected_app, injected_window, injected_state,
};

struct ArgSpec {
  std::string key;
  ArgKind kind;
  std::optional<std::type_index> state_type;  // for injected_state only
};

// One decoded argument; the alternative is fixed by the ArgKind.
using ArgValue = std::variant<std::string, bool, std::uint32_t, std::uint64_t, std::vector<std::string>, Bytes,
                              std::optional<std::string>, std::optional<bool>, std::optional<std::uint32_t>,
                              std::optional<std::uint64_t>, MenuLabels, Channel, AppHandle*, WindowLabel,
                              std::shared_ptr<void>>;

namespace arg {
inline ArgSpec string(std::string key) { return {std::move(key), ArgKind::string, {}}; }
inline ArgSpec boolean(std::string key) { return {std::move(key), ArgKind::boolean, {}}; }
inline ArgSpec u32(std::string key) { return {std::move(key), ArgKind::u32, {}}; }
inline ArgSpec u64(std::string key) { return {std::move(key), ArgKind::u64, {}}; }
inline ArgSpec size(std::string key) { return {std::move(key), ArgKind::size, {}}; }
inline ArgSpec strings(std::string key) { return {std::move(key), ArgKind::string_list, {}}; }
inline ArgSpec bytes(std::string key) { return {std::move(key), ArgKind::bytes, {}}; }
// Base64 text travels as a plain string; the command decodes it.
inline ArgSpec base64(std::string key) { return string(std::move(key)); }
inline ArgSpec opt_string(std::string key) { return {std::move(key), ArgKind::opt_string, {}}; }
inline ArgSpec opt_boolean(std::string key) { return {std::move(key), ArgKind::opt_boolean, {}}; }
inline ArgSpec opt_u32(std::string key) { return {std::move(key), ArgKind::opt_u32, {}}; }
inline ArgSpec opt_size(std::string key) { return {std::move(key), ArgKind::opt_size, {}}; }
inline ArgSpec menu_labels(std::string key) { return {std::move(key), ArgKind::menu_labels, {}}; }
inline ArgSpec channel(std::string key) { return {std::move(key), ArgKind::channel, {}}; }
inline ArgSpec app() { return {"app", ArgKind::injected_app, {}}; }
inline ArgSpec window() { return {"window", ArgKind::injected_window, {}}; }
template <typename T>
ArgSpec state(std::string key) {
  return {std::move(key), ArgKind::injected_state, std::type_index(typeid(T))};
}
}  // namespace arg

}  // namespace tiru

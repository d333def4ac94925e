#pragma once
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include "core/app_handle.h"
#include "core/bytes.h"
#include "core/json.h"

namespace tiru {

enum class ArgKind {
  string,
  boolean,
  u32,
  u64,
  size,
  string_list,
  bytes,
  json,
  opt_string,
  opt_boolean,
  opt_u32,
  opt_size,
  decoded,
  channel,
  injected_app,
  injected_window,
  injected_state,
  injected_call_args,
};

// Turns one JSON value into a record of the layer that owns it; the error is the reason text.
using ArgDecoder = std::function<std::expected<std::shared_ptr<void>, std::string>(const Json&)>;

struct ArgSpec {
  std::string key;
  ArgKind kind;
  std::optional<std::type_index> value_type = std::nullopt;  // injected_state and decoded
  ArgDecoder decode = nullptr;                               // decoded
  std::string decoded_name = {};                             // decoded: its kind's name in the manifest
};

// One decoded argument; the alternative is fixed by the ArgKind.
using ArgValue =
    std::variant<std::string, bool, std::uint32_t, std::uint64_t, std::vector<std::string>, Bytes,
                 std::optional<std::string>, std::optional<bool>, std::optional<std::uint32_t>,
                 std::optional<std::uint64_t>, Json, Channel, AppHandle*, WindowLabel, std::shared_ptr<void>>;

// An argument spec that knows the parameter type it decodes to, so that a row can check it
// against its function's signature when it is compiled.
template <typename T>
struct TypedArg {
  ArgSpec spec;
  operator ArgSpec() const& { return spec; }
  operator ArgSpec() && { return std::move(spec); }
};

namespace arg {
namespace detail {
template <typename T>
TypedArg<T> plain(std::string key, ArgKind kind) {
  return {ArgSpec{std::move(key), kind}};
}
}  // namespace detail

inline TypedArg<std::string> string(std::string key) {
  return detail::plain<std::string>(std::move(key), ArgKind::string);
}
inline TypedArg<bool> boolean(std::string key) { return detail::plain<bool>(std::move(key), ArgKind::boolean); }
inline TypedArg<std::uint32_t> u32(std::string key) {
  return detail::plain<std::uint32_t>(std::move(key), ArgKind::u32);
}
inline TypedArg<std::uint64_t> u64(std::string key) {
  return detail::plain<std::uint64_t>(std::move(key), ArgKind::u64);
}
inline TypedArg<std::uint64_t> size(std::string key) {
  return detail::plain<std::uint64_t>(std::move(key), ArgKind::size);
}
inline TypedArg<std::vector<std::string>> strings(std::string key) {
  return detail::plain<std::vector<std::string>>(std::move(key), ArgKind::string_list);
}
inline TypedArg<Bytes> bytes(std::string key) { return detail::plain<Bytes>(std::move(key), ArgKind::bytes); }
// Base64 text travels as a plain string; the command decodes it.
inline TypedArg<std::string> base64(std::string key) { return string(std::move(key)); }
// Any JSON value; null when the key is missing.
inline TypedArg<Json> json(std::string key) { return detail::plain<Json>(std::move(key), ArgKind::json); }
inline TypedArg<std::optional<std::string>> opt_string(std::string key) {
  return detail::plain<std::optional<std::string>>(std::move(key), ArgKind::opt_string);
}
inline TypedArg<std::optional<bool>> opt_boolean(std::string key) {
  return detail::plain<std::optional<bool>>(std::move(key), ArgKind::opt_boolean);
}
inline TypedArg<std::optional<std::uint32_t>> opt_u32(std::string key) {
  return detail::plain<std::optional<std::uint32_t>>(std::move(key), ArgKind::opt_u32);
}
inline TypedArg<std::optional<std::uint64_t>> opt_size(std::string key) {
  return detail::plain<std::optional<std::uint64_t>>(std::move(key), ArgKind::opt_size);
}
inline TypedArg<Channel> channel(std::string key) { return detail::plain<Channel>(std::move(key), ArgKind::channel); }
// A record that its own layer decodes: `decode` answers the record or the reason it was refused.
template <typename T>
TypedArg<T> decoded(std::string key, std::string kind_name, std::expected<T, std::string> (*decode)(const Json&)) {
  ArgDecoder decoder = [decode](const Json& value) -> std::expected<std::shared_ptr<void>, std::string> {
    auto record = decode(value);
    if (!record) return std::unexpected(std::move(record.error()));
    return std::make_shared<T>(std::move(*record));
  };
  return {
      ArgSpec{std::move(key), ArgKind::decoded, std::type_index(typeid(T)), std::move(decoder), std::move(kind_name)}};
}
inline TypedArg<AppHandle> app() { return detail::plain<AppHandle>("app", ArgKind::injected_app); }
inline TypedArg<WindowLabel> window() { return detail::plain<WindowLabel>("window", ArgKind::injected_window); }
// The call's JSON arguments as they came, for commands that read them as one record.
inline TypedArg<Json> call_args() { return detail::plain<Json>("args", ArgKind::injected_call_args); }
template <typename T>
TypedArg<T> state(std::string key) {
  return {ArgSpec{std::move(key), ArgKind::injected_state, std::type_index(typeid(T))}};
}
}  // namespace arg

}  // namespace tiru

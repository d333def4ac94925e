/*
 * Takes integers and strings out of JSON values and words the reason when one does not fit. A
 * wrong kind reads "invalid type", while an integer out of range reads "invalid value". Both texts
 * describe the found value through the same helper.
 */
#include "core/json_mismatch.h"

#include <fmt/format.h>

namespace tiru {
namespace {

std::string describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
    case Json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case Json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
    case Json::value_t::number_float: return fmt::format("floating point `{}`", v.get<double>());
    // dump adds the quotes and escapes, and it throws on text that is not valid UTF-8.
    case Json::value_t::string: return fmt::format("string {}", v.dump());
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

}  // namespace

std::string invalid_type(const Json& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe(value), expected);
}

std::string invalid_value(const Json& value, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", describe(value), expected);
}

std::expected<std::uint64_t, std::string> unsigned_in(const Json& value, std::uint64_t max, std::string_view expected) {
  if (value.is_number_integer()) {  // signed or unsigned storage, depending on who built the value
    // The sign is checked before the conversion, which would turn -1 into 18446744073709551615 and
    // report that number or even accept it.
    if (!value.is_number_unsigned() && value.get<std::int64_t>() < 0)
      return std::unexpected(invalid_value(value, expected));
    auto n = value.get<std::uint64_t>();
    if (n > max) return std::unexpected(invalid_value(value, expected));
    return n;
  }
  // Floating point values end here even when they are whole, such as 3.0.
  return std::unexpected(invalid_type(value, expected));
}

std::expected<std::string, std::string> string_of(const Json& value) {
  if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
  return value.get<std::string>();
}

}  // namespace tiru

/*
 * Turns one argument of a page's call into the typed value its command expects. decode_arg first
 * serves the kinds that the program injects, then finds the key in the JSON and passes its value
 * to decode_value, which switches on the kind. The helpers report failure as plain reason text,
 * and decode_arg wraps that into a CommandError naming the command and key. The alternative stored
 * in ArgValue must match the kind, because whoever unpacks it relies on that pairing.
 */
#include "core/arg_decoding.h"

#include <fmt/format.h>
#include <limits>

#include "core/json_mismatch.h"

namespace tiru {
namespace {

using Reason = std::expected<ArgValue, std::string>;

// A byte argument sent beside the JSON: {"$bytes": [offset, length]} within the body's parts.
Reason part_of(const PartedArgs& parted, const Json& v) {
  const auto it = v.find("$bytes");
  // Needs parts_at to be at most the body's size; a larger value would wrap this unsigned
  // subtraction to a huge number.
  const std::size_t available = parted.body.size() - parted.parts_at;
  if (it == v.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number_unsigned() ||
      !(*it)[1].is_number_unsigned())
    return std::unexpected(invalid_type(v, "a sequence"));
  const auto offset = (*it)[0].get<std::uint64_t>();
  const auto length = (*it)[1].get<std::uint64_t>();
  // Written as a subtraction because offset + length could overflow 64 bits and seem to fit. With
  // 10 bytes available and offset 4, length 6 passes and 7 is refused; offset 10 with length 0 is
  // a valid empty part.
  if (offset > available || length > available - offset)
    return std::unexpected(fmt::format("{} bytes at {} lie outside the call's {} bytes of parts", length,
                                       offset, available));
  const auto start = parted.body.begin() + static_cast<std::ptrdiff_t>(parted.parts_at + offset);
  return ArgValue{Bytes(start, start + static_cast<std::ptrdiff_t>(length))};
}

// Expects a value that was found under its key, possibly null. The opt_ kinds turn null into an
// empty optional, whereas their required partners hand it to the type check.
Reason decode_value(const ArgSpec& spec, const Json& v, const CallSource& call) {
  constexpr auto u32_max = std::numeric_limits<std::uint32_t>::max();
  constexpr auto u64_max = std::numeric_limits<std::uint64_t>::max();
  switch (spec.kind) {
    case ArgKind::string:
      if (auto s = string_of(v)) return ArgValue{std::move(*s)}; else return std::unexpected(s.error());
    case ArgKind::opt_string:
      if (v.is_null()) return ArgValue{std::optional<std::string>{}};
      if (auto s = string_of(v)) return ArgValue{std::optional<std::string>{std::move(*s)}};
      else return std::unexpected(s.error());
    case ArgKind::boolean:
    case ArgKind::opt_boolean:
      if (spec.kind == ArgKind::opt_boolean && v.is_null()) return ArgValue{std::optional<bool>{}};
      if (!v.is_boolean()) return std::unexpected(invalid_type(v, "a boolean"));
      if (spec.kind == ArgKind::opt_boolean) return ArgValue{std::optional<bool>{v.get<bool>()}};
      return ArgValue{v.get<bool>()};
    case ArgKind::u32:
    case ArgKind::opt_u32: {
      if (spec.kind == ArgKind::opt_u32 && v.is_null()) return ArgValue{std::optional<std::uint32_t>{}};
      auto n = unsigned_in(v, u32_max, "u32");
      if (!n) return std::unexpected(n.error());
      auto value = static_cast<std::uint32_t>(*n);
      if (spec.kind == ArgKind::opt_u32) return ArgValue{std::optional<std::uint32_t>{value}};
      return ArgValue{value};
    }
    case ArgKind::u64:
    case ArgKind::size:
    case ArgKind::opt_size: {
      if (spec.kind == ArgKind::opt_size && v.is_null()) return ArgValue{std::optional<std::uint64_t>{}};
      // Both kinds share the 64-bit range and the same stored type; only the type name in the
      // error text differs.
      auto n = unsigned_in(v, u64_max, spec.kind == ArgKind::u64 ? "u64" : "usize");
      if (!n) return std::unexpected(n.error());
      if (spec.kind == ArgKind::opt_size) return ArgValue{std::optional<std::uint64_t>{*n}};
      return ArgValue{*n};
    }
    case ArgKind::string_list: {
      if (!v.is_array()) return std::unexpected(invalid_type(v, "a sequence"));
      std::vector<std::string> out;
      out.reserve(v.size());
      for (const auto& item : v) {
        // One item that is not a string refuses the list as a whole; no partial list is returned.
        auto s = string_of(item);
        if (!s) return std::unexpected(s.error());
        out.push_back(std::move(*s));
      }
      return ArgValue{std::move(out)};
    }
    case ArgKind::bytes: {
      // The {"$bytes": ...} form counts only when the call came with parts. In a plain JSON call
      // an object falls through and is refused as not a sequence, while an array of numbers works
      // in both.
      if (const auto* parted = std::get_if<PartedArgs>(&call.payload); parted && v.is_object())
        return part_of(*parted, v);
      if (!v.is_array()) return std::unexpected(invalid_type(v, "a sequence"));
      Bytes out;
      out.reserve(v.size());
      for (const auto& item : v) {
        // Each item must be 0 to 255: [0, 255] gives two bytes, and [256] refuses the argument.
        auto n = unsigned_in(item, 255, "u8");
        if (!n) return std::unexpected(n.error());
        out.push_back(static_cast<std::uint8_t>(*n));
      }
      return ArgValue{std::move(out)};
    }
    case ArgKind::json:
      return ArgValue{v};
    case ArgKind::decoded: {
      // A spec of this kind must carry a decoder, since calling an empty std::function throws.
      auto record = spec.decode(v);
      if (!record) return std::unexpected(record.error());
      return ArgValue{std::move(*record)};
    }
    case ArgKind::channel: {
      auto id = unsigned_in(v, u32_max, "a channel id");
      if (!id) return std::unexpected(id.error());
      // The id is bound to the calling window here, so messages sent through the channel go back
      // to the page that passed it.
      return ArgValue{Channel{call.app, call.window, static_cast<std::uint32_t>(*id)}};
    }
    default:
      return std::unexpected(std::string("not a keyed argument"));
  }
}

// These kinds may lack their key altogether. json is among them, so for such an argument a missing
// key and an explicit null look the same to the command.
bool is_optional(ArgKind kind) {
  return kind == ArgKind::json || kind == ArgKind::opt_string || kind == ArgKind::opt_boolean ||
         kind == ArgKind::opt_u32 || kind == ArgKind::opt_size;
}

ArgValue none_of(ArgKind kind) {
  switch (kind) {
    case ArgKind::json: return Json();
    case ArgKind::opt_string: return std::optional<std::string>{};
    case ArgKind::opt_boolean: return std::optional<bool>{};
    case ArgKind::opt_u32: return std::optional<std::uint32_t>{};
    // Stands for opt_size, the one kind left: the caller asks is_optional first, so a required
    // kind does not get here. A new optional kind needs its own case, or it would get the wrong
    // alternative.
    default: return std::optional<std::uint64_t>{};
  }
}

CommandError refused(const ArgSpec& spec, const CallSource& call, const std::string& reason) {
  return CommandError::invalid_args(call.command, spec.key, reason);
}

}  // namespace

std::expected<ArgValue, CommandError> decode_arg(const ArgSpec& spec, const CallSource& call) {
  switch (spec.kind) {
    case ArgKind::injected_app:
      return ArgValue{call.app};
    case ArgKind::injected_window:
      return ArgValue{WindowLabel{call.window}};
    case ArgKind::injected_state: {
      // The lookup goes by the spec's type; the key serves only to name the argument in the error.
      // A call without an application is treated like one whose state is not registered.
      std::shared_ptr<void> state = call.app ? call.app->states().find(*spec.value_type) : nullptr;
      if (!state) return std::unexpected(CommandError::state_not_managed(call.command, spec.key));
      return ArgValue{std::move(state)};
    }
    case ArgKind::injected_call_args:
      // Commands that read their arguments as one record accept plain JSON only; a raw body and
      // JSON with byte parts are both refused.
      if (const Json* args = std::get_if<Json>(&call.payload)) return ArgValue{*args};
      return std::unexpected(CommandError::json_only(call.command));
    default:
      break;
  }

  // Comes before the key lookup, so even an optional argument is refused with a raw body. It also
  // leaves just the two JSON forms, without which std::get below would throw.
  if (std::holds_alternative<Bytes>(call.payload))
    return std::unexpected(refused(
        spec, call,
        fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", call.command,
                    spec.key)));

  const auto* parted = std::get_if<PartedArgs>(&call.payload);
  const Json& object = parted ? parted->args : std::get<Json>(call.payload);
  const Json* value = nullptr;
  // JSON that is not an object, such as an array or null, is treated as having no keys: optional
  // arguments come out empty and required ones are reported missing.
  if (object.is_object()) {
    auto it = object.find(spec.key);
    if (it != object.end()) value = &*it;
  }
  if (!value) {
    if (is_optional(spec.kind)) return none_of(spec.kind);
    return std::unexpected(
        refused(spec, call, fmt::format("command {} missing required key {}", call.command, spec.key)));
  }
  auto decoded = decode_value(spec, *value, call);
  if (!decoded) return std::unexpected(refused(spec, call, decoded.error()));
  return std::move(*decoded);
}

}  // namespace tiru

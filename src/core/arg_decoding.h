#pragma once
#include <expected>
#include <string>
#include <variant>

#include "core/arg_spec.h"
#include "core/command_error.h"
#include "core/json.h"

namespace tiru {

// JSON arguments whose byte arguments travel beside them, undecoded: each is {"$bytes": [offset, length]}
// into `parts`, the bytes that followed the JSON text in the body (from `parts_at` on).
struct PartedArgs {
  Json args;
  Bytes body;
  std::size_t parts_at = 0;
};

// What the page sent: a JSON object of arguments, a raw body, or JSON arguments with byte parts.
using Payload = std::variant<Json, Bytes, PartedArgs>;

struct CallSource {
  const std::string& command;
  const Payload& payload;
  AppHandle* app;
  const std::string& window;
};

// Decodes one argument; the error is what the call is refused with.
std::expected<ArgValue, CommandError> decode_arg(const ArgSpec& spec, const CallSource& call);

}  // namespace tiru

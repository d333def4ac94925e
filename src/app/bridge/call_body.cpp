#include "app/bridge/call_body.h"

#include <fmt/format.h>

namespace tiru {

bool is_raw_call_body(std::string_view content_type) { return content_type.starts_with("application/octet-stream"); }

std::size_t call_body_limit(bool raw) { return raw ? kMaxRawCallBody : kMaxJsonCallBody; }

CallBodyRefusal call_body_too_large(std::size_t limit) {
  return {413, fmt::format("the call's body is larger than {} MiB", limit >> 20)};
}

bool json_nests_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

std::expected<Payload, CallBodyRefusal> call_payload(bool raw, Bytes body) {
  if (body.size() > call_body_limit(raw)) return std::unexpected(call_body_too_large(call_body_limit(raw)));
  if (raw) return Payload(std::move(body));
  if (body.empty()) return Payload(Json::object());
  const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  if (json_nests_deeper_than(text, kMaxJsonDepth))
    return std::unexpected(
        CallBodyRefusal{400, fmt::format("the call's arguments nest deeper than {} levels", kMaxJsonDepth)});
  Json args = Json::parse(body.begin(), body.end(), nullptr, false);
  if (args.is_discarded()) return std::unexpected(CallBodyRefusal{400, "the call's arguments are not valid JSON"});
  return Payload(std::move(args));
}

}  // namespace tiru

/*
 * Turns a call's body into the payload for the dispatcher. The content type picks the kind, and
 * the kind picks the size cap and the layout; JSON text is then checked for depth before it is
 * parsed. Refusals travel back as values with a status and a text, not as exceptions.
 */
#include "app/bridge/call_body.h"

#include <fmt/format.h>

#include <algorithm>

namespace tiru {
namespace {

std::expected<Json, CallBodyRefusal> parse_args(std::string_view text) {
  if (text.empty()) return Json::object();
  // Comes before the parse, so no value deeper than the limit is ever built.
  if (json_nests_deeper_than(text, kMaxJsonDepth))
    return std::unexpected(
        CallBodyRefusal{400, fmt::format("the call's arguments nest deeper than {} levels", kMaxJsonDepth)});
  // The last argument turns exceptions off; bad text gives a discarded value instead.
  Json args = Json::parse(text.begin(), text.end(), nullptr, false);
  if (args.is_discarded()) return std::unexpected(CallBodyRefusal{400, "the call's arguments are not valid JSON"});
  return args;
}

}  // namespace

CallBodyKind call_body_kind(std::string_view content_type) {
  // Matching the beginning lets parameters follow the type; an unknown or empty type counts as
  // JSON.
  if (content_type.starts_with("application/octet-stream")) return CallBodyKind::raw;
  if (content_type.starts_with(kPartsContentType)) return CallBodyKind::parts;
  return CallBodyKind::json;
}

std::size_t call_body_limit(CallBodyKind kind) {
  return kind == CallBodyKind::json ? kMaxJsonCallBody : kMaxRawCallBody;
}

CallBodyRefusal call_body_too_large(std::size_t limit) {
  return {413, fmt::format("the call's body is larger than {} MiB", limit >> 20)};
}

bool json_nests_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // Skips the escaped character, so that \" does not end the string.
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

std::expected<Payload, CallBodyRefusal> call_payload(CallBodyKind kind, Bytes body) {
  if (body.size() > call_body_limit(kind)) return std::unexpected(call_body_too_large(call_body_limit(kind)));
  if (kind == CallBodyKind::raw) return Payload(std::move(body));
  // JSON text cannot hold a raw NUL, so the first one is the separator even when the byte parts
  // contain more.
  const auto end = kind == CallBodyKind::parts ? std::find(body.begin(), body.end(), 0) : body.end();
  if (kind == CallBodyKind::parts && end == body.end())
    return std::unexpected(CallBodyRefusal{400, "the call's arguments are not followed by their byte parts"});
  const std::string_view text(reinterpret_cast<const char*>(body.data()), static_cast<std::size_t>(end - body.begin()));
  // The whole body was measured against the raw cap; its JSON still has to keep to the lower one.
  if (kind == CallBodyKind::parts && text.size() > kMaxJsonCallBody)
    return std::unexpected(call_body_too_large(kMaxJsonCallBody));
  auto args = parse_args(text);
  if (!args) return std::unexpected(std::move(args.error()));
  if (kind == CallBodyKind::json) return Payload(std::move(*args));
  // With {"a":1} as the arguments, the NUL is at 7 and the parts begin at 8.
  const std::size_t parts_at = text.size() + 1;
  return Payload(PartedArgs{std::move(*args), std::move(body), parts_at});
}

}  // namespace tiru

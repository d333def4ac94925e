#pragma once
// The body of a command call: its size cap, and its arguments as the dispatcher takes them.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "core/arg_decoding.h"
#include "core/bytes.h"

namespace tiru {

// Raw bodies carry bytes one for one; JSON bodies are capped lower, since their values take several times
// their text in memory. Parted bodies are mostly bytes and take the raw cap.
inline constexpr std::size_t kMaxRawCallBody = std::size_t{1} << 30;
inline constexpr std::size_t kMaxJsonCallBody = std::size_t{512} << 20;
// Deeper JSON would overflow the stack where values are written out again (the events sent to the page).
inline constexpr std::size_t kMaxJsonDepth = 512;

// How a call's body is laid out, by its Content-Type header:
// - json: the arguments as a JSON object;
// - raw ("application/octet-stream"): the bytes are the one argument;
// - parts ("application/x-tiru-parts"): the JSON object, one NUL byte, then the bytes of its byte
//   arguments, each written in the JSON as {"$bytes": [offset, length]} within those bytes.
enum class CallBodyKind { json, raw, parts };

inline constexpr std::string_view kPartsContentType = "application/x-tiru-parts";

struct CallBodyRefusal {
  unsigned status;  // 400 or 413
  std::string text;
};

CallBodyKind call_body_kind(std::string_view content_type);
// The most bytes a body of that kind may have.
std::size_t call_body_limit(CallBodyKind kind);
// The refusal for a body that went past `limit` bytes.
CallBodyRefusal call_body_too_large(std::size_t limit);

// The call's arguments (an empty JSON body is an empty object).
std::expected<Payload, CallBodyRefusal> call_payload(CallBodyKind kind, Bytes body);

// True when arrays and objects nest deeper than `limit` anywhere in the JSON text; strings are skipped.
bool json_nests_deeper_than(std::string_view text, std::size_t limit);

}  // namespace tiru

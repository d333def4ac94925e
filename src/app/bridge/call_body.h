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
// their text in memory.
inline constexpr std::size_t kMaxRawCallBody = std::size_t{1} << 30;
inline constexpr std::size_t kMaxJsonCallBody = std::size_t{512} << 20;
// Deeper JSON would overflow the stack where values are written out again (the events sent to the page).
inline constexpr std::size_t kMaxJsonDepth = 512;

struct CallBodyRefusal {
  unsigned status;  // 400 or 413
  std::string text;
};

// True for a body sent as raw bytes ("application/octet-stream"), by its Content-Type header.
bool is_raw_call_body(std::string_view content_type);
// The most bytes a body of that type may have.
std::size_t call_body_limit(bool raw);
// The refusal for a body that went past `limit` bytes.
CallBodyRefusal call_body_too_large(std::size_t limit);

// The call's arguments: the raw bytes, or the JSON object (an empty body is an empty object).
std::expected<Payload, CallBodyRefusal> call_payload(bool raw, Bytes body);

// True when arrays and objects nest deeper than `limit` anywhere in the JSON text; strings are skipped.
bool json_nests_deeper_than(std::string_view text, std::size_t limit);

}  // namespace tiru

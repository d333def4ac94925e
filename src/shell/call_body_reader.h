#pragma once
// Reads the body of a command call, never more than its limit.
#include <webkit2/webkit2.h>

#include <expected>

#include "app/bridge/call_body.h"

namespace tiru {

// The request's body; past `limit` bytes the reading stops with the too-large refusal.
std::expected<Bytes, CallBodyRefusal> read_call_body(WebKitURISchemeRequest* request, std::size_t limit);

}  // namespace tiru

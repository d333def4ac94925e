#pragma once
// Reads the body of a command call, never more than its limit.
#include <webkit2/webkit2.h>

#include <expected>
#include <functional>

#include "app/bridge/call_body.h"

namespace tiru {

using CallBodyDone = std::function<void(std::expected<Bytes, CallBodyRefusal>)>;

// Reads the request's body in pieces without blocking the main loop; past `limit` bytes the reading
// stops with the too-large refusal. `done` runs once, on the main loop, while the request is still held.
void read_call_body(WebKitURISchemeRequest* request, std::size_t limit, CallBodyDone done);

}  // namespace tiru

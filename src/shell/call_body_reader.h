#pragma once
// Reads the body of a command call without holding up the main loop.
#include <webkit2/webkit2.h>

#include <expected>
#include <functional>

#include "app/call_body.h"

namespace tiru {

// Reads the request's body in pieces on the main context and hands it to `done` there; past `limit` bytes it
// stops reading and answers the too-large refusal. The request is kept alive until `done` has run.
void read_call_body(WebKitURISchemeRequest* request, std::size_t limit,
                    std::function<void(std::expected<Bytes, CallBodyRefusal>)> done);

}  // namespace tiru

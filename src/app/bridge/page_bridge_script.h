#pragma once
#include <string>

#include "core/json.h"

namespace tiru {

// What the page of one window learns at document start, in its top frame only.
struct PageBridgeFacts {
  std::string label;       // the window's label
  std::string token;       // the per-view token that every command call must carry
  std::string media_base;  // the loopback media server's URL prefix, ending with "/"
};

// The user script that defines window.__TIRU_IPC__: post(command, body, contentType),
// setReceiver(fn), dispatch(messages), label and mediaBase. The token stays in a closure.
std::string page_bridge_script(const PageBridgeFacts& facts);

// The script that hands a batch of messages to the page's receiver, in order. Each message
// is {"event": name, "payload": value} or {"channel": id, "message": value}.
std::string page_dispatch_script(const Json& messages);

}  // namespace tiru

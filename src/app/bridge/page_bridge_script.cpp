/*
 * Builds the two pieces of JavaScript that join a page to the program: one installs the bridge
 * object, the other passes messages to it. C++ values enter the script text as JSON literals, so
 * quotes and backslashes in them cannot break out of their strings.
 */
#include "app/bridge/page_bridge_script.h"

#include <fmt/format.h>

#include "app/bridge/ipc_request.h"
#include "app/bridge/reply_handoff.h"

namespace tiru {
namespace {

// The replace handler turns invalid UTF-8 into the replacement character, where the default one
// would throw.
std::string js_literal(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

std::string page_bridge_script(const PageBridgeFacts& facts) {
  // This text is a fmt template: a doubled brace yields one JavaScript brace, and single braces
  // name the arguments below. The inserted values bring their own quotes, so the template adds
  // none.
  return fmt::format(
      R"js((() => {{
  const token = {token};
  // Taken before any page script runs: a page that later wraps fetch or Object's functions
  // never sees the token. The request's option objects have no prototype, so getters put on
  // Object.prototype are never asked while fetch reads them.
  const send = window.fetch.bind(window);
  const {{ assign, create }} = Object;
  const bare = (fields) => assign(create(null), fields);
  // The engine's body reader fails on Blob and File bodies: they are sent as their bytes.
  const BlobType = window.Blob;
  const blobBytes = Function.prototype.call.bind(BlobType.prototype.arrayBuffer);
  // A large reply waits at the program's loopback server: its answer names the single-use address.
  const headerOf = Function.prototype.call.bind(window.Headers.prototype.get);
  const fetchHandedOff = (response) => {{
    const at = response.ok ? headerOf(response.headers, {handoff}) : null;
    return at ? send(at, bare({{ cache: 'no-store', credentials: 'omit' }})) : response;
  }};
  let receiver = null;
  const ipc = {{
    label: {label},
    mediaBase: {media},
    post(command, body, contentType) {{
      if (body instanceof BlobType) return blobBytes(body).then((bytes) => ipc.post(command, bytes, contentType));
      return send({prefix} + encodeURIComponent(command), bare({{
        method: 'POST',
        body,
        headers: bare({{ 'Content-Type': contentType, {header}: token }}),
      }})).then(fetchHandedOff);
    }},
    setReceiver(fn) {{ receiver = fn; }},
    dispatch(messages) {{ if (receiver) receiver(messages); }},
  }};
  Object.defineProperty(window, '__TIRU_IPC__', {{ value: Object.freeze(ipc) }});
}})();
)js",
      fmt::arg("token", js_literal(facts.token)), fmt::arg("label", js_literal(facts.label)),
      fmt::arg("media", js_literal(facts.media_base)),
      fmt::arg("prefix", js_literal(std::string(kPageOrigin) + std::string(kIpcPathPrefix))),
      fmt::arg("header", js_literal(std::string(kTokenHeader))),
      fmt::arg("handoff", js_literal(std::string(kHandoffHeader))));
}

// The leading test makes this do nothing in a page that has no bridge. Messages that arrive before
// setReceiver was called are discarded by dispatch, not queued.
std::string page_dispatch_script(const Json& messages) {
  return "window.__TIRU_IPC__ && window.__TIRU_IPC__.dispatch(" + js_literal(messages) + ");";
}

}  // namespace tiru

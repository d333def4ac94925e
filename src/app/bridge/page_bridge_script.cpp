#include "app/bridge/page_bridge_script.h"

#include <fmt/format.h>

#include "app/bridge/ipc_request.h"

namespace tiru {
namespace {

std::string js_literal(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

std::string page_bridge_script(const PageBridgeFacts& facts) {
  return fmt::format(
      R"js((() => {{
  const token = {token};
  // Taken now, before any page script runs: a script that wraps fetch later must never see the token.
  const send = window.fetch.bind(window);
  const PageBlob = window.Blob;
  const blobBytes = PageBlob.prototype.arrayBuffer;
  const isView = ArrayBuffer.isView;
  const PageArrayBuffer = ArrayBuffer;
  const PageUint8Array = Uint8Array;
  const PageTypeError = TypeError;
  let receiver = null;
  const ipc = {{
    label: {label},
    mediaBase: {media},
    // The program reads only text and byte bodies: a Blob or File goes as its bytes, anything else is refused.
    async post(command, body, contentType) {{
      if (body instanceof PageBlob) body = new PageUint8Array(await blobBytes.call(body));
      else if (typeof body !== 'string' && !isView(body) && !(body instanceof PageArrayBuffer))
        throw new PageTypeError('a command body is text or bytes');
      return send({prefix} + encodeURIComponent(command), {{
        method: 'POST',
        body,
        headers: {{ 'Content-Type': contentType, {header}: token }},
      }});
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
      fmt::arg("header", js_literal(std::string(kTokenHeader))));
}

std::string page_dispatch_script(const Json& messages) {
  return "window.__TIRU_IPC__ && window.__TIRU_IPC__.dispatch(" + js_literal(messages) + ");";
}

}  // namespace tiru

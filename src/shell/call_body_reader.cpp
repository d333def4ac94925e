#include "shell/call_body_reader.h"

namespace tiru {

// Read inside the scheme handler, in pieces, stopping at the limit instead of holding whatever arrives.
std::expected<Bytes, CallBodyRefusal> read_call_body(WebKitURISchemeRequest* request, std::size_t limit) {
  Bytes body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  constexpr std::size_t kPieceBytes = 1 << 20;
  for (;;) {
    const std::size_t start = body.size();
    body.resize(start + kPieceBytes);
    GError* error = nullptr;
    const gssize got = g_input_stream_read(stream, body.data() + start, kPieceBytes, nullptr, &error);
    body.resize(start + static_cast<std::size_t>(std::max<gssize>(got, 0)));
    if (got < 0) {
      std::string text = std::string("the call's body could not be read: ") + error->message;
      g_error_free(error);
      g_object_unref(stream);
      return std::unexpected(CallBodyRefusal{400, std::move(text)});
    }
    if (body.size() > limit) {
      g_object_unref(stream);
      return std::unexpected(call_body_too_large(limit));
    }
    if (got == 0) break;
  }
  g_object_unref(stream);
  return body;
}

}  // namespace tiru

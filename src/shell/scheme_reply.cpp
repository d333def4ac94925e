/*
 * Builds the answers to WebKit's custom-scheme requests. The text form copies its string into a
 * GBytes, the GBytes form wraps that in a memory stream of known length, and both end in the
 * stream form, which sets status and headers and finishes the request. Each layer releases the
 * references it created itself.
 */
#include "shell/scheme_reply.h"

#include <optional>

namespace tiru {

void finish_scheme_request(WebKitURISchemeRequest* request, unsigned status, std::string_view content_type,
                           const HeaderList& headers, GInputStream* body, gint64 length) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(body, length);
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  // A string_view need not end in a null byte, which the C calls below rely on.
  std::string type(content_type);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // The header map replaces what set_content_type stored, so it carries the type too.
  SoupMessageHeaders* map = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(map, "Content-Type", type.c_str());
  // Replacing means the last entry of a name wins, so a Content-Type in the list overrides the one
  // just set.
  for (const auto& [name, value] : headers) soup_message_headers_replace(map, name.c_str(), value.c_str());
  // The response takes ownership of the map, which is why it is not released here.
  webkit_uri_scheme_response_set_http_headers(response, map);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void finish_scheme_request(WebKitURISchemeRequest* request, unsigned status, std::string_view content_type,
                           const HeaderList& headers, GBytes* body) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  finish_scheme_request(request, status, content_type, headers, stream, static_cast<gint64>(g_bytes_get_size(body)));
  g_object_unref(stream);
}

void finish_scheme_text(WebKitURISchemeRequest* request, unsigned status, const std::string& text,
                        const HeaderList& headers) {
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  finish_scheme_request(request, status, "text/plain; charset=utf-8", headers, bytes);
  g_bytes_unref(bytes);
}

std::optional<std::string> request_header(WebKitURISchemeRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  if (!value) return std::nullopt;
  return std::string(value);
}

}  // namespace tiru

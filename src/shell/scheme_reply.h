#pragma once
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tiru {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Answers a custom-scheme request. The body stream is read by WebKit; `length` may be -1.
void finish_scheme_request(WebKitURISchemeRequest* request, unsigned status, std::string_view content_type,
                           const HeaderList& headers, GInputStream* body, gint64 length);

// Answers with bytes held in memory.
void finish_scheme_request(WebKitURISchemeRequest* request, unsigned status, std::string_view content_type,
                           const HeaderList& headers, GBytes* body);

// Answers with a UTF-8 text, as error answers do.
void finish_scheme_text(WebKitURISchemeRequest* request, unsigned status, const std::string& text,
                        const HeaderList& headers = {});

// A request header, when present.
std::optional<std::string> request_header(WebKitURISchemeRequest* request, const char* name);

}  // namespace tiru

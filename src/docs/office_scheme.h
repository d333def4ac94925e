#pragma once
// The "office" URI scheme: office://localhost/<package path in hex>.<entry name in hex>, any query ignored,
// answers one picture of a Word or Excel package. Runs on the pool; the desktop shell hands the answer over.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/bytes.h"

namespace tiru {

struct OfficeSchemeResponse {
  unsigned status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;  // besides the content type, in order
  Bytes body;
};

// 200 with the picture's type, "Cache-Control: no-store" and "Access-Control-Allow-Origin" for `page_origin`
// (the page fetches across schemes); any failure 404 with the error text, also allowed to that origin so that
// the page sees it. Picture reads run one at a time.
OfficeSchemeResponse office_scheme_response(const std::string& uri, std::string_view page_origin);

// The path of a URI: from the first "/" after the authority up to any query or fragment; "/" when none.
std::string_view uri_path(std::string_view uri);

}  // namespace tiru

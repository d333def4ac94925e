#pragma once
// A linked page fetched for its title: http or https on every hop, redirects followed by hand (at
// most five), no cookies, credentials or proxy, the peer's address checked on every connection,
// and the body and the whole exchange capped.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/json.h"

namespace tiru::links {

struct LinkPage {
  int status = 0;
  std::optional<std::string> content_type;
  std::string body;  // UTF-8; empty when the page is not HTML
};
void to_json(Json& j, const LinkPage& page);

struct PageFetchRules {
  std::function<bool(std::span<const std::uint8_t>)> may_connect;  // the peer's address, network order
  int max_redirects = 5;
  std::size_t max_body_bytes = 2'048'000;  // enough for the 512,000 characters the page reads
  std::chrono::milliseconds time_limit{5000};
};

// Public peers only, the limits above.
PageFetchRules default_page_fetch_rules();

std::expected<LinkPage, std::string> fetch_link_page(const std::string& url, const PageFetchRules& rules);

// Command: the page at `url` under the default rules.
std::expected<LinkPage, std::string> fetch_link_title(const std::string& url);

}  // namespace tiru::links

/*
 * Answers a picture request by cutting the URI down to its path, reading that entry from the
 * package and wrapping the bytes or the error text in a response. The lock is held for the read
 * alone, so responses are built outside it.
 */
#include "docs/office_scheme.h"

#include <mutex>

#include "docs/office_package.h"

namespace tiru {

namespace {

// Guards no data: pictures are read one at a time, across all windows and packages.
std::mutex MEDIA_READ;

}  // namespace

std::string_view uri_path(std::string_view uri) {
  const auto end_of_path = uri.find_first_of("?#");
  // The query goes first, so a "://" or "/" inside it cannot be taken for the URI's own.
  uri = uri.substr(0, end_of_path);
  if (const auto scheme_end = uri.find("://"); scheme_end != std::string_view::npos) {
    uri.remove_prefix(scheme_end + 3);
    const auto slash = uri.find('/');
    if (slash == std::string_view::npos) return "/";
    uri.remove_prefix(slash);
  } else if (const auto colon = uri.find(':'); colon != std::string_view::npos) {
    // Without an authority the path starts after the colon: "office:/61.62" gives "/61.62".
    uri.remove_prefix(colon + 1);
  }
  return uri.empty() ? "/" : uri;
}

OfficeSchemeResponse office_scheme_response(const std::string& uri, std::string_view page_origin) {
  std::expected<office_package::Media, std::string> media;
  {
    std::lock_guard lock(MEDIA_READ);
    media = office_package::media(uri_path(uri));
  }
  const std::pair<std::string, std::string> allow_origin{"Access-Control-Allow-Origin", std::string(page_origin)};
  if (!media) {
    const std::string& text = media.error();
    return {404, "text/plain; charset=utf-8", {allow_origin}, Bytes(text.begin(), text.end())};
  }
  return {200, std::string(media->mime), {{"Cache-Control", "no-store"}, allow_origin}, std::move(media->bytes)};
}

}  // namespace tiru

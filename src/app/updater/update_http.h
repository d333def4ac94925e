#pragma once
// The updater's two requests over libsoup: the feed (small, read whole) and the package (streamed
// to a descriptor). Each goes directly or through one given proxy, never through another.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace tiru::updater {

struct Route {
  std::optional<std::string> proxy;  // a proxy URL; none for a direct connection
  std::chrono::seconds timeout{30};
};

struct FeedAnswer {
  int status = 0;
  std::string body;  // at most limit + 1 bytes, so that a larger feed shows
};

std::expected<FeedAnswer, std::string> fetch_feed(const std::string& url, const Route& route, std::size_t limit);

struct DownloadEvents {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::size_t chunk_length)> progress;
};

// Streams the package into `fd` (through the system seam); a body cut short or over `limit` fails.
// Texts of transport failures name the request or the response body.
std::expected<void, std::string> download_package(const std::string& url, const Route& route, int fd,
                                                  std::uint64_t limit, const DownloadEvents& events);

}  // namespace tiru::updater

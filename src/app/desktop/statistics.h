#pragma once
// Opt-in usage statistics: the page builds each event, this side posts it to the endpoint the
// build names, so the address stays out of page script's reach and needs no CORS consent.
#include <gio/gio.h>

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/app_handle.h"

namespace tiru {

inline constexpr std::size_t kStatisticsBodyLimit = 16 * 1024;
inline constexpr std::chrono::seconds kStatisticsTimeout{5};

// The configured endpoint as written ("telemetry": {"endpoint": ...}): none for null, an
// error unless it is an https URL with a host.
std::expected<std::optional<std::string>, std::string> statistics_endpoint_setting(const Json& telemetry);

// The test build's loopback sink from its environment: only http://127.0.0.1:<port>/... is taken.
std::optional<std::string> loopback_statistics_endpoint(const char* value);

// A body the endpoint may receive: a JSON object of at most 16 KiB.
std::expected<void, std::string> check_statistics_body(std::string_view body);

// One POST of `body` as application/json; no redirect is followed and nothing is retried.
// Answers the failure's text: a transport error, a status other than 2xx or the cancel.
std::expected<void, std::string> post_statistics(const std::string& url, std::string_view body,
                                                 std::chrono::seconds timeout = kStatisticsTimeout,
                                                 GCancellable* cancel = nullptr);

// Drops the sends on their way, so a sink that never answers cannot hold the program's exit up
// to the time-out; an undelivered quit report goes out with the next start.
void cancel_statistics_sends();

// The commands.
bool telemetry_configured(AppHandle& app);
std::expected<void, std::string> send_telemetry(AppHandle& app, const std::string& body);

}  // namespace tiru

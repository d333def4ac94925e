#pragma once
// Named text files of the data folder for the page, and the page's debug log.
#include <expected>
#include <string>

namespace tiru {

// The empty string when the file does not exist.
std::expected<std::string, std::string> read_app_data(const std::string& name);
std::expected<void, std::string> write_app_data(const std::string& name, const std::string& content);
// The data folder's path, so that the page can keep its own writes out of it.
std::expected<std::string, std::string> app_data_dir();

inline constexpr const char* kDebugLogPath = "/tmp/velt-debug.log";
inline constexpr const char* kDebugLogNotOurs = "the debug log is not this user's own file";
// Replaces the debug log whole (mode 0600); never follows a link planted at its fixed path, and never writes
// into a file there that another user owns or that has a second name.
std::expected<void, std::string> write_debug_log(const std::string& content);

}  // namespace tiru

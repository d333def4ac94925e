#pragma once
// Commands that hand work to the desktop. None waits for the program that takes it.
#include <expected>
#include <string>

#include "core/app_handle.h"

namespace tiru {

inline constexpr const char* kRefusedLink = "only http, https and mailto links can be opened";

// Shows the entry in the file manager; an entry that does not exist is not an error.
std::expected<void, std::string> reveal_in_finder(const std::string& path);
// Opens a web or mail link with the desktop's default program; any other kind of link is refused.
std::expected<void, std::string> open_external(const std::string& url);
// Access to a folder the user picked needs no bookmark here: nothing is remembered.
void sandbox_remember_path(AppHandle& app, const std::string& path);

}  // namespace tiru

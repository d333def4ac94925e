#pragma once
// Proxy auto-configuration: the script is fetched and run by the helper program
// "tiru-pac-eval" beside this executable, which is killed when time runs out.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tiru::system_proxy {

inline constexpr std::chrono::milliseconds kPacTimeout{8000};

// The proxy URLs that the script at `script_url` picks for `target`; empty when the script
// cannot be fetched or run, answers only direct connections, or does not finish in time.
std::vector<std::string> eval_pac(const std::string& script_url, const std::string& target,
                                  std::chrono::milliseconds timeout);

// The HTTP and SOCKS proxies of a script's answer such as "PROXY a:8080; SOCKS b:1080; DIRECT".
std::vector<std::string> pac_proxies(std::string_view answer);

std::filesystem::path pac_helper_path();

}  // namespace tiru::system_proxy

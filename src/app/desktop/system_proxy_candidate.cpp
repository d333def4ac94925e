#include "app/desktop/system_proxy_candidate.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <glib.h>

#include <algorithm>
#include <charconv>
#include <memory>

#include "core/utf8.h"

namespace tiru::system_proxy {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The code point starting at `at` and its length in bytes; a stray byte counts as one
// code point that is not white space.
std::pair<char32_t, std::size_t> code_point_at(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || at + length > text.size()) return {0xFFFD, 1};
  char32_t value = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {0xFFFD, 1};
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  return {value, length};
}

bool contains_white_space(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    auto [c, length] = code_point_at(text, at);
    if (is_white_space(c)) return true;
    at += length;
  }
  return false;
}

// What a URL parser accepts as the host of "scheme://host:port".
bool is_url_host(const std::string& host) {
  if (host.starts_with('[')) {
    if (!host.ends_with(']')) return false;
    in6_addr address;
    return inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &address) == 1;
  }
  for (unsigned char c : host)
    if (c < 0x21 || c == 0x7F || std::string_view("#%/:<>?@[\\]^|").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  std::unique_ptr<char, decltype(&g_free)> ascii(g_hostname_to_ascii(host.c_str()), g_free);
  return ascii && *ascii;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    auto [c, length] = code_point_at(text, begin);
    if (!is_white_space(c)) break;
    begin += length;
  }
  std::size_t end = begin;
  for (std::size_t at = begin; at < text.size();) {
    auto [c, length] = code_point_at(text, at);
    at += length;
    if (!is_white_space(c)) end = at;
  }
  return text.substr(begin, end - begin);
}

std::optional<std::uint16_t> port_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint16_t port = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return port;
}

HostPort split_host_port(std::string_view authority) {
  if (authority.starts_with('[')) {
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return {authority, {}};
    std::string_view rest = authority.substr(close + 1);
    return {authority.substr(0, close + 1), rest.starts_with(':') ? rest.substr(1) : std::string_view()};
  }
  std::size_t colon = authority.rfind(':');
  if (colon == std::string_view::npos) return {authority, {}};
  return {authority.substr(0, colon), authority.substr(colon + 1)};
}

std::optional<std::string> candidate(std::string_view scheme, std::string_view host, std::uint16_t port) {
  // The checks below hand C strings to the system and GLib, which stop at a NUL and expect UTF-8.
  if (host.find('\0') != std::string_view::npos || !is_valid_utf8(host)) return std::nullopt;
  host = trim_white_space(host);
  if (std::size_t separator = host.find("://"); separator != std::string_view::npos) host.remove_prefix(separator + 3);
  host = trim_white_space(host.substr(0, host.find('/')));
  // A user name or password never travels on.
  if (std::size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
  if (host.empty() || port == 0) return std::nullopt;
  if (contains_white_space(host) || host.find(',') != std::string_view::npos) return std::nullopt;
  std::string text_host(host);
  if (host.find(':') != std::string_view::npos && !host.starts_with('[')) text_host = "[" + text_host + "]";
  if (!is_url_host(text_host)) return std::nullopt;
  return fmt::format("{}://{}:{}", scheme, text_host, port);
}

void push_unique(std::vector<std::string>& list, std::optional<std::string> text) {
  if (text && std::ranges::find(list, *text) == list.end()) list.push_back(std::move(*text));
}

}  // namespace tiru::system_proxy

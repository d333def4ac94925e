#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tiru {

// Where strict UTF-8 validation stopped.
struct Utf8Error {
  std::size_t valid_up_to;               // length of the longest valid prefix
  std::optional<std::size_t> error_len;  // 1-3: the rejected maximal subpart; none when the input ends inside a sequence
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
std::optional<Utf8Error> find_utf8_error(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

// "invalid utf-8 sequence of {} bytes from index {}" or "incomplete utf-8 byte sequence from index {}".
std::string describe_utf8_error(const Utf8Error& error);

// Appends one Unicode scalar value as UTF-8.
void append_utf8(std::string& out, char32_t code_point);

// The text with each ill-formed subpart replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace tiru

#pragma once
// Encodings of the Encoding Standard, named as the standard names them, in lower case ("utf-8",
// "windows-1252", "shift_jis").
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tiru {

// The encoding that a label names; labels compare without regard to ASCII case, and ASCII white space
// around one is ignored.
std::optional<std::string_view> encoding_for_label(std::string_view label);

// The code points of the bytes 0x80 to 0xFF of a single-byte encoding (x-user-defined among them);
// none for any other encoding.
const std::array<char16_t, 128>* single_byte_index(std::string_view encoding);

// Decodes with such an index; bytes that the index leaves unmapped become U+FFFD.
std::string decode_single_byte(std::span<const std::uint8_t> bytes, const std::array<char16_t, 128>& index);

}  // namespace tiru

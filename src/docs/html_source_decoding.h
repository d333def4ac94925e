#pragma once
// Decoding bytes in an encoding of the Encoding Standard (named as encoding_for_label answers), malformed
// sequences replaced by U+FFFD. UTF-8, UTF-16, GBK/gb18030 and the single-byte encodings follow the
// standard's decoders; ICU serves Big5, EUC-JP, ISO-2022-JP, Shift_JIS and EUC-KR.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tiru {

// Never fails. No byte-order mark is looked for.
std::string decode_in_encoding(std::string_view encoding, std::span<const std::uint8_t> bytes);

}  // namespace tiru

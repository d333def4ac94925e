#include "core/json_text.h"

#include <array>
#include <charconv>
#include <cstring>

namespace tiru {

namespace {

// What each byte becomes inside a JSON string: itself (empty), a two-character escape or \u00XX,
// as the JSON library writes them (0x7F and everything from 0x80 stay as they are).
struct Escapes {
  std::array<std::uint8_t, 256> extra{};  // bytes added by the escape
  std::array<char, 256> short_form{};     // the letter after the backslash, or 0 for \u00XX
};

constexpr Escapes make_escapes() {
  Escapes e;
  for (int c = 0; c < 0x20; ++c) e.extra[c] = 5;
  const std::pair<char, char> shorts[] = {{'"', '"'}, {'\\', '\\'}, {'\b', 'b'}, {'\f', 'f'},
                                          {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}};
  for (auto [byte, letter] : shorts) {
    e.extra[static_cast<unsigned char>(byte)] = 1;
    e.short_form[static_cast<unsigned char>(byte)] = letter;
  }
  return e;
}

constexpr Escapes kEscapes = make_escapes();

}  // namespace

void JsonTextSizer::string(std::string_view text) {
  std::size_t extra = 0;
  for (unsigned char c : text) extra += kEscapes.extra[c];
  size_ += text.size() + extra + 2;
}

void JsonTextSizer::number(std::uint64_t value) {
  char digits[20];
  size_ += static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
}

void JsonTextWriter::raw(std::string_view text) {
  std::memcpy(at_, text.data(), text.size());
  at_ += text.size();
}

void JsonTextWriter::number(std::uint64_t value) { at_ = std::to_chars(at_, at_ + 20, value).ptr; }

void JsonTextWriter::string(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  *at_++ = '"';
  const char* run = text.data();
  const char* const end = run + text.size();
  for (const char* p = run; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (kEscapes.extra[c] == 0) continue;
    raw(std::string_view(run, static_cast<std::size_t>(p - run)));
    run = p + 1;
    *at_++ = '\\';
    if (const char letter = kEscapes.short_form[c]) {
      *at_++ = letter;
    } else {
      raw("u00");
      *at_++ = kHex[c >> 4];
      *at_++ = kHex[c & 0xF];
    }
  }
  raw(std::string_view(run, static_cast<std::size_t>(end - run)));
  *at_++ = '"';
}

std::string json_string_text(std::string_view valid_utf8) {
  return write_json_text([&](auto& out) { out.string(valid_utf8); });
}

}  // namespace tiru

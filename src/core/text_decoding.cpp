/*
 * Decodes bytes to UTF-8 by trying one encoding after another, and writes the outcome as JSON.
 * decode_text_bytes makes the choice; the encoding name it stores travels with the content into
 * to_json and json_text.
 */
#include "core/text_decoding.h"

#include <fmt/format.h>

#include <cstdint>
#include <span>

#include "core/gb18030_decoder.h"
#include "core/json_text.h"
#include "core/utf16_decoder.h"
#include "core/utf8.h"

namespace tiru {

const char* const kNotUtf8Text = "stream did not contain valid UTF-8";

void to_json(Json& j, const DecodedText& text) { j = Json{{"content", text.content}, {"encoding", text.encoding}}; }

std::string json_text(const DecodedText& text) {
  // The field names are spelled out here and in to_json, so renaming one means changing both.
  return write_json_text([&](auto& out) {
    out.raw(R"({"content":)");
    out.string(text.content);
    out.raw(R"(,"encoding":)");
    out.string(text.encoding);
    out.raw("}");
  });
}

std::string json_text(const Utf8Text& text) { return json_string_text(text.text); }

std::expected<DecodedText, std::string> decode_text_bytes(std::string bytes) {
  const std::span<const std::uint8_t> all(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());

  if (bytes.size() >= 2) {
    const bool little = all[0] == 0xFF && all[1] == 0xFE;
    const bool big = all[0] == 0xFE && all[1] == 0xFF;
    if (little || big) {
      const char* name = little ? "UTF-16LE" : "UTF-16BE";
      // A mark settles the encoding, and a malformed body is an error without trying the others.
      // FF FE 41 00 loses its first two bytes and becomes "A".
      auto text = decode_utf16(all.subspan(2), little ? Utf16Order::little_endian : Utf16Order::big_endian);
      if (!text) return std::unexpected(fmt::format("stream did not contain valid {}", name));
      return DecodedText{std::move(*text), name};
    }
  }

  const auto utf8_error = find_utf8_error(bytes);
  // The span above points into bytes, so it must not be read after this move.
  if (!utf8_error) return DecodedText{std::move(bytes), "UTF-8"};

  // Prepared before GB18030 is tried, so that its failure still reports where UTF-8 went wrong.
  const std::string failure = fmt::format("{}: {}", kNotUtf8Text, describe_utf8_error(*utf8_error));
  // Zero bytes mean binary or UTF-16 without a mark, never GB18030 text.
  if (bytes.find('\0') != std::string::npos) return std::unexpected(failure);
  auto text = decode_gb18030(all);
  if (!text) return std::unexpected(failure);
  return DecodedText{std::move(*text), "GB18030"};
}

}  // namespace tiru

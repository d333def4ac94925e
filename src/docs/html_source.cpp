/*
 * Turns the raw bytes of an HTML file into UTF-8 text. read_html_source reads the file whole under
 * kHtmlFileLimit and hands the bytes to decode_html_bytes, which looks for an encoding in a
 * byte-order mark, then in a charset declaration, then tests the bytes themselves. Only the read
 * can fail; once there are bytes, some text comes out.
 */
#include "docs/html_source.h"

#include <re2/re2.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>

#include "core/utf8.h"
#include "core/whatwg_encoding.h"
#include "core/whole_file.h"
#include "docs/html_source_decoding.h"
#include "docs/html_source_patterns.h"

namespace tiru {

namespace {

struct Mark {
  std::string_view encoding;
  std::size_t length;
};

std::optional<Mark> byte_order_mark(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return Mark{"utf-8", 3};
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return Mark{"utf-16le", 2};
  if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return Mark{"utf-16be", 2};
  return std::nullopt;
}

// The encoding named by the first charset declaration in the window, if its label names one.
std::optional<std::string_view> declared_encoding(std::span<const std::uint8_t> bytes) {
  // RE2 matches UTF-8 by default, so bytes in other encodings are made valid first. A declaration
  // that starts beyond kCharsetWindow is not found.
  const std::string window =
      utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), kCharsetWindow)));
  const RE2 charset(html_pattern::kCharset);
  std::string label;
  if (!RE2::PartialMatch(window, charset, &label)) return std::nullopt;
  return encoding_for_label(label);
}

}  // namespace

std::string html_read_failure_text(ReadFailure failure) {
  if (failure.error_number == EFBIG) return "HTML file is too large";
  return std::move(failure.text);
}

std::string decode_html_bytes(std::span<const std::uint8_t> bytes) {
  if (auto mark = byte_order_mark(bytes)) {
    auto rest = bytes.subspan(mark->length);
    // A second mark right after the first decides again.
    if (auto again = byte_order_mark(rest)) {
      // EF BB BF FF FE 41 00 is thus decoded as utf-16le from its sixth byte and gives "A".
      mark = again;
      rest = rest.subspan(again->length);
    }
    return decode_in_encoding(mark->encoding, rest);
  }
  if (auto encoding = declared_encoding(bytes)) return decode_in_encoding(*encoding, bytes);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Text that is already valid UTF-8 passes through unchanged; a lone E9 fails here and becomes é
  // as windows-1252.
  if (is_valid_utf8(text)) return std::string(text);
  return decode_in_encoding("windows-1252", bytes);
}

std::expected<std::string, std::string> read_html_source(const std::string& path) {
  auto bytes = read_whole_file(path, kHtmlFileLimit);
  if (!bytes) return std::unexpected(html_read_failure_text(std::move(bytes.error())));
  return decode_html_bytes(*bytes);
}

}  // namespace tiru

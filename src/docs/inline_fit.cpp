/*
 * Decides from a file's first bytes, and for SVG and CSS from its name, under which MIME type it
 * can be inlined. inline_mime tries the signature table first, with confirmed as a second check,
 * then SVG, then CSS; whatever matches nothing gets no type.
 */
#include "docs/inline_fit.h"

#include <array>
#include <cstring>
#include <string>

namespace tiru {
namespace {

struct Signature {
  std::size_t offset;
  std::string_view bytes;
  std::string_view mime;
};

using namespace std::string_view_literals;

// The sv suffix keeps the length of each literal, so signatures with zero bytes are compared in
// full.
constexpr std::array kSignatures{
    Signature{0, "\x89PNG\r\n\x1A\n"sv, "image/png"sv},
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"sv},
    Signature{0, "GIF87a"sv, "image/gif"sv},
    Signature{0, "GIF89a"sv, "image/gif"sv},
    Signature{8, "WEBP"sv, "image/webp"sv},  // after "RIFF" and the size
    Signature{0, "BM"sv, "image/bmp"sv},
    Signature{0, "\0\0\1\0"sv, "image/x-icon"sv},
    Signature{4, "ftypavif"sv, "image/avif"sv},
    Signature{0, "wOFF"sv, "font/woff"sv},
    Signature{0, "wOF2"sv, "font/woff2"sv},
    Signature{0, "OTTO"sv, "font/otf"sv},
    Signature{0, "\0\1\0\0"sv, "font/ttf"sv},
    Signature{0, "true"sv, "font/ttf"sv},
    Signature{0, "ttcf"sv, "font/collection"sv},
};

bool has_at(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view expected) {
  return bytes.size() >= offset + expected.size() &&
         std::memcmp(bytes.data() + offset, expected.data(), expected.size()) == 0;
}

// Only the path's tail is lowered, so extension must be given in lower case; "A.CSS" ends with
// ".css".
bool ends_with_lower(std::string_view path, std::string_view extension) {
  if (path.size() < extension.size()) return false;
  std::string tail(path.substr(path.size() - extension.size()));
  for (char& c : tail)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return tail == extension;
}

// Short signatures that ordinary text could start with get a second look at the header they begin.
bool confirmed(std::string_view mime, std::span<const std::uint8_t> bytes) {
  if (mime == "image/webp") return has_at(bytes, 0, "RIFF");
  if (mime == "image/bmp") return bytes.size() >= 26 && has_at(bytes, 6, "\0\0\0\0"sv);  // reserved fields
  if (mime == "font/ttf") {  // a table count that a font can have
    // The count is big-endian, at offsets 4 and 5. Text starting "true, but no" gives 0x2C20, or
    // 11296, and is refused; a file under 12 bytes counts as 0 tables and is refused too.
    const unsigned tables = bytes.size() >= 12 ? (bytes[4] << 8 | bytes[5]) : 0;
    return tables >= 1 && tables <= 64;
  }
  return true;
}

// SVG is text: an .svg file whose start holds the root element.
bool is_svg(std::string_view path, std::span<const std::uint8_t> bytes) {
  if (!ends_with_lower(path, ".svg")) return false;
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 4096));
  return head.find("<svg") != std::string_view::npos;
}

}  // namespace

std::optional<std::string_view> inline_mime(std::string_view path, std::span<const std::uint8_t> bytes) {
  for (const Signature& signature : kSignatures)
    if (has_at(bytes, signature.offset, signature.bytes) && confirmed(signature.mime, bytes)) return signature.mime;
  if (is_svg(path, bytes)) return "image/svg+xml";
  // The name alone decides here, without a look at the content; a PNG named "x.css" has already
  // been answered as image/png.
  if (ends_with_lower(path, ".css")) return "text/css";
  return std::nullopt;
}

}  // namespace tiru

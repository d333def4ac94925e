/*
 * Packs a file into a base64 data URI whose MIME type comes from the path's extension, never from
 * the content. The whole file and its encoded form are in memory together.
 */
#include "docs/data_uri.h"

#include <array>
#include <utility>

#include "core/base64.h"
#include "docs/heic_file_check.h"
#include "files/plain_file_access.h"

namespace tiru {

namespace {

// Extensions are compared exactly with what image_file::extension answers, and each appears once,
// so the order has no effect.
constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kMimeTypes{{
    {"js", "application/javascript"}, {"mjs", "application/javascript"}, {"png", "image/png"},
    {"jpg", "image/jpeg"},            {"jpeg", "image/jpeg"},            {"gif", "image/gif"},
    {"svg", "image/svg+xml"},         {"webp", "image/webp"},            {"avif", "image/avif"},
    {"bmp", "image/bmp"},             {"ico", "image/x-icon"},           {"css", "text/css"},
    {"ttf", "font/ttf"},              {"otf", "font/otf"},               {"woff", "font/woff"},
    {"woff2", "font/woff2"},          {"mp4", "video/mp4"},              {"webm", "video/webm"},
    {"mp3", "audio/mpeg"},
}};

}  // namespace

std::string_view guess_mime(std::string_view path) {
  if (auto extension = image_file::extension(path))
    for (const auto& [known, mime] : kMimeTypes)
      if (known == *extension) return mime;
  return "application/octet-stream";
}

std::string data_uri(std::string_view mime, std::span<const std::uint8_t> bytes) {
  std::string uri = "data:";
  // Reserves the final size at once: 8 is the length of ";base64,", and each started group of 3
  // bytes takes 4 characters, so 4 bytes need (4 + 2) / 3 * 4 = 8.
  uri.reserve(uri.size() + mime.size() + 8 + (bytes.size() + 2) / 3 * 4);
  uri.append(mime).append(";base64,").append(base64_encode(bytes));
  return uri;
}

std::expected<std::string, std::string> file_to_data_uri(const std::string& path) {
  auto bytes = read_binary_file_impl(path);
  // A failed read passes its error on unchanged, and no URI is built.
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return data_uri(guess_mime(path), *bytes);
}

}  // namespace tiru

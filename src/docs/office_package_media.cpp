// Pictures of a package, one at a time, for the "office" scheme.
#include <array>
#include <utility>

#include "core/utf8.h"
#include "docs/office_package.h"

namespace tiru::office_package {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kPictureTypes{{
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"bmp", "image/bmp"},
    {"svg", "image/svg+xml"},
    {"webp", "image/webp"},
}};

// By the text after the entry name's last point, ASCII lower-cased.
std::string_view picture_mime(std::string_view entry_name) {
  // The last point decides: "image1.PNG" gives "png". For "a.b/c" the extension is "b/c", which
  // matches nothing and falls to the general type.
  const auto dot = entry_name.rfind('.');
  if (dot != std::string_view::npos) {
    std::string extension(entry_name.substr(dot + 1));
    for (char& c : extension)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const auto& [known, mime] : kPictureTypes)
      if (known == extension) return mime;
  }
  return "application/octet-stream";
}

// The answer is -1 for any other character, so callers must test it before they shift.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const char* const kInvalidUrl = "invalid Office URL";

}  // namespace

// Two digits make a byte, the high half first: "2f" gives 2 * 16 + 15 = 47, which is "/". One bad
// pair fails the whole text, and an odd length is refused before the loop so that hex[i + 1]
// exists.
std::expected<std::string, std::string> unhex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::unexpected(std::string(kInvalidUrl));
  std::string text;
  text.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = hex_digit(hex[i]);
    const int low = hex_digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::unexpected(std::string(kInvalidUrl));
    text.push_back(static_cast<char>(high << 4 | low));
  }
  // Checked over the whole text, since one character may span several pairs.
  if (auto error = find_utf8_error(text)) return std::unexpected(describe_utf8_error(*error));
  return text;
}

// Splits the URL path into package and entry, checks both, and then opens the package anew for
// this one picture. "/2f61.62" names entry "b" of package "/a" and is refused, since "b" is not a
// media part.
std::expected<Media, std::string> media(std::string_view url_path) {
  while (url_path.starts_with('/')) url_path.remove_prefix(1);
  // A point is no hex digit, so the first one is the separator; a second one makes unhex fail.
  const auto dot = url_path.find('.');
  if (dot == std::string_view::npos) return std::unexpected(std::string(kInvalidUrl));
  auto package_path = unhex(url_path.substr(0, dot));
  if (!package_path) return std::unexpected(std::move(package_path.error()));
  auto entry_name = unhex(url_path.substr(dot + 1));
  if (!entry_name) return std::unexpected(std::move(entry_name.error()));
  if (!is_media_part(*entry_name)) return std::unexpected(std::string("not an Office media part"));
  // Tested before archive, so a path that was not indexed is refused without its file being
  // opened.
  if (!was_indexed(*package_path)) return std::unexpected(std::string("Office package was not opened in this run"));
  // The view refers to static text, so it outlives entry_name and can go out in Media.
  const std::string_view mime = picture_mime(*entry_name);

  auto package = archive(*package_path);
  if (!package) return std::unexpected(std::move(package.error()));
  auto index = package->locate(*entry_name);
  if (!index) return std::unexpected(std::move(index.error()));
  auto info = package->info(*index);
  if (!info) return std::unexpected(std::move(info.error()));
  if (info->declared_size > kImageLimit) return std::unexpected(std::string("Office image exceeds the per-image limit"));
  auto entry = package->open_entry(*index);
  if (!entry) return std::unexpected(std::move(entry.error()));
  auto bytes = entry->read_at_most(kImageLimit);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  if (bytes->size() > kImageLimit) return std::unexpected(std::string("Office image expands beyond the safe limit"));
  return Media{std::move(*bytes), mime};
}

}  // namespace tiru::office_package

/*
 * Turns a path from the interface into encoded image bytes, with failures passed back as short
 * code strings. Both commands go through validate_path, which tests the path, then the extension,
 * then the file's header, so the decoder sees only files that passed all three. Decoding and
 * encoding are left to heic_image.
 */
#include "docs/heic.h"

#include "core/paths.h"
#include "docs/heic_file_check.h"
#include "docs/heic_image.h"
#include "files/plain_file_access.h"

namespace tiru::heic {

std::optional<std::string> validate_path(const std::string& path) {
  if (auto ok = check_path(path); !ok) return ok.error();
  auto ext = image_file::extension(path);
  if (!ext || (*ext != "heic" && *ext != "heif")) return "unsupported-format";
  return image_file::check_file(path, true);
}

std::expected<Bytes, std::string> converted_bytes(const std::string& path, const std::string& fmt) {
  const std::string lower = image_file::ascii_lower(fmt);
  if (lower != "jpeg" && lower != "jpg" && lower != "png") return std::unexpected<std::string>("unsupported-format");
  if (auto failure = validate_path(path)) return std::unexpected(*failure);
  return heic_image::convert(path, lower == "png");
}

std::expected<RawBody, std::string> read_heic_preview(const std::string& path, const std::optional<bool>& full) {
  if (auto failure = validate_path(path)) return std::unexpected(*failure);
  // An absent `full` counts as false, so the preview is bounded to 8192 pixels on its longer side;
  // only an explicit true asks for full size, which then falls under the full-decode limit.
  auto jpeg = heic_image::jpeg(path, !full.value_or(false), preview_bound);
  if (!jpeg) return std::unexpected(jpeg.error());
  return RawBody{std::move(*jpeg)};
}

std::expected<void, std::string> convert_heic(const std::string& src, const std::string& dst, const std::string& fmt) {
  if (auto ok = check_path(dst); !ok) return ok;  // refused before the photo is decoded
  auto bytes = converted_bytes(src, fmt);
  if (!bytes) return std::unexpected(bytes.error());
  return write_binary_file_impl(dst, *bytes);
}

}  // namespace tiru::heic

/*
 * Decodes an image from base64 and passes it to recognize, answering undecodable or empty data
 * with an error first.
 */
#include "docs/ocr.h"

#include "core/base64.h"

namespace tiru::ocr {

std::expected<std::vector<std::string>, std::string> ocr_image(const std::string& data) {
  auto bytes = base64_decode(data);
  if (!bytes) return std::unexpected("ocr-bad-data");
  if (bytes->empty()) return std::unexpected("ocr-empty-image");
  return recognize(*bytes);
}

}  // namespace tiru::ocr

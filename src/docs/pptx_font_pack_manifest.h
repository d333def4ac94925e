#pragma once
// "manifest.json" of the PPTX font pack as its JSON reader sees it.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tiru {

struct PptxFontPackEntry {
  std::string family;
  std::string file;
  std::optional<std::uint16_t> weight;
  std::optional<std::string> style;
};

struct PptxFontPackManifest {
  std::uint32_t version = 0;
  bool licenseAcknowledged = false;
  std::vector<PptxFontPackEntry> fonts;
};

// The whole text must be one such object; keys other than the record's are ignored, a key of the record
// given twice is refused. The error is the reader's reason.
std::expected<PptxFontPackManifest, std::string> parse_pptx_font_pack_manifest(std::string_view text);

}  // namespace tiru

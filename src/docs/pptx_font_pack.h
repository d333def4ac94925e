#pragma once
// The PPTX font pack: font files the user placed in "pptx-fonts" of the data folder, described by its
// "manifest.json", checked without reading the fonts, for the presentation view.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "core/json.h"

namespace tiru {

struct PptxManagedFontFile {
  std::string family;
  std::string path;
  std::uint16_t weight = 400;
  std::string style;
};
void to_json(Json& j, const PptxManagedFontFile& font);

struct PptxManagedFontPack {
  std::vector<PptxManagedFontFile> fonts;
  std::vector<std::string> warnings;
};
void to_json(Json& j, const PptxManagedFontPack& pack);

inline constexpr std::size_t kMaxPackEntries = 64;
inline constexpr std::size_t kMaxFamilyBytes = 200;
inline constexpr std::uint64_t kMaxFontFileBytes = 33'554'432;
inline constexpr std::uint64_t kMaxPackBytes = 167'772'160;

// Reads only that folder and touches nothing on disk. Every problem of an entry is a warning; only an
// unreadable, unparsable or unsupported manifest fails.
std::expected<PptxManagedFontPack, std::string> read_pptx_font_pack_from_dir(const std::string& folder);

// Command: the data folder's "pptx-fonts", created with its parents first.
std::expected<PptxManagedFontPack, std::string> read_pptx_font_pack();

}  // namespace tiru

/*
 * Turns the font folder's manifest into a list of usable fonts plus warnings about what was left
 * out. The manifest is read and parsed first, and its version and licence flag are checked before
 * any entry is looked at. Each entry then passes through one builder, which carries the total size
 * and the family, weight and style combinations taken so far, so the order of entries decides
 * which ones are kept.
 */
#include "docs/pptx_font_pack.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <set>
#include <tuple>

#include "core/create_dir_all.h"
#include "core/paths.h"
#include "core/sys.h"
#include "core/sys_error.h"
#include "core/utf8.h"
#include "core/whole_file.h"
#include "docs/audio_meta_trim.h"
#include "docs/heic_file_check.h"
#include "docs/pptx_font_pack_manifest.h"
#include "files/data_folder.h"

namespace tiru {

namespace {

constexpr std::array<std::string_view, 4> kFontExtensions{"woff2", "woff", "ttf", "otf"};
constexpr std::array<std::string_view, 3> kStyles{"normal", "italic", "oblique"};

// U+0000 to U+001F and U+007F to U+009F, in valid UTF-8.
bool has_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    // U+0080 to U+009F are encoded as C2 80 to C2 9F. In valid UTF-8 the byte after C2 is at least
    // 80, so the upper bound is enough.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
  }
  return false;
}

// Bytes outside A to Z stay as they are, so UTF-8 sequences survive.
std::string ascii_lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool is_one_of(std::string_view value, std::span<const std::string_view> allowed) {
  return std::ranges::find(allowed, value) != allowed.end();
}

// The checks of one pack, in manifest order.
class PackBuilder {
 public:
  explicit PackBuilder(const std::string& folder) : folder_(folder) {}

  // Stops at the first failed check with one warning. `position` counts from 1 and names the entry
  // while its family is not yet known to be printable.
  void consider(const PptxFontPackEntry& entry, std::size_t position) {
    const std::string family(trim_unicode_space(entry.family));
    if (family.empty() || family.size() > kMaxFamilyBytes || has_control_character(family))
      return warn(fmt::format("第 {} 项字体家族名无效，已跳过", position));
    if (!check_data_name(entry.file)) return warn(fmt::format("字体 {} 的文件名越出受控目录，已跳过", family));
    const auto extension = image_file::extension(entry.file);
    if (!extension || !is_one_of(*extension, kFontExtensions))
      return warn(fmt::format("字体 {} 的文件类型不受支持，已跳过", family));
    const std::uint16_t weight = entry.weight.value_or(400);
    if (weight < 1 || weight > 1000) return warn(fmt::format("字体 {} 的 weight 不在 1..1000，已跳过", family));
    const std::string style = ascii_lower(entry.style.value_or("normal"));
    if (!is_one_of(style, kStyles)) return warn(fmt::format("字体 {} 的 style 无效，已跳过", family));

    const std::string path = join_path(folder_, entry.file);
    struct stat status;
    // A symbolic link is refused even when it leads to a font.
    if (sys().lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
      return warn(fmt::format("字体 {} 的文件不存在或不是普通文件，已跳过", family));
    const auto size = static_cast<std::uint64_t>(status.st_size);
    // `total_` never exceeds the pack limit and `size` is bounded first, so the sum cannot
    // overflow. Five files of 33,554,432 bytes fill the pack exactly. A file that does not fit
    // adds nothing, so a smaller one after it may still be taken.
    if (size > kMaxFontFileBytes || total_ + size > kMaxPackBytes)
      return warn(fmt::format("字体 {} 超过安全大小限制，已跳过", family));
    // Last of the checks, because it also records the key: an entry refused earlier must not block
    // a later good one. "Italic" and "italic" collide after lowering, but family names are
    // compared with their case.
    if (!seen_.emplace(family, weight, style).second)
      return warn(fmt::format("字体 {} 的同字重/样式重复，后项已跳过", family));
    total_ += size;
    pack_.fonts.push_back({family, utf8_lossy(path), weight, style});
  }

  void warn(std::string text) { pack_.warnings.push_back(std::move(text)); }
  PptxManagedFontPack take() && { return std::move(pack_); }

 private:
  // A reference, so the folder string must outlive the builder.
  const std::string& folder_;
  PptxManagedFontPack pack_;
  std::set<std::tuple<std::string, std::uint16_t, std::string>> seen_;
  std::uint64_t total_ = 0;
};

}  // namespace

void to_json(Json& j, const PptxManagedFontFile& font) {
  j = Json{{"family", font.family}, {"path", font.path}, {"weight", font.weight}, {"style", font.style}};
}

void to_json(Json& j, const PptxManagedFontPack& pack) { j = Json{{"fonts", pack.fonts}, {"warnings", pack.warnings}}; }

std::expected<PptxManagedFontPack, std::string> read_pptx_font_pack_from_dir(const std::string& folder) {
  auto text = read_utf8_file(join_path(folder, "manifest.json"));
  if (!text) {
    // A missing manifest means that no pack is installed, which gives an empty pack without a
    // warning.
    if (text.error().error_number == ENOENT) return PptxManagedFontPack{};
    return std::unexpected(std::move(text.error().text));
  }
  auto manifest = parse_pptx_font_pack_manifest(*text);
  if (!manifest) return std::unexpected(fmt::format("PPTX 字体包 manifest.json 无效：{}", manifest.error()));
  if (manifest->version != 1) return std::unexpected(fmt::format("不支持的 PPTX 字体包版本：{}", manifest->version));
  if (!manifest->licenseAcknowledged)
    return PptxManagedFontPack{{}, {"字体包未确认合法来源（licenseAcknowledged 不是 true），已全部跳过"}};

  PackBuilder builder(folder);
  for (std::size_t n = 1; n <= manifest->fonts.size(); ++n) {
    // Refused entries count towards the limit too. Entry 65 adds a single warning for all the
    // rest.
    if (n > kMaxPackEntries) {
      builder.warn(fmt::format("字体数量超过 {}，后续条目已跳过", kMaxPackEntries));
      break;
    }
    builder.consider(manifest->fonts[n - 1], n);
  }
  return std::move(builder).take();
}

std::expected<PptxManagedFontPack, std::string> read_pptx_font_pack() {
  auto data_folder = ensure_tiru_dir();
  if (!data_folder) return std::unexpected(std::move(data_folder.error()));
  const std::string folder = join_path(*data_folder, "pptx-fonts");
  if (auto made = create_dir_all(folder, 0777); !made) return std::unexpected(system_error_text(made.error()));
  return read_pptx_font_pack_from_dir(folder);
}

}  // namespace tiru

// The PPTX font pack: manifest rules, entry warnings and the size limits, on a generated "pptx-fonts" folder.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "docs/pptx_font_pack.h"
#include "media_fixtures.h"

namespace tiru {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;
constexpr std::uint64_t MiB = 1 << 20;

// A pack folder that a test fills and reads repeatedly: a new manifest replaces the last one,
// while font files pile up. `folder` is initialised from `dir`, so `dir` has to be declared first.
struct Pack {
  TempDir dir;
  std::string folder = dir.path().string();

  // The files hold zeros and still get accepted below, so a test passes on name, file type and
  // size, not on real font data.
  void font(const std::string& name, std::uint64_t size = 100) {
    testing::write_bytes((dir / name), {});
    fs::resize_file((dir / name), size);
  }
  void manifest(const Json& value) { manifest_text(value.dump()); }
  // Takes raw text so that a test can write what a Json value cannot hold, such as duplicate keys
  // or a cut-off object.
  void manifest_text(const std::string& text) { testing::write_bytes((dir / "manifest.json"), Bytes(text.begin(), text.end())); }
  // For tests that expect a pack; an error becomes an exception carrying its text.
  PptxManagedFontPack read() {
    auto pack = read_pptx_font_pack_from_dir(folder);
    if (!pack) throw std::runtime_error(pack.error());
    return *pack;
  }
  // For tests that expect a failure. A successful read answers "read", so an unexpected success
  // shows up as a plain mismatch.
  std::string error() {
    auto pack = read_pptx_font_pack_from_dir(folder);
    return pack ? "read" : pack.error();
  }
};

// Passes the manifest-level checks, so the outcome depends on the entries alone.
Json manifest_of(const Json& fonts) { return Json{{"version", 1}, {"licenseAcknowledged", true}, {"fonts", fonts}}; }

std::vector<std::string> families(const PptxManagedFontPack& pack) {
  std::vector<std::string> out;
  for (const auto& font : pack.fonts) out.push_back(font.family);
  return out;
}

TEST(PptxFontPack, ManifestLevelAnswers) {
  Pack p;
  // A folder without manifest.json is an empty pack with no warning, not an error.
  EXPECT_EQ(Json(p.read()), Json::parse(R"({"fonts": [], "warnings": []})"));

  struct Case {
    std::string manifest;
    std::string error;
  };
  // These errors refuse the whole manifest, unlike the entry warnings in the next test. In the
  // first row both the version and the licence flag are wrong, and the version is what gets
  // reported. Weights -1 and 70000 do not fit a u16 (0..65535) and fail here, while 1001 does fit
  // and costs just its own entry in EntryWarnings.
  const std::vector<Case> cases{
      {R"({"version": 2, "licenseAcknowledged": false, "fonts": []})", "不支持的 PPTX 字体包版本：2"},
      {R"({"version": 1, "fonts": []})", "PPTX 字体包 manifest.json 无效：missing field `licenseAcknowledged`"},
      {R"({"version": 1, "version": 1, "licenseAcknowledged": true, "fonts": []})",
       "PPTX 字体包 manifest.json 无效：duplicate field `version`"},
      {R"({"version": 1, "licenseAcknowledged": true, "fonts": [{"family": "A", "file": "a.ttf", "file": "b.ttf"}]})",
       "PPTX 字体包 manifest.json 无效：duplicate field `file`"},
      {R"({"version": 1, "licenseAcknowledged": true, "fonts": {}})",
       "PPTX 字体包 manifest.json 无效：invalid type: map, expected a sequence"},
      {R"([1, true, []])", "PPTX 字体包 manifest.json 无效：invalid type: sequence, expected struct PptxFontPackManifest"},
      {R"({"version": 1, "licenseAcknowledged": true, "fonts": [3]})",
       "PPTX 字体包 manifest.json 无效：invalid type: integer `3`, expected struct PptxFontPackEntry"},
      {R"({"version": 1, "licenseAcknowledged": true, "fonts": [{"family": "A", "file": "a.ttf", "weight": -1}]})",
       "PPTX 字体包 manifest.json 无效：invalid value: integer `-1`, expected u16"},
      {R"({"version": 1, "licenseAcknowledged": true, "fonts": [{"family": "A", "file": "a.ttf", "weight": 70000}]})",
       "PPTX 字体包 manifest.json 无效：invalid value: integer `70000`, expected u16"},
      {R"({"version": 1, "licenseAcknowledged": true, "fonts": [{"family": "A", "file": "a.ttf", "weight": 400.5}]})",
       "PPTX 字体包 manifest.json 无效：invalid type: floating point `400.5`, expected u16"},
  };
  for (const auto& c : cases) {
    p.manifest_text(c.manifest);
    EXPECT_EQ(p.error(), c.error) << c.manifest;
  }
  // The parser's own detail follows the prefix, so the prefix alone is compared.
  p.manifest_text("{\"version\": 1,");
  EXPECT_TRUE(p.error().starts_with("PPTX 字体包 manifest.json 无效：parse error")) << p.error();
  // Whitespace after the closing brace is allowed.
  p.manifest_text("{\"version\": 1, \"licenseAcknowledged\": true, \"fonts\": []} \n");
  EXPECT_EQ(p.error(), "read");
  // FF cannot occur in UTF-8. The answer lacks the manifest prefix of the other errors, which
  // keeps an encoding failure apart from a JSON one.
  testing::write_bytes((p.dir / "manifest.json"), Bytes{'{', 0xFF, '}'});
  EXPECT_EQ(p.error(), "stream did not contain valid UTF-8");

  p.font("a.ttf");
  // The entry is good and its file exists, so the empty list comes from the licence flag alone.
  // That is a warning, not an error.
  p.manifest(Json{{"version", 1}, {"licenseAcknowledged", false}, {"fonts", {{{"family", "A"}, {"file", "a.ttf"}}}}});
  EXPECT_EQ(Json(p.read()), Json::parse(R"({"fonts": [], "warnings": ["字体包未确认合法来源（licenseAcknowledged 不是 true），已全部跳过"]})"));
}

TEST(PptxFontPack, EntryWarnings) {
  Pack p;
  // a.ttf and A.TTF are two files, so this needs a case-sensitive file system.
  for (const std::string name : {"a.ttf", "A.TTF", "a.eot", "noext", "b.woff2", "c.otf", "d.woff"}) p.font(name);
  fs::create_directory(p.dir.path() / "folder.ttf");
  // The link's target is a good font, yet the entry is refused: a link does not count as a regular
  // file.
  fs::create_symlink((p.dir / "a.ttf"), (p.dir / "link.ttf"));
  // The name is only 67 characters long but is refused, as its length is judged in bytes.
  std::string wide;
  for (int i = 0; i < 67; ++i) wide += "字";  // 201 bytes

  // Names are trimmed, including the wide space U+3000, so the first is empty. "a..ttf" is refused
  // for its two dots although it leaves no folder. Weights 1 and 1000 are both allowed, and null
  // counts as absent, giving 400 and normal. Style ignores case but is not trimmed, so " italic"
  // fails. Family, weight and style together form the key: the second Italic/400/italic is
  // dropped, while oblique, or the family "italic" in lower case, is a different key.
  p.manifest(manifest_of(Json::array({
      {{"family", " \u3000 "}, {"file", "a.ttf"}},
      {{"family", wide}, {"file", "a.ttf"}},
      {{"family", "Tab\tName"}, {"file", "a.ttf"}},
      {{"family", "  Spaced  "}, {"file", "A.TTF"}},
      {{"family", "Sub"}, {"file", "sub/a.ttf"}},
      {{"family", "Up"}, {"file", "../a.ttf"}},
      {{"family", "Dots"}, {"file", "a..ttf"}},
      {{"family", "Empty"}, {"file", ""}},
      {{"family", "Eot"}, {"file", "a.eot"}},
      {{"family", "NoExt"}, {"file", "noext"}},
      {{"family", "W0"}, {"file", "a.ttf"}, {"weight", 0}},
      {{"family", "W1001"}, {"file", "a.ttf"}, {"weight", 1001}},
      {{"family", "W1"}, {"file", "a.ttf"}, {"weight", 1}},
      {{"family", "W1000"}, {"file", "b.woff2"}, {"weight", 1000}},
      {{"family", "Null"}, {"file", "c.otf"}, {"weight", nullptr}, {"style", nullptr}},
      {{"family", "Italic"}, {"file", "d.woff"}, {"style", "Italic"}},
      {{"family", "Space"}, {"file", "a.ttf"}, {"style", " italic"}},
      {{"family", "Missing"}, {"file", "missing.ttf"}},
      {{"family", "Folder"}, {"file", "folder.ttf"}},
      {{"family", "Link"}, {"file", "link.ttf"}},
      {{"family", "Italic"}, {"file", "a.ttf"}, {"style", "italic"}},
      {{"family", "Italic"}, {"file", "a.ttf"}, {"style", "oblique"}},
      {{"family", "italic"}, {"file", "a.ttf"}, {"style", "italic"}},
  })));
  // Doubled braces are literal for fmt, and {0} is the folder. Entries without a usable name are
  // reported by position, counting from 1; the others by family.
  const Json expected = Json::parse(fmt::format(R"({{
    "fonts": [
      {{"family": "Spaced", "path": "{0}/A.TTF", "weight": 400, "style": "normal"}},
      {{"family": "W1", "path": "{0}/a.ttf", "weight": 1, "style": "normal"}},
      {{"family": "W1000", "path": "{0}/b.woff2", "weight": 1000, "style": "normal"}},
      {{"family": "Null", "path": "{0}/c.otf", "weight": 400, "style": "normal"}},
      {{"family": "Italic", "path": "{0}/d.woff", "weight": 400, "style": "italic"}},
      {{"family": "Italic", "path": "{0}/a.ttf", "weight": 400, "style": "oblique"}},
      {{"family": "italic", "path": "{0}/a.ttf", "weight": 400, "style": "italic"}}
    ],
    "warnings": [
      "第 1 项字体家族名无效，已跳过",
      "第 2 项字体家族名无效，已跳过",
      "第 3 项字体家族名无效，已跳过",
      "字体 Sub 的文件名越出受控目录，已跳过",
      "字体 Up 的文件名越出受控目录，已跳过",
      "字体 Dots 的文件名越出受控目录，已跳过",
      "字体 Empty 的文件名越出受控目录，已跳过",
      "字体 Eot 的文件类型不受支持，已跳过",
      "字体 NoExt 的文件类型不受支持，已跳过",
      "字体 W0 的 weight 不在 1..1000，已跳过",
      "字体 W1001 的 weight 不在 1..1000，已跳过",
      "字体 Space 的 style 无效，已跳过",
      "字体 Missing 的文件不存在或不是普通文件，已跳过",
      "字体 Folder 的文件不存在或不是普通文件，已跳过",
      "字体 Link 的文件不存在或不是普通文件，已跳过",
      "字体 Italic 的同字重/样式重复，后项已跳过"
    ]}})",
                                                p.folder));
  // Compares both arrays whole, so fonts and warnings must also come in manifest order.
  EXPECT_EQ(Json(p.read()), expected);
}

TEST(PptxFontPack, CountAndSizeLimits) {
  Pack p;
  p.font("a.ttf");
  Json fonts = Json::array();
  // All 70 entries share one file, so the limit counts entries, not files. The first 64 stay and
  // the last six bring one warning between them. At 100 bytes each they are far from the size
  // limits.
  for (int i = 1; i <= 70; ++i) fonts.push_back({{"family", "F" + std::to_string(i)}, {"file", "a.ttf"}});
  p.manifest(manifest_of(fonts));
  auto pack = p.read();
  EXPECT_EQ(pack.fonts.size(), 64u);
  EXPECT_EQ(pack.warnings, std::vector<std::string>{"字体数量超过 64，后续条目已跳过"});

  // Exactly 32 MiB is allowed for one file, and one byte more is not.
  p.font("exact.ttf", 32 * MiB);
  p.font("over.ttf", 32 * MiB + 1);
  p.font("empty.ttf", 0);
  p.font("small.ttf", 1);
  Json sized = Json::array({{{"family", "Over"}, {"file", "over.ttf"}}});
  // Over is skipped and adds nothing to the total. Five times 32 MiB then reaches 160 MiB, which
  // still passes, although it is the same file each time. Small's single byte goes over, while
  // Empty adds 0 and gets in.
  for (int i = 1; i <= 5; ++i) sized.push_back({{"family", "E" + std::to_string(i)}, {"file", "exact.ttf"}});
  sized.push_back({{"family", "Small"}, {"file", "small.ttf"}});
  sized.push_back({{"family", "Empty"}, {"file", "empty.ttf"}});
  p.manifest(manifest_of(sized));
  pack = p.read();
  EXPECT_EQ(families(pack), (std::vector<std::string>{"E1", "E2", "E3", "E4", "E5", "Empty"}));
  EXPECT_EQ(pack.warnings, (std::vector<std::string>{"字体 Over 超过安全大小限制，已跳过", "字体 Small 超过安全大小限制，已跳过"}));

  // A file skipped for the total lets a later one that still fits through; a skipped entry blocks no key.
  p.manifest(manifest_of(Json::array({
      {{"family", "E1"}, {"file", "exact.ttf"}}, {{"family", "E2"}, {"file", "exact.ttf"}},
      {{"family", "E3"}, {"file", "exact.ttf"}}, {{"family", "E4"}, {"file", "exact.ttf"}},
      {{"family", "Dup"}, {"file", "missing.ttf"}}, {{"family", "Dup"}, {"file", "exact.ttf"}},
      {{"family", "Late"}, {"file", "exact.ttf"}}, {{"family", "Tiny"}, {"file", "small.ttf"}},
  })));
  // E1 to E4 take 128 MiB. The first Dup has no file, so it neither uses space nor claims the key,
  // and the second Dup brings the total to 160 MiB. Nothing is left for Late or even the one byte
  // of Tiny.
  pack = p.read();
  EXPECT_EQ(families(pack), (std::vector<std::string>{"E1", "E2", "E3", "E4", "Dup"}));
  EXPECT_EQ(pack.warnings, (std::vector<std::string>{"字体 Dup 的文件不存在或不是普通文件，已跳过",
                                                     "字体 Late 超过安全大小限制，已跳过", "字体 Tiny 超过安全大小限制，已跳过"}));
}

TEST(PptxFontPack, CommandCreatesTheFolder) {
  TempDir home;
  const char* previous = std::getenv("TIRU_HOME");
  ::setenv("TIRU_HOME", (home.path() / "data").c_str(), 1);
  testing::CommandHarness h;
  // The home's "data" folder does not exist yet, so the command has to create it as well as
  // pptx-fonts inside it.
  auto answer = h.call("read_pptx_font_pack");
  // Comes before the ASSERT, which leaves the test on failure and would skip this step.
  if (previous) ::setenv("TIRU_HOME", previous, 1);
  else ::unsetenv("TIRU_HOME");
  ASSERT_EQ(answer->kind, Reply::Kind::json) << answer->error;
  // The newly made folder has no manifest and reads as an empty pack.
  EXPECT_EQ(answer->value, Json::parse(R"({"fonts": [], "warnings": []})"));
  EXPECT_TRUE(fs::is_directory(home.path() / "data" / "pptx-fonts"));
}

}  // namespace
}  // namespace tiru

/*
 * Renders known text to pictures and checks what recognition gives back, both through the
 * ocr_image command and by calling ocr::recognize directly. The command takes base64 in a "data"
 * field and answers a JSON array of lines; the direct call takes the file's bytes and returns the
 * lines or an error text. Failures are pinned by exact string, or by prefix where the detail is
 * left open.
 */
#include "docs/ocr.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "core/base64.h"
#include "media_fixtures.h"
#include "support/command_harness.h"

namespace tiru {
namespace {

using namespace testing;

const std::string latin_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string cjk_font = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Black text on white, one annotation per line, rendered by ImageMagick.
std::string text_image(const TempDir& dir, const std::string& name,
                       const std::vector<std::pair<std::string, std::string>>& lines) {
  // Two lines give a 900x240 canvas with baselines at 80 and 180. The texts go between single
  // quotes in the shell command, so they must not contain one.
  std::string command = magick("convert") + " -size 900x" + std::to_string(100 * lines.size() + 40) +
                        " xc:white -fill black -pointsize 44";
  for (std::size_t i = 0; i < lines.size(); ++i)
    command += " -font " + lines[i].first + " -annotate +40+" + std::to_string(80 + 100 * i) + " '" +
               lines[i].second + "'";
  run(command + " " + (dir / name));
  return (dir / name);
}

Json data_of(const std::string& path) { return Json{{"data", base64_encode(read_bytes(path))}}; }

TEST(Ocr, RecognisesEnglishAndChineseLinesInReadingOrder) {
  TempDir dir;
  auto image = text_image(dir, "text.png", {{latin_font, "Hello world"}, {cjk_font, "你好世界"}});
  CommandHarness h;
  auto reply = call_one(h, "ocr_image", data_of(image));
  ASSERT_EQ(reply.kind, Reply::Kind::json) << reply.error;
  EXPECT_EQ(reply.value, Json::array({"Hello world", "你好世界"}));
}

TEST(Ocr, RecognisesTraditionalChinese) {
  TempDir dir;
  auto image = text_image(dir, "traditional.png", {{cjk_font, "Hello 你好"}, {cjk_font, "繁體中文"}});
  auto lines = ocr::recognize(read_bytes(image));
  ASSERT_TRUE(lines) << lines.error();
  // The match is exact, so a simplified 体 in place of 體 fails.
  EXPECT_EQ(*lines, (std::vector<std::string>{"Hello 你好", "繁體中文"}));
}

TEST(Ocr, PictureWithoutTextAnswersNoLines) {
  TempDir dir;
  // The circle's radius is 60, from the centre (150,100) to (150,160). Ink without text is a
  // success with an empty array, not an error.
  run(magick("convert") + " -size 300x200 xc:white -fill gray -draw 'circle 150,100 150,160' " + (dir / "blank.png"));
  CommandHarness h;
  auto reply = call_one(h, "ocr_image", data_of((dir / "blank.png")));
  ASSERT_EQ(reply.kind, Reply::Kind::json) << reply.error;
  EXPECT_EQ(reply.value, Json::array());
}

// The second string is valid base64 but for its line break, the third has a data URL prefix, and
// the fourth is "hello" without its final "=". None of these is repaired or skipped over.
TEST(Ocr, RefusesBadDataWithFixedTexts) {
  struct Case {
    std::string data;
    std::string error;
  } cases[] = {
      {"", "ocr-empty-image"},
      {"aGVsbG8g\nd29ybGQ=", "ocr-bad-data"},
      {"data:image/png;base64,iVBORw0KGgo=", "ocr-bad-data"},
      {"aGVsbG8", "ocr-bad-data"},
  };
  CommandHarness h;
  for (const auto& c : cases) {
    auto reply = h.call("ocr_image", Json{{"data", c.data}});
    ASSERT_TRUE(reply->is_error()) << c.data;
    EXPECT_EQ(reply->error, c.error) << c.data;
  }
}

TEST(Ocr, BytesThatAreNoImageFailWithADescription) {
  CommandHarness h;
  auto reply = h.call("ocr_image", Json{{"data", base64_encode(Bytes{'h', 'e', 'l', 'l', 'o'})}});
  ASSERT_TRUE(reply->is_error());
  EXPECT_TRUE(reply->error.starts_with("ocr-failed: ")) << reply->error;
}

TEST(Ocr, HugeImageIsRefusedFromItsHeader) {
  TempDir dir;
  run(magick("convert") + " -size 8x8 xc:white " + (dir / "small.png"));
  Bytes png = read_bytes((dir / "small.png"));
  // The edits below reach offset 23.
  ASSERT_GT(png.size(), 24u);
  // Width starts at 16, after the 8-byte signature, the chunk length and the type; 0x4E20 is
  // 20000. The chunk's CRC keeps its old value, so the size refusal has to come before any
  // checksum error.
  for (int at : {16, 20}) {  // IHDR width and height: 20000 each; the pixels are never looked at
    png[at] = 0, png[at + 1] = 0, png[at + 2] = 0x4E, png[at + 3] = 0x20;
  }
  auto lines = ocr::recognize(png);
  ASSERT_FALSE(lines);
  EXPECT_EQ(lines.error(), "ocr-failed: the image is too large (20000×20000 pixels)");
}

TEST(Ocr, MissingLanguageDataMakesRecognitionUnavailable) {
  TempDir dir;
  auto image = text_image(dir, "text.png", {{latin_font, "Hello"}});
  // Points at a folder that holds text.png and no language data. The variable is process-wide, so
  // it is cleared before the first ASSERT, which leaves the test on failure.
  setenv("TESSDATA_PREFIX", dir.path().c_str(), 1);
  auto lines = ocr::recognize(read_bytes(image));
  unsetenv("TESSDATA_PREFIX");
  ASSERT_FALSE(lines);
  EXPECT_EQ(lines.error(), "ocr-unavailable");
}

TEST(Ocr, ParallelCallsMatchSerialOnes) {
  TempDir dir;
  std::vector<Payload> payloads;
  // The digit differs from picture to picture, so an answer that lands in the wrong slot shows up.
  for (int i = 0; i < 8; ++i) {
    auto image = text_image(dir, "t" + std::to_string(i) + ".png",
                            {{latin_font, "Line " + std::to_string(i) + " of eight"}, {cjk_font, "第" + std::to_string(i) + "行文字"}});
    payloads.emplace_back(data_of(image));
  }
  CommandHarness h;
  std::vector<Reply> serial;
  // Here a call is answered before the next is sent; call_all below sends all eight first, so they
  // can overlap.
  for (const auto& p : payloads) serial.push_back(call_one(h, "ocr_image", p));
  auto parallel = call_all(h, "ocr_image", payloads);
  for (std::size_t i = 0; i < payloads.size(); ++i) {
    ASSERT_EQ(serial[i].kind, Reply::Kind::json) << serial[i].error;
    EXPECT_EQ(serial[i].value.size(), 2u) << serial[i].value.dump();
    EXPECT_EQ(parallel[i].value, serial[i].value) << i;
  }
}

}  // namespace
}  // namespace tiru

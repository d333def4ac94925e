// HTML source: byte-order marks, charset declarations through the label table, UTF-8, windows-1252.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/sys_error.h"
#include "docs/html_source.h"
#include "media_fixtures.h"

namespace tiru {
namespace {

using testing::TempDir;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The low byte of a code unit goes out first, so 中 (U+4E2D) becomes 2D 4E. No byte-order mark is
// written; the cases put one in front themselves.
Bytes utf16le(std::u16string_view text) {
  Bytes out;
  for (char16_t unit : text) {
    out.push_back(static_cast<std::uint8_t>(unit));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return out;
}

// High byte first, so 中 becomes 4E 2D.
Bytes utf16be(std::u16string_view text) {
  Bytes out;
  for (char16_t unit : text) {
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
    out.push_back(static_cast<std::uint8_t>(unit));
  }
  return out;
}

// Keeps the parts in argument order, so a case can mix readable markup with raw bytes that are not
// valid UTF-8.
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(HtmlSource, DecodesByMarkDeclarationUtf8AndWindows1252) {
  const Bytes gbk{0xD6, 0xD0, 0xCE, 0xC4};                     // 中文
  const Bytes shift_jis{0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA};   // 日本語
  const Bytes euc_kr{0xC7, 0xD1};                              // 한
  // Pushes a declaration to offset 8200, past the part searched for one. The GBK bytes D6 D0 CE C4
  // then come out as the windows-1252 letters ÖÐÎÄ.
  const std::string far(8200, ' ');
  struct Case {
    const char* what;
    Bytes bytes;
    std::string text;
  };
  // The rows fix an order of precedence: a byte-order mark beats a declaration, and undeclared
  // bytes are read as UTF-8 if valid, as windows-1252 otherwise. The bytes 00 D8 are the lone
  // surrogate D800 and give one U+FFFD. A replacement label turns the whole text into a single
  // U+FFFD, and an unknown first label is not passed over for the gbk after it.
  const std::vector<Case> cases{
      {"empty", {}, ""},
      {"UTF-16LE mark with a meta charset",
       join({{0xFF, 0xFE}, utf16le(u"<meta charset=\"utf-16\">中")}), "<meta charset=\"utf-16\">中"},
      {"UTF-16BE mark", join({{0xFE, 0xFF}, utf16be(u"<p>中</p>")}), "<p>中</p>"},
      {"UTF-8 mark, then a UTF-16LE mark", join({{0xEF, 0xBB, 0xBF, 0xFF, 0xFE}, utf16le(u"hi")}), "hi"},
      {"UTF-16LE with an unpaired surrogate", join({{0xFF, 0xFE}, utf16le(u"a"), {0x00, 0xD8}, utf16le(u"b")}),
       "a\uFFFDb"},
      {"UTF-8 mark stays out", bytes_of("\xEF\xBB\xBFok"), "ok"},
      {"GBK declared", join({bytes_of("<meta charset=\"GBK\">"), gbk}), "<meta charset=\"GBK\">中文"},
      {"GBK declared after the window",
       join({bytes_of(far + "<meta charset=gbk>"), gbk}), far + "<meta charset=gbk>ÖÐÎÄ"},
      {"Shift_JIS in a content type",
       join({bytes_of("<meta http-equiv=\"Content-Type\" content=\"text/html; Charset = 'Shift_JIS'\">"), shift_jis}),
       "<meta http-equiv=\"Content-Type\" content=\"text/html; Charset = 'Shift_JIS'\">日本語"},
      {"EUC-KR", join({bytes_of("<meta charset=euc-kr>"), euc_kr}), "<meta charset=euc-kr>한"},
      {"latin1 is windows-1252", join({bytes_of("<meta charset=latin1>"), {0x80}}), "<meta charset=latin1>€"},
      {"declared UTF-8 with a bad byte", join({bytes_of("<meta charset=utf-8>"), {0xE9, 'x'}}),
       "<meta charset=utf-8>\uFFFDx"},
      {"GBK with a cut sequence", join({bytes_of("<meta charset=gb2312>"), {0xD6}}), "<meta charset=gb2312>\uFFFD"},
      {"a replacement label", bytes_of("<meta charset=iso-2022-kr>abc"), "\uFFFD"},
      {"no declaration, E9", join({bytes_of("caf"), {0xE9}}), "café"},
      {"only the first declaration counts", join({bytes_of("charset=bogus charset=gbk "), gbk}),
       "charset=bogus charset=gbk ÖÐÎÄ"},
      {"valid UTF-8 without a declaration", bytes_of("<p>中文</p>"), "<p>中文</p>"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_html_bytes(c.bytes), c.text) << c.what;
}

// A file of `size` zero bytes.
std::string sized_file(const TempDir& dir, const std::string& name, std::uintmax_t size) {
  const std::string path = (dir / name);
  testing::write_bytes(path, {});
  // resize_file needs an existing file, hence the empty write before it; the added bytes read as
  // zeros.
  std::filesystem::resize_file(path, size);
  return path;
}

TEST(HtmlSource, SizeLimitAndReadFailures) {
  TempDir dir;
  const std::string exact = sized_file(dir, "exact.html", kHtmlFileLimit);
  const std::string over = sized_file(dir, "over.html", kHtmlFileLimit + 1);
  const std::string fifo = (dir / "fifo.html");
  // A plain open of a FIFO for reading waits for a writer, and none comes here, so this case also
  // demands an answer without such a wait.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  testing::CommandHarness h;
  auto read = h.call("read_html_source", Json{{"path", exact}});
  ASSERT_EQ(read->kind, Reply::Kind::json) << read->error;
  // Zero bytes are valid UTF-8 and decode to one NUL character each, so the text is as long as the
  // file.
  EXPECT_EQ(read->value.get<std::string>().size(), kHtmlFileLimit);

  struct Case {
    std::string path;
    std::string error;
  };
  // The NUL follows the path of a readable file. As a C string it would end there and open
  // exact.html, so the path has to be refused before that.
  const std::vector<Case> cases{
      {over, "HTML file is too large"},
      {(dir / "missing.html"), system_error_text(ENOENT)},
      {dir.path().string(), system_error_text(EISDIR)},
      {fifo, "not a regular file"},
      {exact + std::string(1, '\0'), "path contains a NUL character"},
  };
  for (const auto& c : cases) EXPECT_EQ(h.call("read_html_source", Json{{"path", c.path}})->error, c.error) << c.path;
}

}  // namespace
}  // namespace tiru

// Local references of an HTML page turned into data URIs, and single files as data URIs.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "core/base64.h"
#include "core/sys_error.h"
#include "docs/data_uri.h"
#include "docs/html_inlining.h"
#include "docs/inline_fit.h"
#include "media_fixtures.h"

namespace tiru {
namespace {

using testing::TempDir;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Builds expected values with the project's own base64_encode, so these tests check the form of
// the URI and the choice of type; the encoding itself is checked against a literal in the last
// test.
std::string uri(std::string_view mime, std::string_view content) {
  return fmt::format("data:{};base64,{}", mime, base64_encode(bytes_of(content)));
}

// The eight-byte PNG signature followed by filler. It cannot be decoded as a picture, but the
// signature is enough for the inliner to call it image/png.
constexpr std::string_view kPng = "\x89PNG\r\n\x1A\nPNG-BYTES";
constexpr std::string_view kWoff2 = "wOF2-FONT";

// A page's folder: a picture, a font, a style sheet and a script.
struct Site {
  // The members are set up in this order, so the folder exists before base takes its path and
  // before the constructor fills it. The style sheet refers to img.png itself, which lets a test
  // see whether inlining goes into inlined files.
  TempDir dir;
  std::string base = dir.path().string();
  Site() {
    std::filesystem::create_directories(dir.path() / "fonts");
    std::filesystem::create_directories(dir.path() / "sub");
    testing::write_bytes((dir / "img.png"), bytes_of(kPng));
    testing::write_bytes((dir / "fonts/a.woff2"), bytes_of(kWoff2));
    testing::write_bytes((dir / "style.css"), bytes_of("body{background:url(img.png)}"));
    testing::write_bytes((dir / "sub/app.js"), bytes_of("run()"));
  }
};

TEST(HtmlInlining, ReplacesLocalReferencesAndLeavesTheRest) {
  Site site;
  const std::string png = uri("image/png", kPng);
  const std::string absolute = (site.dir / "img.png");
  struct Case {
    std::string html;
    std::string inlined;  // empty: unchanged
  };
  // Quoted src values are replaced even inside script text, and the result is always in double
  // quotes. The query and fragment are dropped when the file is looked up. Scripts, srcset,
  // unquoted values and plain links stay. An inlined style sheet keeps its own url(img.png) as
  // written, so inlining goes one level deep. In the LINK case only data-href changes and the href
  // before it stays.
  const std::vector<Case> cases{
      {"<img SRC = 'img.png'>", "<img SRC = \"" + png + "\">"},
      {"<img data-src=\"img.png\">", "<img data-src=\"" + png + "\">"},
      {"<script>el.src = \"img.png\";</script>", "<script>el.src = \"" + png + "\";</script>"},
      {"<script src=\"sub/app.js\"></script>", ""},
      {"<img src=\"img.png?v=2#top\">", "<img src=\"" + png + "\">"},
      {"<img src=\"" + absolute + "\">", "<img src=\"" + png + "\">"},
      {"<img src=\"sub/../img.png\">", "<img src=\"" + png + "\">"},
      {"<img src=\" img.png \">", "<img src=\"" + png + "\">"},
      {"<img src=img.png>", ""},
      {"<img srcset=\"img.png 2x\">", ""},
      {"<img src=\"missing.png\">", ""},
      {"<img src=\"\">", ""},
      {"<p style=\"font: url(fonts/a.woff2)\">", "<p style=\"font: url(\"" + uri("font/woff2", kWoff2) + "\")\">"},
      {"<style>a{b:URL( 'img.png' )}</style>", "<style>a{b:url(\"" + png + "\")}</style>"},
      {"<style>a{b:url()} c{d:url(#clip)}</style>", ""},
      {"<link rel=\"stylesheet\" href='style.css'>",
       "<link rel=\"stylesheet\" href=\"" + uri("text/css", "body{background:url(img.png)}") + "\">"},
      {"<LINK href=\"style.css\" data-href=\"img.png\">", "<LINK href=\"style.css\" data-href=\"" + png + "\">"},
      {"<a href=\"img.png\">", ""},
  };
  for (const auto& c : cases) {
    const std::string expected = c.inlined.empty() ? c.html : c.inlined;
    const std::string inlined = inline_html_assets(c.html, site.base);
    EXPECT_EQ(inlined, expected) << c.html;
    // A second run must change nothing: the data URIs from the first run are not taken for local
    // references again.
    EXPECT_EQ(inline_html_assets(inlined, site.base), inlined) << "again: " << c.html;
  }
}

// Even where a file of that name exists.
TEST(HtmlInlining, RemoteAndSpecialReferencesStay) {
  Site site;
  std::filesystem::create_directories(site.dir.path() / "http:");
  std::filesystem::create_directories(site.dir.path() / "https:");
  std::filesystem::create_directories(site.dir.path() / "HTTP:");
  for (const std::string name : {"http:/img.png", "https:/img.png", "HTTP:/img.png", "data:img.png", "mailto:img.png",
                                 "javascript:img.png", "blob:img.png"})
    testing::write_bytes((site.dir / name), bytes_of(kPng));
  for (const std::string prefix : {"http://", "https://", "//", "#", "data:", "mailto:", "javascript:", "blob:"}) {
    const std::string html = "<img src=\"" + prefix + "img.png\">";
    EXPECT_EQ(inline_html_assets(html, site.base), html) << prefix;
  }
  // Upper case is no remote prefix: such a reference is a local path like any other.
  EXPECT_EQ(inline_html_assets("<img src=\"HTTP://img.png\">", site.base),
            "<img src=\"" + uri("image/png", kPng) + "\">");
}

// A page could otherwise carry away any file the user can read, as data its own scripts see.
TEST(HtmlInlining, OnlyPicturesFontsAndStyleSheetsOutsidePrivateAndSystemFoldersAreInlined) {
  Site site;
  // A temporary folder that only plays the part of a home; HOME is not set to it here. The refusal
  // therefore has to follow from the .ssh folder in the path.
  TempDir home;
  std::filesystem::create_directories(home.path() / ".ssh");
  testing::write_bytes((home / ".ssh/id_ed25519"), bytes_of("PRIVATE KEY"));
  // A real picture signature in a private folder: the type would be allowed, so only its place can
  // explain the refusal.
  testing::write_bytes((home / ".ssh/key.png"), bytes_of(kPng));
  testing::write_bytes((site.dir / "notes.txt"), bytes_of("private notes"));
  testing::write_bytes((site.dir / "fake.png"), bytes_of("private notes"));
  testing::write_bytes((site.dir / "photo.dat"), bytes_of(kPng));
  std::filesystem::create_directories(site.dir.path() / "folder.css");
  // Reading this FIFO would wait for a writer that never comes, so it must be refused by its kind
  // and not by its content.
  ASSERT_EQ(::mkfifo((site.dir / "pipe.png").c_str(), 0600), 0);
  // The links give private or system files harmless names, so the decision has to be made on the
  // target. linked.css shows that a link as such is no reason to refuse.
  std::filesystem::create_symlink(home / ".ssh/id_ed25519", site.dir / "key.css");
  std::filesystem::create_symlink(home / ".ssh/key.png", site.dir / "shown.png");
  std::filesystem::create_symlink("/proc/self/environ", site.dir / "env.css");
  std::filesystem::create_symlink(site.dir / "notes.txt", site.dir / "notes.css.png");
  std::filesystem::create_symlink(site.dir / "style.css", site.dir / "linked.css");
  const std::string key = home / ".ssh/key.png";
  struct Case {
    std::string reference;
    std::optional<std::string> inlined;
  };
  const std::vector<Case> cases{
      {"notes.txt", std::nullopt},
      {"fake.png", std::nullopt},
      {"photo.dat", uri("image/png", kPng)},  // a picture by its content, whatever its name
      {"folder.css", std::nullopt},
      {"pipe.png", std::nullopt},
      {"key.css", std::nullopt},
      {"shown.png", std::nullopt},
      {key, std::nullopt},
      {"env.css", std::nullopt},
      {"/proc/self/environ", std::nullopt},
      {"/proc/self/cmdline", std::nullopt},
      {"/dev/zero", std::nullopt},
      {"/sys/kernel/hostname", std::nullopt},
      {"notes.css.png", std::nullopt},
      {"linked.css", uri("text/css", "body{background:url(img.png)}")},
  };
  for (const auto& c : cases) {
    // A new budget for each case, so that no refusal can come from bytes an earlier case used up.
    InlineBudget budget;
    EXPECT_EQ(to_data_uri(c.reference, site.base, budget), c.inlined) << c.reference;
  }
}

TEST(HtmlInlining, PicturesAndFontsAreKnownByTheirSignature) {
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes in these strings. In the cases below, a literal without it
  // ends at its first zero, so "OTTO\0\x0A" is tested as just the four letters OTTO.
  const std::string ttf_head = "\0\1\0\0\0\x0C"s + std::string(10, '\0');
  const std::string bmp_head = "BM\x46\0\0\0\0\0\0\0"s + std::string(20, '\0');
  struct Case {
    std::string path, content;
    std::optional<std::string_view> mime;
  };
  // Short signatures are not taken at their word: "BMW service notes" starts with BM and "true
  // story" with a word that can open a font file, yet neither gets a type. SVG and CSS need the
  // right extension, and SVG the right content as well. The avif literal is split because "\x1Cf"
  // would read the f as another hex digit.
  const std::vector<Case> cases{
      {"a.bin", "\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"a.bin", "GIF89a...", "image/gif"},
      {"a.bin", "RIFF\0\0\0\0WEBPVP8 "s, "image/webp"},
      {"a.bin", "RIFX\0\0\0\0WEBPVP8 "s, std::nullopt},
      {"a.bin", bmp_head, "image/bmp"},
      {"a.bin", "BMW service notes, private", std::nullopt},
      {"a.bin", "\0\0\1\0\1\0"s, "image/x-icon"},
      {"a.bin", "\0\0\0\x1C" "ftypavif"s, "image/avif"},
      {"a.bin", ttf_head, "font/ttf"},
      {"a.bin", "true story, not a font", std::nullopt},
      {"a.bin", "OTTO\0\x0A", "font/otf"},
      {"a.bin", "wOFF....", "font/woff"},
      {"a.bin", "ttcf\0\1", "font/collection"},
      {"a.SVG", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml"},
      {"a.svg", "plain text", std::nullopt},
      {"a.txt", "<svg/>", std::nullopt},
      {"A.CSS", "p{}", "text/css"},
      {"a.css.txt", "p{}", std::nullopt},
      {"a.png", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(inline_mime(c.path, bytes_of(c.content)), c.mime) << c.path << " " << c.content;
}

TEST(HtmlInlining, LargeFilesStayReferences) {
  Site site;
  const std::string big = (site.dir / "big.mp4");
  testing::write_bytes(big, {});
  // One byte over the limit for a single file. Resizing sets the length without writing that much
  // data.
  std::filesystem::resize_file(big, InlineBudget::kAssetLimit + 1);
  EXPECT_EQ(inline_html_assets("<video src=\"big.mp4\">", site.base), "<video src=\"big.mp4\">");

  // The run reads no more than its limit in all: references after that stay as they are.
  InlineBudget budget;
  // Leaves 5 bytes for the rest of the run. img.png has 17 bytes and no longer fits, while
  // tiny.css with 3 does. The refused picture must not use up what is left, or the second check
  // would fail.
  budget.spend(InlineBudget::kRunLimit - 5);
  testing::write_bytes((site.dir / "tiny.css"), bytes_of("a{}"));
  EXPECT_EQ(to_data_uri("img.png", site.base, budget), std::nullopt);
  EXPECT_EQ(to_data_uri("tiny.css", site.base, budget), uri("text/css", "a{}"));
}

TEST(HtmlInlining, CommandReadsUtf8DocumentsOnly) {
  Site site;
  // Starts with a UTF-8 byte order mark, which the reply keeps as U+FEFF in front of the page.
  testing::write_bytes((site.dir / "page.html"), bytes_of("\xEF\xBB\xBF<img src='img.png'>"));
  // 0xE9 opens a three-byte UTF-8 sequence, but the file ends there. The command reports an error
  // and does not put a replacement character in its place.
  testing::write_bytes((site.dir / "latin.html"), Bytes{'c', 'a', 'f', 0xE9});
  testing::CommandHarness h;
  auto page = h.call("read_html_inlined", Json{{"path", (site.dir / "page.html")}});
  ASSERT_EQ(page->kind, Reply::Kind::json) << page->error;
  EXPECT_EQ(page->value, "\uFEFF<img src=\"" + uri("image/png", kPng) + "\">");
  EXPECT_EQ(h.call("read_html_inlined", Json{{"path", (site.dir / "latin.html")}})->error,
            "stream did not contain valid UTF-8");
  EXPECT_EQ(h.call("read_html_inlined", Json{{"path", (site.dir / "none.html")}})->error, system_error_text(ENOENT));
}

TEST(DataUri, MimeTableAndCommand) {
  TempDir dir;
  // The type comes from the name alone; none of these files exists. Case does not matter, and only
  // the last path component counts, so "dir.png/file" has no extension, and neither has ".png".
  // What the table does not know, heic included, becomes application/octet-stream.
  const std::vector<std::pair<std::string, std::string>> mimes{
      {"a.js", "application/javascript"}, {"a.MJS", "application/javascript"}, {"a.png", "image/png"},
      {"a.Jpg", "image/jpeg"},            {"a.jpeg", "image/jpeg"},            {"a.gif", "image/gif"},
      {"a.svg", "image/svg+xml"},         {"a.webp", "image/webp"},            {"a.avif", "image/avif"},
      {"a.bmp", "image/bmp"},             {"a.ico", "image/x-icon"},           {"a.css", "text/css"},
      {"a.ttf", "font/ttf"},              {"a.otf", "font/otf"},               {"a.woff", "font/woff"},
      {"a.woff2", "font/woff2"},          {"a.mp4", "video/mp4"},              {"a.webm", "video/webm"},
      {"a.mp3", "audio/mpeg"},            {"a.heic", "application/octet-stream"}, {".png", "application/octet-stream"},
      {"dir.png/file", "application/octet-stream"}, {"noext", "application/octet-stream"},
      {"a.p\xFFng", "application/octet-stream"},
  };
  for (const auto& [path, mime] : mimes) EXPECT_EQ(guess_mime(path), mime) << path;

  testing::write_bytes((dir / "empty.png"), {});
  testing::write_bytes((dir / "data.bin"), Bytes{0, 1, 2, 250});
  testing::CommandHarness h;
  // An empty file still gives a complete URI, with nothing after the comma.
  EXPECT_EQ(h.call("file_to_data_uri", Json{{"path", (dir / "empty.png")}})->value, "data:image/png;base64,");
  // The bytes 0, 1, 2 become AAEC. The single byte 250 that remains splits into 62 and 32, written
  // + and g, and two padding signs fill the group.
  EXPECT_EQ(h.call("file_to_data_uri", Json{{"path", (dir / "data.bin")}})->value,
            "data:application/octet-stream;base64,AAEC+g==");
  EXPECT_EQ(h.call("file_to_data_uri", Json{{"path", (dir / "none.png")}})->error, system_error_text(ENOENT));
}

}  // namespace
}  // namespace tiru

/*
 * Pins down the rules for serving files to a page: which paths are admitted, how a URL carries
 * them, which bytes a Range header selects, and which media type and sandbox policy a file gets.
 * The rules are tested apart from each other, except that the sandbox test feeds on the media
 * types. Where a table of cases is used, SCOPED_TRACE names the row that failed. The tests create
 * no files; paths are plain input.
 */
#include <gtest/gtest.h>

#include "app/bridge/asset_index.h"
#include "app/bridge/asset_scope.h"
#include "app/bridge/byte_range.h"
#include "app/bridge/document_sandbox.h"
#include "app/bridge/mime_types.h"

namespace tiru {
namespace {

TEST(AssetScope, AdmitsNormalisedAbsolutePathsMatchingAPattern) {
  AssetScope everything({"/**", "$HOME/**"}, "/home/u");
  AssetScope home_only({"$HOME/**"}, "/home/u");
  AssetScope one_level({"/data/*.png"}, "");
  struct Case {
    const AssetScope* scope;
    const char* path;
    std::optional<std::string> admitted;
  } cases[] = {
      {&everything, "/etc/hostname", "/etc/hostname"},
      {&everything, "/a//b/./c.txt", "/a/b/c.txt"},
      {&everything, "relative/file", std::nullopt},
      {&everything, "", std::nullopt},
      {&everything, std::string_view("/a\0b", 4).data(), "/a"},  // the C string stops at NUL
      {&home_only, "/home/u/docs/a.md", "/home/u/docs/a.md"},
      {&home_only, "/home/u/../v/secret", std::nullopt},
      {&home_only, "/home/user2/a.md", std::nullopt},
      {&home_only, "/etc/passwd", std::nullopt},
      {&one_level, "/data/x.png", "/data/x.png"},
      {&one_level, "/data/sub/x.png", std::nullopt},
      {&one_level, "/data/x.jpg", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.scope->admit(c.path), c.admitted);
  }
  // Given its length, the view carries the NUL into admit and the path is refused; in the table
  // the same bytes end at the NUL and pass as "/a".
  EXPECT_EQ(everything.admit(std::string_view("/a\0b", 4)), std::nullopt);
  EXPECT_EQ(AssetScope({"$HOME/**"}, "").admit("/x"), std::nullopt);
}

// The first slash belongs to the URL and is dropped, and the rest is decoded, so an absolute path
// needs its own encoded slash. Without one, "/etc%2Fpasswd" gives the relative "etc/passwd", a
// form the scope refuses.
TEST(AssetScope, UrlPathsCarryPercentEncodedPaths) {
  EXPECT_EQ(asset_path_from_url_path("/%2Fhome%2Fu%2Fa%20b.png"), "/home/u/a b.png");
  EXPECT_EQ(asset_path_from_url_path("/%2Fhome/u/docs/img.png"), "/home/u/docs/img.png");
  EXPECT_EQ(asset_path_from_url_path("/etc%2Fpasswd"), "etc/passwd");
}

// Both ends are inclusive, so 100 bytes end at 99 and "bytes=90-200" is cut to 90-99. A suffix
// counts from the end: "bytes=-10" starts at 100 - 10 = 90. A start at or past the size is
// unsatisfiable, while a reversed, malformed or multiple range counts as no range and gives the
// whole file.
TEST(ByteRange, ParsesOneRangeAgainstTheSize) {
  using K = ByteRange::Kind;
  struct Case {
    const char* header;
    std::uint64_t size;
    K kind;
    std::uint64_t first, last;
  } cases[] = {
      {"bytes=10-19", 100, K::partial, 10, 19},
      {"bytes=90-200", 100, K::partial, 90, 99},
      {"bytes=95-", 100, K::partial, 95, 99},
      {"bytes=-10", 100, K::partial, 90, 99},
      {"bytes=-500", 100, K::partial, 0, 99},
      {"bytes=100-", 100, K::unsatisfiable, 0, 0},
      {"bytes=0-0", 0, K::unsatisfiable, 0, 0},
      {"bytes=-0", 100, K::unsatisfiable, 0, 0},
      {"bytes=20-10", 100, K::whole, 0, 0},
      {"bytes=0-1,5-6", 100, K::whole, 0, 0},
      {"items=0-1", 100, K::whole, 0, 0},
      {"bytes=a-b", 100, K::whole, 0, 0},
      {"", 100, K::whole, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    auto range = parse_byte_range(c.header, c.size);
    EXPECT_EQ(range.kind, c.kind);
    // The bounds are compared for partial ranges only; the zeros in the other rows are fillers.
    if (c.kind == K::partial) EXPECT_EQ(std::pair(range.first, range.last), std::pair(c.first, c.last));
  }
  EXPECT_EQ(parse_byte_range("bytes=10-19", 100).content_range(100), "bytes 10-19/100");
  // With no bytes to name, the header keeps only the size, as a 416 reply carries it.
  EXPECT_EQ(parse_byte_range("bytes=100-", 100).content_range(100), "bytes */100");
}

TEST(EmbeddedAssets, ExactPathLookupWithTheEntryPageAtTheRoot) {
  const AssetEntry index[] = {{"/assets/app.js", "text/javascript"}, {"/index.html", "text/html"}};
  EXPECT_EQ(find_asset(index, "/")->path, "/index.html");
  EXPECT_EQ(find_asset(index, "/assets/app.js")->path, "/assets/app.js");
  // The whole path must match: neither a longer name that starts with a known path nor a folder
  // finds an entry.
  EXPECT_EQ(find_asset(index, "/assets/app.js.map"), nullptr);
  EXPECT_EQ(find_asset(index, "/assets/"), nullptr);
}

// A leading dot, as in ".hidden", starts no extension, and the dot in "/x.d/noext" belongs to the
// folder; both fall back to the generic binary type.
TEST(MimeTypes, ByExtensionCaseInsensitive) {
  EXPECT_EQ(mime_type_for("/a/m.wasm"), "application/wasm");
  EXPECT_EQ(mime_type_for("worker.mjs"), "text/javascript; charset=utf-8");
  EXPECT_EQ(mime_type_for("/x/CLIP.WebM"), "video/webm");
  EXPECT_EQ(mime_type_for("/x/.hidden"), "application/octet-stream");
  EXPECT_EQ(mime_type_for("/x.d/noext"), "application/octet-stream");
}

// SVG is listed with HTML because it too can run scripts when shown as a document. The policy
// leaves out allow-same-origin, which is what makes the origin opaque and keeps such a file from
// the data of the page that embeds it.
TEST(DocumentSandbox, FilesAFrameCouldShowAsDocumentsRunInAnOpaqueOrigin) {
  const std::optional<std::string_view> sandbox = "sandbox allow-scripts allow-popups allow-forms";
  struct Case {
    const char* path;
    std::optional<std::string_view> policy;
  } cases[] = {
      {"/home/u/page.html", sandbox}, {"/home/u/PAGE.HTM", sandbox}, {"/home/u/logo.svg", sandbox},
      {"/home/u/photo.png", std::nullopt}, {"/home/u/style.css", std::nullopt}, {"/home/u/app.js", std::nullopt},
      {"/home/u/notes.txt", std::nullopt}, {"/home/u/no-extension", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The policy depends on the media type, not the path, so upper-case "PAGE.HTM" is covered
    // through mime_type_for.
    EXPECT_EQ(document_sandbox_policy(mime_type_for(c.path)), c.policy);
  }
}

}  // namespace
}  // namespace tiru

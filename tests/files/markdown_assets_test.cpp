/*
 * Checks how pictures are stored beside a Markdown document. The name rules come first: a proposed
 * name is made safe, and the asset folder is derived from the document's path. Then
 * save_markdown_asset, which takes base64 data, and copy_markdown_asset, which takes a source
 * file, put files into that folder and return a link relative to the document. Both pick a
 * numbered name when the wanted one is taken. The failure tests look at what is left on disk as
 * well as at the error.
 */
#include "files/markdown_assets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <barrier>
#include <filesystem>
#include <set>
#include <thread>

#include "core/base64.h"
#include "core/sys.h"
#include "files/markdown_asset_names.h"
#include "support/faulty_sys.h"
#include "support/temp_dir.h"

namespace tiru {
namespace {

namespace fs = std::filesystem;
using testing::FaultySys;
using testing::mode_of;
using testing::read_file;
using testing::SysOp;
using testing::TempDir;
using testing::write_file;

TEST(MarkdownAssets, SafeAssetNames) {
  struct Case {
    std::string proposed, safe;
  };
  // The steps run in a fixed order: separators and control characters become "-", white space is
  // trimmed, leading points are dropped, and an empty rest becomes image.png. So
  // "../../etc/passwd" turns into "..-..-etc-passwd" and then loses its first two points. The name
  // with a NUL is built with an explicit length, as it would otherwise end after "a".
  for (const Case& c : std::initializer_list<Case>{
           {"photo 1.jpg", "photo 1.jpg"},
           {"a/b:c.png", "a-b-c.png"},
           {"x\\y|z?*<>\".png", "x-y-z-----.png"},
           {"../../etc/passwd", "-..-etc-passwd"},
           {".hidden.png", "hidden.png"},
           {"..double..dots.tar.gz", "double..dots.tar.gz"},
           {"\tx.png", "-x.png"},  // the tab becomes "-" before white space is trimmed
           {std::string("a\0b", 3), "a-b"},
           {"a\u0085b\u009Fc", "a-b-c"},
           {"\u3000 名前.png\u00A0", "名前.png"},
           {" . .x", " .x"},  // the points go after the trim, so the space after them stays
           {"...", "image.png"},
           {"   ", "image.png"},
           {"", "image.png"},
       })
    EXPECT_EQ(safe_asset_name(c.proposed), c.safe) << c.proposed;
}

TEST(MarkdownAssets, MarkdownPaths) {
  // Letter case does not matter, and a slash at the end is ignored.
  for (const char* path : {"a.md", "/d/a.MD", "a.Markdown", "x.y.md", "a.md/"}) EXPECT_TRUE(is_markdown_path(path)) << path;
  // In ".md" the point begins the name, so there is no extension to match.
  for (const char* path : {"a.mdx", ".md", "md", "a.txt", "a", "/", ""}) EXPECT_FALSE(is_markdown_path(path)) << path;
}

// Only the last extension gives way to ".assets", so notes.v2.md keeps its ".v2". The name ".md"
// has no extension and is kept whole. A path without a parent and a name that is ".." or not UTF-8
// are told apart by their errors.
TEST(MarkdownAssets, AssetFolderBesideTheDocument) {
  struct Case {
    std::string doc, path_or_error, name;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"/d/notes.md", "/d/notes.assets", "notes.assets"},
           {"notes.v2.md", "notes.v2.assets", "notes.v2.assets"},
           {"/d/.md", "/d/.md.assets", ".md.assets"},
           {"/", "NO_PARENT", ""},
           {"", "NO_PARENT", ""},
           {"/d/..", "BAD_NAME", ""},
           {"/d/bad\xFF.md", "BAD_NAME", ""},
       }) {
    auto dir = markdown_assets_dir(c.doc);
    EXPECT_EQ(dir ? dir->path : dir.error(), c.path_or_error) << c.doc;
    if (dir) {
      EXPECT_EQ(dir->name, c.name) << c.doc;
    }
  }
}

TEST(MarkdownAssets, SaveCreatesTheFolderBesideADocumentThatDoesNotExistYet) {
  TempDir dir;
  // The empty name falls back to image.png and the empty data gives an empty file. Both missing
  // parent folders are created on the way.
  EXPECT_EQ(save_markdown_asset(dir / "new/deeper/doc.md", "", ""), "doc.assets/image.png");
  EXPECT_EQ(read_file(dir / "new/deeper/doc.assets/image.png"), "");
  // A plain file now stands where the document's folder would have to be, so no asset folder can
  // be made below it.
  write_file(dir / "file", "");
  EXPECT_EQ(save_markdown_asset(dir / "file/doc.md", "x.png", "").error(), "Not a directory (os error 20)");
}

TEST(MarkdownAssets, ConcurrentStoresOfOneNameGiveSeparateFiles) {
  TempDir dir;
  constexpr int kStores = 8;
  // Holds the threads until all eight have their data ready, so that they compete for image.png at
  // the same moment.
  std::barrier start(kStores);
  std::vector<std::string> links(kStores);
  std::vector<std::thread> threads;
  for (int i = 0; i < kStores; ++i)
    threads.emplace_back([&, i] {
      const std::string content = std::to_string(i);
      const std::string data = base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
      start.arrive_and_wait();
      // Each thread writes to its own element of a vector that is already full size, so no lock is
      // needed.
      links[i] = save_markdown_asset(dir / "doc.md", "image.png", data).value_or("failed");
    });
  for (auto& t : threads) t.join();
  // The set drops repeated links, so two stores that were given one name would make it smaller
  // than eight. The contents are compared next, to show that no store wrote over another's file.
  EXPECT_EQ(std::set<std::string>(links.begin(), links.end()).size(), static_cast<std::size_t>(kStores));
  for (int i = 0; i < kStores; ++i) EXPECT_EQ(read_file(dir / links[i]), std::to_string(i)) << links[i];
}

TEST(MarkdownAssets, NineThousandNineHundredNinetyNineIsTheLastCandidate) {
  TempDir dir;
  fs::create_directory(dir / "doc.assets");
  write_file(dir / "doc.assets/a.png", "");
  // Together with a.png this takes all 9999 candidates: the plain name and the numbers 2 to 9999.
  for (int n = 2; n <= 9999; ++n) write_file(dir / ("doc.assets/a-" + std::to_string(n) + ".png"), "");
  EXPECT_EQ(save_markdown_asset(dir / "doc.md", "a.png", "").error(), "NO_FREE_NAME");
  // Only the very last candidate is free now, so the search has to go all the way and include 9999
  // itself.
  fs::remove(dir / "doc.assets/a-9999.png");
  EXPECT_EQ(save_markdown_asset(dir / "doc.md", "a.png", ""), "doc.assets/a-9999.png");
}

TEST(MarkdownAssets, CopyKeepsBytesAndPermissionsUnderASafeName) {
  TempDir dir;
  write_file(dir / ".secret:1.png", "bytes");
  ::chmod((dir / ".secret:1.png").c_str(), 0640);
  // The colon becomes "-" and the leading point goes, so the copy of a hidden file is visible.
  EXPECT_EQ(copy_markdown_asset(dir / "doc.md", dir / ".secret:1.png"), "doc.assets/secret-1.png");
  EXPECT_EQ(read_file(dir / "doc.assets/secret-1.png"), "bytes");
  EXPECT_EQ(mode_of(dir / "doc.assets/secret-1.png"), 0640u);
  // A second copy of the same file gets a name of its own.
  EXPECT_EQ(copy_markdown_asset(dir / "doc.md", dir / ".secret:1.png"), "doc.assets/secret-1-2.png");
}

TEST(MarkdownAssets, AFileAlreadyInTheFolderIsLinkedAsItIs) {
  TempDir dir;
  fs::create_directory(dir / "doc.assets");
  write_file(dir / "doc.assets/odd:name.png", "x");
  // The "./" shows that the place is recognised even when the path is spelled differently. The
  // colon stays, because a file that is already in the folder is neither copied nor renamed.
  EXPECT_EQ(copy_markdown_asset(dir / "doc.md", dir / "doc.assets/./odd:name.png"), "doc.assets/odd:name.png");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "doc.assets"), fs::directory_iterator()), 1);
}

TEST(MarkdownAssets, AFailedStoreLeavesNoPartialFile) {
  TempDir dir;
  write_file(dir / "pic.png", "bytes");
  fs::create_directory(dir / "doc.assets");
  for (bool copy : {false, true}) {
    FaultySys faulty;
    ScopedSys scoped(faulty);
    faulty.fail(SysOp::write, ENOSPC);
    // "Ynl0ZXM=" is "bytes" in base64, so both ways try to store the same content and meet the
    // same full disk.
    auto stored = copy ? copy_markdown_asset(dir / "doc.md", dir / "pic.png")
                       : save_markdown_asset(dir / "doc.md", "pic.png", "Ynl0ZXM=");
    EXPECT_EQ(stored.error(), "No space left on device (os error 28)") << copy;
    EXPECT_TRUE(fs::is_empty(dir / "doc.assets")) << copy;
  }
}

TEST(MarkdownAssets, BadDataWritesNothing) {
  TempDir dir;
  // 64 is the character code of "@", the first symbol outside the base64 alphabet.
  EXPECT_EQ(save_markdown_asset(dir / "doc.md", "x.png", "@@@@").error(), "Invalid symbol 64, offset 0.");
  // is_empty throws for a missing path, so this also shows that the folder itself had been created
  // before the data was refused.
  EXPECT_TRUE(fs::is_empty(dir / "doc.assets"));
}

TEST(MarkdownAssets, CopyRefusesWhatIsNotAFile) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  EXPECT_EQ(copy_markdown_asset(dir / "doc.md", dir / "folder").error(), "NOT_A_FILE");
  EXPECT_EQ(copy_markdown_asset(dir / "doc.md", dir / "missing").error(), "NOT_A_FILE");
  EXPECT_EQ(copy_markdown_asset(dir / "doc.md", "/dev/null").error(), "NOT_A_FILE");
  // Here the source is checked before anything is created, so no empty asset folder is left
  // behind.
  EXPECT_FALSE(fs::exists(dir / "doc.assets"));
}

}  // namespace
}  // namespace tiru

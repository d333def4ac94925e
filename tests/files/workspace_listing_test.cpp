/*
 * Checks the listing of one folder, the deep scan below a folder, the lookup of single files and
 * the folder test against real temporary trees. list_dir and list_dir_deep answer entries or an
 * error text, while stat_files leaves out what it cannot answer. Links are treated differently
 * from call to call: the listings give a link found inside a folder as an entry of its own, while
 * stat_files and is_directory follow it. FaultySys imitates entries that vanish or cannot be read
 * midway.
 */
#include "files/workspace_listing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "core/sys.h"
#include "support/faulty_sys.h"
#include "support/temp_dir.h"

namespace tiru {
namespace {

using namespace std::string_literals;
using testing::FaultySys;
using testing::SysOp;
using testing::TempDir;
using testing::write_file;
namespace fs = std::filesystem;

// Sets access and modification time alike. With follow off the link itself is dated; otherwise
// utimensat would change its target.
void set_mtime(const std::string& path, time_t seconds, long nanos, bool follow = true) {
  const timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, follow ? 0 : AT_SYMLINK_NOFOLLOW), 0);
}

std::vector<std::string> names(const std::vector<DirEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

// The order of a directory read depends on the file system, so names from list_dir are sorted
// before they are compared.
std::vector<std::string> sorted(std::vector<std::string> items) {
  std::sort(items.begin(), items.end());
  return items;
}

TEST(ListDir, OneLevelWithoutHiddenEntries) {
  TempDir dir;
  write_file(dir / "note.md", "x");
  write_file(dir / ".hidden", "x");
  fs::create_directory(dir / "sub");
  fs::create_directory(dir / ".git");
  fs::create_directory_symlink(dir / "sub", dir / "link");
  // Times are answered in whole seconds, cut and not rounded: 1700000000.9 gives 1700000000.
  set_mtime(dir / "note.md", 1700000000, 900000000);
  set_mtime(dir / "link", 1600000000, 0, false);

  auto entries = list_dir(dir.path().string() + "/");  // the given path's own slash is not doubled
  ASSERT_TRUE(entries) << entries.error();
  EXPECT_EQ(sorted(names(*entries)), (std::vector<std::string>{"link", "note.md", "sub"}));
  for (const auto& e : *entries) {
    EXPECT_EQ(e.path, dir / e.name);
    EXPECT_EQ(e.is_dir, e.name == "sub") << e.name;  // a link to a folder is no folder here
    if (e.name == "note.md") {
      EXPECT_EQ(e.mtime, 1700000000u);
    } else if (e.name == "link") {
      EXPECT_EQ(e.mtime, 1600000000u);  // the link's own time
    }
  }
}

TEST(ListDir, EmptyAndFailures) {
  TempDir dir;
  fs::create_directory(dir / "empty");
  fs::create_directory(dir / "hidden-only");
  write_file(dir / "hidden-only/.x", "");
  write_file(dir / "file", "");
  EXPECT_EQ(list_dir(dir / "empty")->size(), 0u);
  EXPECT_EQ(list_dir(dir / "hidden-only")->size(), 0u);
  EXPECT_EQ(list_dir(dir / "file").error(), "Not a directory (os error 20)");
  EXPECT_EQ(list_dir(dir / "missing").error(), "No such file or directory (os error 2)");
  // The s suffix keeps what follows the NUL. In a system call the path would end at the NUL, and
  // /tmp would be listed instead.
  EXPECT_EQ(list_dir("/tmp\0/etc"s).error(), "path contains a NUL character");
}

// A time 1000 seconds before the epoch is answered as 0 and does not wrap to a huge number. A byte
// that is not valid UTF-8 becomes U+FFFD in the name and in the path, so that path no longer
// spells the name on disk.
TEST(ListDir, TimesBeforeTheEpochAndInvalidNames) {
  TempDir dir;
  write_file(dir / "old", "");
  set_mtime(dir / "old", -1000, 0);
  write_file(dir / "caf\xE9", "");
  auto entries = list_dir(dir.path().string());
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2u);
  for (const auto& e : *entries) {
    if (e.name == "old") {
      EXPECT_EQ(e.mtime, 0u);
    } else {
      EXPECT_EQ(e.name, "caf\uFFFD");
      EXPECT_EQ(e.path, dir / "caf\uFFFD");
    }
  }
}

TEST(ListDir, AnEntryThatVanishesIsStillGivenWithoutTimes) {
  TempDir dir;
  write_file(dir / "gone", "");
  FaultySys faulty;
  ScopedSys scope(faulty);
  // The name has been read by the time the file goes, so the entry stays, as a non-folder with
  // both times 0.
  faulty.before(SysOp::statx, [&] { fs::remove(dir / "gone"); });
  auto entries = list_dir(dir.path().string());
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].name, "gone");
  EXPECT_FALSE((*entries)[0].is_dir);
  EXPECT_EQ((*entries)[0].mtime, 0u);
  EXPECT_EQ((*entries)[0].ctime, 0u);
}

// What was read before the failure counts as the listing. Here that is nothing, so the answer is
// the same as for an empty folder.
TEST(ListDir, AFailedEntryReadEndsTheListingWithoutAnError) {
  TempDir dir;
  write_file(dir / "a", "");
  FaultySys faulty;
  ScopedSys scope(faulty);
  faulty.fail(SysOp::readdir, EIO);
  auto entries = list_dir(dir.path().string());
  ASSERT_TRUE(entries);
  EXPECT_TRUE(entries->empty());
}

// top/ A.md a.md b.md link->sub1 .h.md .hidden/x.md sub2/ sub1/f1.md sub1/deep/g.md sub1/deep/deeper/h.md
//      sub1/deep/deeper/deepest/i.md
class ListDirDeep : public ::testing::Test {
 protected:
  // Counting link, the top holds four visible files, and four more lie along one chain of folders,
  // so depth 4 reaches eight. sub2 is empty and matters as a folder that may still be waiting when
  // a cap is reached.
  void SetUp() override {
    for (const char* f : {"b.md", "A.md", "a.md", ".h.md", ".hidden/x.md", "sub1/f1.md", "sub1/deep/g.md",
                          "sub1/deep/deeper/h.md", "sub1/deep/deeper/deepest/i.md"}) {
      fs::create_directories(fs::path(dir / f).parent_path());
      write_file(dir / f, "x");
    }
    fs::create_directory(dir / "sub2");
    fs::create_directory_symlink(dir / "sub1", dir / "link");
  }
  // Cuts off the temporary folder and its slash but keeps the order, which the tests compare too.
  std::vector<std::string> relative(const DeepScan& scan) const {
    std::vector<std::string> out;
    for (const auto& e : scan.entries) {
      EXPECT_FALSE(e.is_dir);
      out.push_back(e.path.substr(dir.path().string().size() + 1));
    }
    return out;
  }
  TempDir dir;
};

TEST_F(ListDirDeep, DepthAndFileCaps) {
  struct Case {
    std::optional<std::uint32_t> depth;
    std::optional<std::uint64_t> files;
    std::vector<std::string> paths;
    bool truncated;
  };
  // The link points to a folder but is listed like a file and not entered, or f1.md would appear a
  // second time below it.
  const std::vector<std::string> top = {"A.md", "a.md", "b.md", "link"};
  auto with = [&](std::vector<std::string> more) {
    auto all = top;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // Depth counts levels below the top, so f1.md needs 1 and i.md needs 4; with no depth given the
  // scan stops at 3, with h.md. A cap of 8 holds the eight files and is still truncated, because
  // sub1 is followed to its end before sub2, which is waiting when the list is full. A cap of 9
  // lets the scan go on and find sub2 empty.
  const Case cases[] = {
      {std::nullopt, std::nullopt, with({"sub1/f1.md", "sub1/deep/g.md", "sub1/deep/deeper/h.md"}), true},
      {0, std::nullopt, top, true},
      {4, std::nullopt, with({"sub1/f1.md", "sub1/deep/g.md", "sub1/deep/deeper/h.md", "sub1/deep/deeper/deepest/i.md"}), false},
      {4, 0, {}, true},
      {4, 2, {"A.md", "a.md"}, true},
      {4, 8, with({"sub1/f1.md", "sub1/deep/g.md", "sub1/deep/deeper/h.md", "sub1/deep/deeper/deepest/i.md"}), true},
      {4, 9, with({"sub1/f1.md", "sub1/deep/g.md", "sub1/deep/deeper/h.md", "sub1/deep/deeper/deepest/i.md"}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "depth " << c.depth.value_or(99) << " files " << c.files.value_or(99));
    auto scan = list_dir_deep(dir.path().string(), c.depth, c.files);
    ASSERT_TRUE(scan) << scan.error();
    EXPECT_EQ(relative(*scan), c.paths);
    EXPECT_EQ(scan->truncated, c.truncated);
  }
}

TEST_F(ListDirDeep, ExactlyFullWithNothingWaitingIsNotTruncated) {
  // Four files fill the cap as well, but no folder is left to visit: a full list alone does not
  // mean a cut one.
  auto scan = list_dir_deep(dir / "sub1", 4, 4);
  ASSERT_TRUE(scan);
  EXPECT_EQ(scan->entries.size(), 4u);
  EXPECT_FALSE(scan->truncated);
}

TEST_F(ListDirDeep, DepthZeroWithOnlyHiddenFoldersIsNotTruncated) {
  fs::remove_all(dir / "sub1");
  fs::remove_all(dir / "sub2");
  // Only .hidden is left as a folder. Hidden folders are no part of the scan at any depth, so
  // stopping before one cuts nothing off.
  auto scan = list_dir_deep(dir.path().string(), 0, std::nullopt);
  ASSERT_TRUE(scan);
  EXPECT_FALSE(scan->truncated);
}

TEST_F(ListDirDeep, AnUnreadableSubFolderIsLeftOut) {
  FaultySys faulty;
  ScopedSys scope(faulty);
  faulty.fail(SysOp::open, EACCES, 2);  // the first sub-folder, sub1
  auto scan = list_dir_deep(dir.path().string(), 4, std::nullopt);
  ASSERT_TRUE(scan);
  EXPECT_EQ(relative(*scan), (std::vector<std::string>{"A.md", "a.md", "b.md", "link"}));
  // The files below sub1 are missing, yet truncated stays false: it tells of the depth and file
  // caps, not of folders that could not be opened.
  EXPECT_FALSE(scan->truncated);
}

TEST_F(ListDirDeep, OnlyTheTopFolderCanFail) {
  EXPECT_EQ(list_dir_deep(dir / "nope", std::nullopt, std::nullopt).error(), "No such file or directory (os error 2)");
  EXPECT_EQ(list_dir_deep(dir / "a.md", std::nullopt, std::nullopt).error(), "Not a directory (os error 20)");
  auto through_link = list_dir_deep(dir / "link", 0, std::nullopt);  // the top folder may be a link
  ASSERT_TRUE(through_link);
  EXPECT_EQ(names(through_link->entries), std::vector<std::string>{"f1.md"});
}

// The listing's reply is written straight into text; the page must read the same value as the record's.
TEST(ListDirDeepReply, ReadsBackAsTheRecord) {
  TempDir dir;
  // Quotes, a backslash, line breaks, a control byte, broken UTF-8 and non-Latin letters are where
  // text written by hand would first differ from the Json conversion.
  for (const char* name : {"plain.md", "quote\"back\\slash.md", "new\nline\ttab.md", "\x01control", "bad\xff\xfe.md", "中文.md"})
    write_file(dir / name, "x");
  set_mtime(dir / "plain.md", 1700000000, 0);
  fs::create_directory(dir / "deeper");
  write_file(dir / "deeper/inner.md", "x");
  // The default depth reaches deeper/inner.md and depth 0 stops before it, so the text is checked
  // with truncated both false and true.
  for (const std::optional<std::uint32_t> depth : {std::optional<std::uint32_t>(), std::optional<std::uint32_t>(0)}) {
    auto scan = list_dir_deep(dir.path().string(), depth, std::nullopt);
    ASSERT_TRUE(scan) << scan.error();
    EXPECT_EQ(Json::parse(json_text(*scan)), Json(*scan));
  }
  EXPECT_EQ(Json::parse(json_text(DeepScan{})), Json(DeepScan{}));
}

TEST(StatFiles, KnownFilesOnly) {
  TempDir dir;
  write_file(dir / "f.txt", "12345");
  set_mtime(dir / "f.txt", 1234567890, 999999999);
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "f.txt", dir / "to-file");
  fs::create_directory_symlink(dir / "folder", dir / "to-folder");

  // Seven paths go in and three answers come out: the missing file, the folder, the link to it and
  // the path with a NUL drop out without a mark. Order and duplicates stay, but positions shift,
  // so a caller has to match answers by path.
  auto metas = stat_files({dir / "f.txt", dir / "missing", dir / "folder", dir / "to-file", dir / "to-folder",
                           dir / "f.txt", "/tmp/a\0b"s});
  ASSERT_EQ(metas.size(), 3u);
  for (const auto& m : metas) {
    EXPECT_EQ(m.size, 5u);
    EXPECT_EQ(m.mtime, 1234567890u);
  }
  EXPECT_EQ(metas[0].path, dir / "f.txt");
  EXPECT_EQ(metas[0].name, "f.txt");
  EXPECT_EQ(metas[1].path, dir / "to-file");
  // Size and time come from the target, while name and path stay those of the link.
  EXPECT_EQ(metas[1].name, "to-file");
  EXPECT_EQ(metas[2].path, dir / "f.txt");
  EXPECT_TRUE(stat_files({}).empty());
}

// Unlike is_dir in a listing's entry, a link to a folder counts as a folder here. A missing path
// is simply false, not an error.
TEST(IsDirectory, FollowsLinks) {
  TempDir dir;
  write_file(dir / "f", "");
  fs::create_directory(dir / "d");
  fs::create_directory_symlink(dir / "d", dir / "l");
  EXPECT_TRUE(is_directory(dir / "d"));
  EXPECT_TRUE(is_directory(dir / "l"));
  EXPECT_FALSE(is_directory(dir / "f"));
  EXPECT_FALSE(is_directory(dir / "missing"));
}

}  // namespace
}  // namespace tiru

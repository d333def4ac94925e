/*
 * Checks how a path is taken apart and how a free name is found for a new file in a folder. The
 * PathParts tests work on path texts without making any files, while the UniquePath tests fill a
 * temporary folder and ask for the next name. The two meet where a number goes between stem and
 * extension. unique_path_in is compared with a plain path; unique_path_in_dir can also answer an
 * error text.
 */
#include "files/unique_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "files/path_parts.h"
#include "support/temp_dir.h"

namespace tiru {
namespace {

using testing::TempDir;
using testing::write_file;

// A point at the start begins no extension, so .profile has none, while .hidden.png still splits.
// Stem and extension joined give the name back, even for a name that ends in a point.
TEST(PathParts, NameSplitsAtTheLastPoint) {
  struct Case {
    std::string_view name, stem, extension;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"report.tar.gz", "report.tar", ".gz"},
           {"notes", "notes", ""},
           {".profile", ".profile", ""},
           {".hidden.png", ".hidden", ".png"},
           {"a.", "a", "."},
           {"..x", ".", ".x"},
       }) {
    const NameParts parts = split_name(c.name);
    EXPECT_EQ(parts.stem, c.stem) << c.name;
    EXPECT_EQ(parts.extension, c.extension) << c.name;
  }
}

// An absent value is not the same as an empty one: b.md has an empty parent, while / has none at
// all. Doubled slashes and single points drop out, but a closing .. counts as a component without
// a name, so a/.. leaves the parent a.
TEST(PathParts, PathSplitsBeforeItsLastComponent) {
  struct Case {
    std::string_view path;
    std::optional<std::string> parent, name;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"/a/b.md", "/a", "b.md"},
           {"/b.md", "/", "b.md"},
           {"b.md", "", "b.md"},
           {"a//b/./", "a", "b"},
           {"a/..", "a", std::nullopt},
           {".", "", std::nullopt},
           {"/", std::nullopt, std::nullopt},
           {"", std::nullopt, std::nullopt},
       }) {
    const PathSplit split = split_path(c.path);
    EXPECT_EQ(split.parent, c.parent) << c.path;
    EXPECT_EQ(split.name, c.name) << c.path;
  }
}

// The .. is not resolved, because behind a symbolic link /a/b/.. may be somewhere else than /a.
TEST(PathParts, SameComponentsIsLexical) {
  EXPECT_TRUE(same_components("/a/b", "/a//b/"));
  EXPECT_TRUE(same_components("/a/./b", "/a/b/."));
  EXPECT_TRUE(same_components("./d", "d"));
  EXPECT_FALSE(same_components("/a/b/..", "/a"));
  EXPECT_FALSE(same_components("a/b", "/a/b"));
}

// Numbers start at 2 and taken ones are skipped: a.md and a 2.md exist, so a 3.md is next. The
// number goes before the last extension only, hence report.tar 2.gz.
TEST(UniquePath, FirstFreeCandidate) {
  TempDir dir;
  for (const char* taken : {"a.md", "a 2.md", "notes", "report.tar.gz", ".profile", "x."}) write_file(dir / taken, "");
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    std::string name, expected;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"free.md", "free.md"},
           {"a.md", "a 3.md"},
           {"notes", "notes 2"},
           {"report.tar.gz", "report.tar 2.gz"},
           {".profile", ".profile 2"},
           {"x.", "x 2."},
           {"folder", "folder 2"},  // a folder takes a name as well
       })
    EXPECT_EQ(unique_path_in(dir.path().string(), c.name), dir / c.expected) << c.name;
}

TEST(UniquePath, ALinkTakesItsNameWhereverItLeads) {
  TempDir dir;
  TempDir outside;
  ASSERT_EQ(::symlink((outside / "planted").c_str(), (dir / "a.md").c_str()), 0);
  // A check that follows links would take both names for free, and a write through either would
  // create planted outside the folder.
  ASSERT_EQ(::symlink((dir / "a.md").c_str(), (dir / "a 2.md").c_str()), 0);  // a link to a dangling link
  EXPECT_EQ(unique_path_in_dir(dir.path().string(), "a.md"), dir / "a 3.md");
  EXPECT_FALSE(std::filesystem::exists(outside / "planted"));
}

TEST(UniquePath, NamesThatWouldLeaveTheFolderAreRefused) {
  TempDir dir;
  for (const char* name : {"", ".", "..", "../x", "a/b", "/etc/passwd", "x/"})
    EXPECT_EQ(unique_path_in_dir(dir.path().string(), name).error(), "BAD_NAME") << name;
}

// The plain name and the numbers 2 to 999 make 999 candidates, all taken at first, so the search
// ends with an error. Freeing the last one shows that 999 itself is still tried.
TEST(UniquePath, NineHundredNinetyNineIsTheLastCandidate) {
  TempDir dir;
  write_file(dir / "n.txt", "");
  for (int n = 2; n <= 999; ++n) write_file(dir / ("n " + std::to_string(n) + ".txt"), "");
  EXPECT_EQ(unique_path_in_dir(dir.path().string(), "n.txt").error(), "NO_FREE_NAME");
  std::filesystem::remove(dir / "n 999.txt");
  EXPECT_EQ(unique_path_in_dir(dir.path().string(), "n.txt"), dir / "n 999.txt");
}

TEST(UniquePath, TheFolderMustBeAFolder) {
  TempDir dir;
  write_file(dir / "file", "");
  ASSERT_EQ(::symlink((dir / "sub").c_str(), (dir / "link").c_str()), 0);
  std::filesystem::create_directory(dir / "sub");
  EXPECT_EQ(unique_path_in_dir(dir / "file", "x").error(), "NOT_A_DIR");
  EXPECT_EQ(unique_path_in_dir(dir / "missing", "x").error(), "NOT_A_DIR");
  EXPECT_EQ(unique_path_in_dir(dir / "link", "x"), dir / "link/x");  // a link to a folder is followed
}

}  // namespace
}  // namespace tiru

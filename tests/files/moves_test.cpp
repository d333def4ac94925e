/*
 * Checks the moves that must never replace an existing file. They first try renameat2; when that
 * reports another file system, move_no_overwrite and move_into_dir go on to copy, flush and then
 * remove the source, while rename_file gives up. move_into_dir also chooses a free name and takes
 * a Markdown document's asset folder along. A FaultySys, active while its ScopedSys lives, makes
 * chosen calls fail or runs a hook just before them, which stands in for another program acting in
 * between. After a failure the tests check that the source still has its content.
 */
#include "files/moves.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/sys.h"
#include "files/exclusive_copy.h"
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

// Looks at the entry itself, so a link whose target is missing counts as present; fs::exists on
// the plain path would follow the link and say no.
bool exists(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

TEST(Moves, ADestinationThatAppearsBeforeTheRenameIsNeverReplaced) {
  TempDir dir;
  fs::create_directory(dir / "dest");
  using Move = std::function<std::expected<void, std::string>(const std::string&, const std::string&)>;
  const std::vector<std::pair<const char*, Move>> moves{
      {"rename_file", rename_file},
      {"move_file_back", move_file_back},
      {"move_into_dir", [&](const std::string& from, const std::string&) -> std::expected<void, std::string> {
         // Takes a folder and returns the new path, so the wrapper leaves out the second argument
         // and the value to fit the common signature.
         auto moved = move_into_dir(from, dir / "dest");
         if (!moved) return std::unexpected(moved.error());
         return {};
       }}};
  for (const auto& [name, move] : moves) {
    write_file(dir / "a.md", "mine");
    // The round before left "theirs" here. It must go, or the name would be taken from the start
    // and not only at the last moment. In the first round there is nothing to remove, which is no
    // error.
    fs::remove(dir / "dest/a.md");
    FaultySys faulty;
    ScopedSys scoped(faulty);
    // The file appears after any earlier look at the destination, so only a rename that itself
    // refuses to replace can keep it.
    faulty.before(SysOp::renameat2, [&] { write_file(dir / "dest/a.md", "theirs"); });
    // This holds for move_into_dir too: a name lost at the last moment is reported and not swapped
    // for "a 2.md".
    EXPECT_EQ(move(dir / "a.md", dir / "dest/a.md").error(), "EXISTS") << name;
    EXPECT_EQ(read_file(dir / "dest/a.md"), "theirs") << name;
    EXPECT_EQ(read_file(dir / "a.md"), "mine") << name;
  }
}

TEST(Moves, OccupiedDestinationsAreRefusedEvenDanglingLinks) {
  TempDir dir;
  write_file(dir / "a", "a");
  // The link's target does not exist, so a check that follows links would take the name for free.
  ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "link").c_str()), 0);
  EXPECT_EQ(rename_file(dir / "a", dir / "link").error(), "EXISTS");
  EXPECT_EQ(move_file_back(dir / "a", dir / "link").error(), "EXISTS");
  EXPECT_EQ(read_file(dir / "a"), "a");
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
}

TEST(Moves, RenamesMoveFoldersButNeverOntoAnotherFileSystem) {
  TempDir dir;
  fs::create_directory(dir / "f");
  write_file(dir / "f/inner", "x");
  EXPECT_TRUE(rename_file(dir / "f", dir / "g"));
  EXPECT_EQ(read_file(dir / "g/inner"), "x");

  FaultySys faulty;
  ScopedSys scoped(faulty);
  // rename_file has no fallback to copying: the system's error goes straight to the caller and the
  // source stays where it is.
  faulty.fail(SysOp::renameat2, EXDEV);
  write_file(dir / "a", "a");
  EXPECT_EQ(rename_file(dir / "a", dir / "b").error(), "Invalid cross-device link (os error 18)");
  EXPECT_TRUE(exists(dir / "a"));
  EXPECT_FALSE(exists(dir / "b"));
}

TEST(Moves, OntoAnotherFileSystemTheFileIsCopiedFlushedAndThenRemoved) {
  TempDir dir;
  write_file(dir / "a.bin", std::string(200000, 'z'));
  ::chmod((dir / "a.bin").c_str(), 0640);
  FaultySys faulty;
  ScopedSys scoped(faulty);
  // The refused rename is what leads into the copy; without it the file would simply be renamed
  // and neither the mode nor the flushes would be tested.
  faulty.fail(SysOp::renameat2, EXDEV);
  EXPECT_TRUE(move_no_overwrite(dir / "a.bin", dir / "b.bin"));
  EXPECT_FALSE(exists(dir / "a.bin"));
  EXPECT_EQ(read_file(dir / "b.bin"), std::string(200000, 'z'));
  EXPECT_EQ(mode_of(dir / "b.bin"), 0640u);
  EXPECT_EQ(faulty.calls(SysOp::fsync), 2);  // the copy, then its folder
}

TEST(Moves, AShortCopyLeavesTheSourceAndRemovesThePartialCopy) {
  TempDir dir;
  write_file(dir / "a.txt", "12345");
  FaultySys faulty;
  ScopedSys scoped(faulty);
  faulty.fail(SysOp::renameat2, EXDEV);
  // The third stat (after the destination's check and the look before the source is opened) re-reads the
  // source after the copy: someone appended meanwhile.
  faulty.before(SysOp::stat, [&] { write_file(dir / "a.txt", "12345678"); }, 3);
  // Five bytes were copied, but the source now has eight. Removing it would lose "678", so the
  // move fails and its own partial copy is taken away instead.
  EXPECT_EQ(move_no_overwrite(dir / "a.txt", dir / "b.txt").error(), "复制不完整：5/8 字节，原文件没动");
  EXPECT_EQ(read_file(dir / "a.txt"), "12345678");
  EXPECT_FALSE(exists(dir / "b.txt"));
}

TEST(Moves, CopyFailuresAcrossFileSystems) {
  struct Case {
    const char* label;
    SysOp op;
    int error;
    std::string expected;
    bool source_stays, copy_stays;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"write", SysOp::write, ENOSPC, "No space left on device (os error 28)", true, false},
           {"flush", SysOp::fsync, EIO, "Input/output error (os error 5)", true, false},
           // The copy is complete and flushed: both stay, nothing is lost.
           {"removal", SysOp::unlink, EACCES, "Permission denied (os error 13)", true, true},
       }) {
    TempDir dir;
    write_file(dir / "a", "data");
    FaultySys faulty;
    ScopedSys scoped(faulty);
    faulty.fail(SysOp::renameat2, EXDEV);
    // One later step fails per case. A failed write or flush leaves a copy that cannot be relied
    // on, so it is removed. The removal of the source comes last, when the copy is already good,
    // so a failure there keeps both files.
    faulty.fail(c.op, c.error);
    EXPECT_EQ(move_no_overwrite(dir / "a", dir / "b").error(), c.expected) << c.label;
    EXPECT_EQ(read_file(dir / "a"), "data") << c.label;
    EXPECT_EQ(exists(dir / "b"), c.copy_stays) << c.label;
  }
}

TEST(Moves, TheCopyIsCreatedExclusively) {
  TempDir dir;
  write_file(dir / "a", "mine");
  FaultySys faulty;
  ScopedSys scoped(faulty);
  faulty.fail(SysOp::renameat2, EXDEV);
  // The second open creates the copy: the name is taken just before.
  faulty.before(SysOp::open, [&] { write_file(dir / "b", "theirs"); }, 2);
  // The copy fails on a name it did not create itself, so the clean-up after a failed copy must
  // not run here: it would delete the other program's file.
  EXPECT_EQ(move_no_overwrite(dir / "a", dir / "b").error(), "EXISTS");
  EXPECT_EQ(read_file(dir / "b"), "theirs");
  EXPECT_EQ(read_file(dir / "a"), "mine");
}

TEST(Moves, AFolderCannotBeCopiedOntoAnotherFileSystem) {
  TempDir dir;
  fs::create_directory(dir / "f");
  write_file(dir / "f/inner", "x");
  FaultySys faulty;
  ScopedSys scoped(faulty);
  faulty.fail(SysOp::renameat2, EXDEV);
  // A rename moves a folder whole, but the copy takes regular files only, so nothing is created at
  // the destination.
  EXPECT_EQ(move_no_overwrite(dir / "f", dir / "g").error(), kNotARegularSource);
  EXPECT_EQ(read_file(dir / "f/inner"), "x");
  EXPECT_FALSE(exists(dir / "g"));
}

TEST(Moves, RealMoveOntoAnotherFileSystem) {
  TempDir dir;
  struct stat here {}, shm {};
  // On one and the same device the rename would succeed and the copy would never run, so the test
  // is skipped then.
  if (::stat(dir.path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  // mkdtemp writes the chosen name over the six X, so this has to be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/dev/shm/tiru-move-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string other = pattern;
  write_file(dir / "a.md", "moved");
  auto moved = move_into_dir(dir / "a.md", other);
  EXPECT_EQ(moved, other + "/a.md");
  EXPECT_FALSE(exists(dir / "a.md"));
  EXPECT_EQ(read_file(other + "/a.md"), "moved");
  // This folder lies outside the TempDir, so it has to be removed here.
  fs::remove_all(other);
}

TEST(Moves, MoveIntoTheFolderThatHoldsTheFileTouchesNothing) {
  TempDir dir;
  fs::create_directory(dir / "d");
  write_file(dir / "d/a.md", "a");
  // With this name taken as well, a move that mistook the file for its own obstacle would go on to
  // look for another free name, and the result would show it.
  write_file(dir / "d/a 2.md", "taken");
  FaultySys faulty;
  ScopedSys scoped(faulty);
  // Four spellings of one folder. The returned path is the same plain one each time, without the
  // extra slashes or the point.
  for (const std::string& folder : {dir / "d", dir / "d/", dir / "d//", dir / "d/."})
    EXPECT_EQ(move_into_dir(dir / "d/a.md", folder), dir / "d/a.md") << folder;
  EXPECT_EQ(faulty.calls(SysOp::renameat2), 0);
}

TEST(Moves, AMarkdownDocumentTakesItsAssetFolderAlong) {
  TempDir dir;
  write_file(dir / "notes.md", "doc");
  fs::create_directories(dir / "notes.assets");
  fs::create_directories(dir / "dest");
  write_file(dir / "notes.assets/i.png", "png");
  // Occupies the document's name in the target, which forces the number: "notes.md" becomes "notes
  // 2.md", with the number before the extension.
  write_file(dir / "dest/notes.md", "other doc");
  // Moved under a free name, the folder keeps its name: the document's links still say notes.assets.
  EXPECT_EQ(move_into_dir(dir / "notes.md", dir / "dest"), dir / "dest/notes 2.md");
  EXPECT_EQ(read_file(dir / "dest/notes.assets/i.png"), "png");
  EXPECT_FALSE(exists(dir / "notes.assets"));

  // A rename leaves the folder beside the document.
  EXPECT_TRUE(rename_file(dir / "dest/notes 2.md", dir / "dest/renamed.md"));
  EXPECT_TRUE(exists(dir / "dest/notes.assets"));
}

TEST(Moves, AnAssetFolderAtTheTargetLeavesBothInPlace) {
  TempDir dir;
  write_file(dir / "notes.md", "doc");
  fs::create_directories(dir / "notes.assets");
  fs::create_directories(dir / "dest/notes.assets");
  write_file(dir / "notes.assets/mine.png", "1");
  write_file(dir / "dest/notes.assets/theirs.png", "2");
  // The document's move succeeds although its asset folder stays behind. Two folders of one name
  // are not merged, since that could mix up or replace pictures.
  EXPECT_EQ(move_into_dir(dir / "notes.md", dir / "dest"), dir / "dest/notes.md");
  EXPECT_EQ(read_file(dir / "notes.assets/mine.png"), "1");
  EXPECT_EQ(read_file(dir / "dest/notes.assets/theirs.png"), "2");
  EXPECT_FALSE(exists(dir / "dest/notes.assets/mine.png"));
}

TEST(Moves, AnAssetFolderThatCannotMoveNeverFailsTheDocumentsMove) {
  TempDir dir;
  write_file(dir / "notes.md", "doc");
  fs::create_directories(dir / "notes.assets");
  fs::create_directory(dir / "dest");
  write_file(dir / "notes.assets/i.png", "png");
  FaultySys faulty;
  ScopedSys scoped(faulty);
  faulty.fail(SysOp::renameat2, EXDEV, 1, 2);  // the document is copied; the folder cannot be
  // The first EXDEV meets the document, which is then copied; the second meets the folder, which
  // stays. The answer is still the document's new path.
  EXPECT_EQ(move_into_dir(dir / "notes.md", dir / "dest"), dir / "dest/notes.md");
  EXPECT_EQ(read_file(dir / "dest/notes.md"), "doc");
  EXPECT_EQ(read_file(dir / "notes.assets/i.png"), "png");
}

TEST(Moves, MoveIntoDirChecksItsArguments) {
  TempDir dir;
  write_file(dir / "a.md", "a");
  fs::create_directory(dir / "f");
  ASSERT_EQ(::symlink((dir / "a.md").c_str(), (dir / "link.md").c_str()), 0);
  EXPECT_EQ(move_into_dir(dir / "f", dir / "f").error(), "NOT_A_FILE");
  EXPECT_EQ(move_into_dir(dir / "missing", dir / "f").error(), "NOT_A_FILE");
  EXPECT_EQ(move_into_dir(dir / "a.md", dir / "a.md").error(), "NOT_A_DIR");
  // The file does not exist yet, and that is reported first. Once it has been created below, the
  // same call gets as far as the name and refuses it as invalid UTF-8.
  EXPECT_EQ(move_into_dir(std::string(dir / "bad") + "\xFF.md", dir / "f").error(), "NOT_A_FILE");
  write_file(std::string(dir / "bad") + "\xFF.md", "x");
  EXPECT_EQ(move_into_dir(std::string(dir / "bad") + "\xFF.md", dir / "f").error(), "BAD_NAME");
  // A link to a file counts as a file; the link itself moves.
  EXPECT_EQ(move_into_dir(dir / "link.md", dir / "f"), dir / "f/link.md");
  EXPECT_TRUE(fs::is_symlink(dir / "f/link.md"));
}

TEST(Moves, NulInAPathIsRefusedBeforeAnySystemCall) {
  TempDir dir;
  // The explicit length keeps the NUL in the path. A system call would stop reading at it and act
  // on "a", a different file from the one named.
  const std::string nul = dir / std::string("a\0b", 3);
  FaultySys faulty;
  ScopedSys scoped(faulty);
  const std::string refused = "path contains a NUL character";
  EXPECT_EQ(move_into_dir(nul, dir.path().string()).error(), refused);
  EXPECT_EQ(move_into_dir(dir / "x", nul).error(), refused);
  EXPECT_EQ(move_file_back(nul, dir / "x").error(), refused);
  EXPECT_EQ(rename_file(dir / "x", nul).error(), refused);
  // No stat, rename or open was counted, so the refusal happens on the strings alone.
  EXPECT_EQ(faulty.calls(SysOp::stat) + faulty.calls(SysOp::renameat2) + faulty.calls(SysOp::open), 0);
}

}  // namespace
}  // namespace tiru

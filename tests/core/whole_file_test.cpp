// The one road by which readers open files: never a FIFO, socket or device.
#include "core/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/path_rules.h"
#include "core/sys.h"
#include "core/sys_error.h"
#include "support/faulty_sys.h"
#include "support/temp_dir.h"

namespace tiru {
namespace {

using testing::FaultySys;
using testing::SysOp;
using testing::TempDir;

// Runs each path through both openers and also counts the opens. Zero opens for a FIFO or device
// shows that it was refused on its status alone, which matters because opening a FIFO for reading
// can block until a writer appears.
TEST(OpenForReading, LooksBeforeOpeningAndOpensOnlyFilesAndFolders) {
  TempDir dir;
  testing::write_file(dir / "file", "text");
  std::filesystem::create_directory(dir.path() / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // Links must be judged by what they point to, so the link to the FIFO is refused and the link to
  // the file opens.
  std::filesystem::create_symlink(dir / "fifo", dir / "link-to-fifo");
  std::filesystem::create_symlink(dir / "file", dir / "link-to-file");
  const std::string not_regular(kNotARegularFile);
  struct Case {
    std::string path;
    std::string for_reading, regular_only;  // empty: opened
    // The same count holds for both openers. The folder has 1 even where it is refused, so
    // open_regular_file turns it down after opening it.
    int opens;                              // calls of open that reached the system
  };
  const std::vector<Case> cases{
      {dir / "file", "", "", 1},
      {dir / "link-to-file", "", "", 1},
      {dir / "folder", "", not_regular, 1},
      {dir / "fifo", not_regular, not_regular, 0},
      {dir / "link-to-fifo", not_regular, not_regular, 0},
      {"/dev/null", not_regular, not_regular, 0},
      {"/dev/zero", not_regular, not_regular, 0},
      {dir / "missing", system_error_text(ENOENT), system_error_text(ENOENT), 0},
      {dir / "file/below", system_error_text(ENOTDIR), system_error_text(ENOTDIR), 0},
  };
  for (const auto& c : cases) {
    for (bool regular_only : {false, true}) {
      // No fault is planned here; the fake system only counts, and a fresh one for each run starts
      // from zero.
      FaultySys faulty;
      ScopedSys scope(faulty);
      struct stat status;
      auto fd = regular_only ? open_regular_file(c.path, status) : open_for_reading(c.path, status);
      const std::string& expected = regular_only ? c.regular_only : c.for_reading;
      SCOPED_TRACE(c.path + (regular_only ? " (regular only)" : ""));
      if (expected.empty()) {
        ASSERT_TRUE(fd) << fd.error().text;
        if (S_ISREG(status.st_mode)) {
          // Whatever flags the opening used, the caller must receive a regular file's descriptor
          // in ordinary blocking mode.
          EXPECT_EQ(::fcntl(fd->get(), F_GETFL) & O_NONBLOCK, 0);
        }
      } else {
        ASSERT_FALSE(fd);
        EXPECT_EQ(fd.error().text, expected);
      }
      EXPECT_EQ(faulty.calls(SysOp::open), c.opens);
    }
  }
}

// Looking first is not enough, because the path can change before the open. The hook runs just
// before the open call and puts a FIFO where the file was. No writer ever comes, so an opener that
// waited would hang here; the refusal has to come from checking what was actually opened.
TEST(OpenForReading, AFileSwappedForAFifoBetweenTheLookAndTheOpenIsRefused) {
  TempDir dir;
  const std::string path = dir / "file";
  testing::write_file(path, "text");
  FaultySys faulty;
  ScopedSys scope(faulty);
  faulty.before(SysOp::open, [&] {
    std::filesystem::remove(path);
    ::mkfifo(path.c_str(), 0600);
  });
  struct stat status;
  auto fd = open_for_reading(path, status);
  ASSERT_FALSE(fd);
  EXPECT_EQ(fd.error().text, kNotARegularFile);
}

// System folders are matched by whole names, so /devices and /process are not taken for /dev and
// /proc. A path is hidden when a folder on the way starts with a dot; the last name does not
// count, which leaves /home/u/.profile visible, and neither does a dot inside a name, as in a.b.
TEST(PathRules, SystemAndHiddenFolders) {
  struct Case {
    std::string_view path;
    bool system, hidden;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"/proc/self/environ", true, false},
           {"/proc", true, false},
           {"/sys/kernel", true, false},
           {"/dev/zero", true, false},
           {"/devices/a", false, false},
           {"/process", false, false},
           {"/home/u/.ssh/id_ed25519", false, true},
           {"/home/u/.profile", false, false},
           {"/home/u/a.b/.c", false, false},
           {"/.hidden/x", false, true},
           {"/home/u/docs/page.html", false, false},
       }) {
    EXPECT_EQ(is_in_system_folder(c.path), c.system) << c.path;
    EXPECT_EQ(is_in_hidden_folder(c.path), c.hidden) << c.path;
  }
}

}  // namespace
}  // namespace tiru

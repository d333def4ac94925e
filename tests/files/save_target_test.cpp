/*
 * Checks what inspect_save_target tells about a path before anything is saved there: whether it
 * exists, whether it is read-only, and where it really leads. A missing file is a normal answer,
 * while other failures to look are errors.
 */
#include "files/save_target.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/sys.h"
#include "support/faulty_sys.h"
#include "support/temp_dir.h"

namespace tiru {
namespace {

using testing::FaultySys;
using testing::SysOp;
using testing::TempDir;
using testing::write_file;

TEST(SaveTarget, ExistenceWriteRightsAndResolvedPath) {
  TempDir dir;
  // The temporary folder may itself lie behind a symlink, so expected paths start from its
  // resolved form.
  const std::string root = std::filesystem::canonical(dir.path()).string();
  write_file(dir / "open.md", "text");
  write_file(dir / "locked.docx", "old");
  ::chmod((dir / "locked.docx").c_str(), 0444);
  write_file(dir / "owner-only.docx", "old");
  ::chmod((dir / "owner-only.docx").c_str(), 0600);
  std::filesystem::create_directory(dir / "real");
  ::symlink((dir / "open.md").c_str(), (dir / "link.md").c_str());
  ::symlink((dir / "real").c_str(), (dir / "linked-folder").c_str());
  // For a missing file the parent is resolved and the name appended, as in linked-folder/new.md.
  // Without a parent the path comes back as given, hence dir instead of root in that row.
  struct Case {
    std::string path;
    bool exists;
    bool read_only;
    std::string resolved;
  } cases[] = {
      {dir / "new.html", false, false, root + "/new.html"},
      {dir / "open.md", true, false, root + "/open.md"},
      {dir / "locked.docx", true, true, root + "/locked.docx"},
      {dir / "owner-only.docx", true, false, root + "/owner-only.docx"},
      {dir / "link.md", true, false, root + "/open.md"},
      {dir / "linked-folder/new.md", false, false, root + "/real/new.md"},
      {dir / "real/../open.md", true, false, root + "/open.md"},
      {dir / "no-folder/new.md", false, false, dir / "no-folder/new.md"},
      {dir / "real", true, false, root + "/real"},
  };
  for (const auto& c : cases) {
    auto target = inspect_save_target(c.path);
    ASSERT_TRUE(target) << c.path << ": " << target.error();
    EXPECT_EQ(Json(*target), (Json{{"exists", c.exists}, {"readOnly", c.read_only}, {"resolvedPath", c.resolved}}))
        << c.path;
  }
}

TEST(SaveTarget, FailuresOtherThanAMissingFileAreErrors) {
  TempDir dir;
  FaultySys faulty;
  ScopedSys scope(faulty);
  // Permission denied does not mean absent, so it must not be answered as exists = false.
  faulty.fail(SysOp::stat, EACCES);
  auto target = inspect_save_target(dir / "a.md");
  ASSERT_FALSE(target);
  // Leaves out the first letter to match either capitalisation.
  EXPECT_NE(target.error().find("ermission"), std::string::npos) << target.error();
  EXPECT_FALSE(inspect_save_target(std::string("a\0b", 3)));
}

}  // namespace
}  // namespace tiru

/*
 * Checks where the data folder is placed for a given environment, how it is created and given its
 * guide, and how named data files and the debug log are read and written. Tests that need a folder
 * put a DataEnv over a fresh TempDir, call the real functions, and then look at the contents,
 * modes and exact error texts left behind. Reading or writing app data first checks the name and
 * then ensures the folder, so folder errors come back through those calls too. The debug log lives
 * at one fixed path outside this arrangement and is removed before and after use.
 */
#include "files/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "core/sys.h"
#include "files/app_data.h"
#include "support/command_harness.h"
#include "support/data_env.h"
#include "support/faulty_sys.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace tiru {
namespace {

using namespace std::string_literals;
using testing::DataEnv;
using testing::mode_of;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// TIRU_HOME wins over home, and home over profile. A relative or empty TIRU_HOME is an error
// rather than a reason to fall back.
TEST(DataFolder, ResolvedFromTheEnvironment) {
  TempDir dir;
  const std::string absolute = dir / "x/y";
  struct Case {
    std::optional<std::string> tiru_home, home, profile;
    std::string folder_or_error;
  };
  const Case cases[] = {
      {absolute, dir / "home", std::nullopt, absolute},
      {"rel/dir", dir / "home", std::nullopt, "TIRU_HOME 必须是绝对路径"},
      {"", dir / "home", std::nullopt, "TIRU_HOME 必须是绝对路径"},
      {"/bad\xFF", dir / "home", std::nullopt, dir / "home/.tiru"},  // not valid UTF-8: as if unset
      {std::nullopt, dir / "home", dir / "profile", dir / "home/.tiru"},
      {std::nullopt, dir / "home/", std::nullopt, dir / "home/.tiru"},
      {std::nullopt, std::nullopt, dir / "profile", dir / "profile/.tiru"},
      {std::nullopt, std::nullopt, std::nullopt, "找不到用户主目录"},
  };
  // Several rows resolve to the same home/.tiru, so the later ones also show that an existing
  // folder is accepted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder_or_error);
    DataEnv env(c.tiru_home, c.home, c.profile);
    auto folder = ensure_tiru_dir();
    // The last column does double duty: a value starting with a slash is the expected folder,
    // anything else the expected error.
    if (c.folder_or_error.front() != '/') {
      ASSERT_FALSE(folder);
      EXPECT_EQ(folder.error(), c.folder_or_error);
      EXPECT_EQ(read_app_data("tags.json").error(), c.folder_or_error);
      EXPECT_EQ(write_app_data("tags.json", "{}").error(), c.folder_or_error);
      continue;
    }
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_EQ(*folder, c.folder_or_error);
    EXPECT_EQ(mode_of(*folder), 0700u);
    EXPECT_EQ(read_file(*folder + "/README.md"), kDataFolderGuide);
    EXPECT_EQ(mode_of(*folder + "/README.md"), 0600u);
  }
}

TEST(DataFolder, GuideIsWrittenOnlyWhenAbsent) {
  TempDir dir;
  DataEnv env(dir / "data", std::nullopt, std::nullopt);
  const std::string guide = dir / "data/README.md";
  ASSERT_TRUE(ensure_tiru_dir());
  std::filesystem::remove(guide);
  // Reading a file that does not exist still succeeds, and on the way puts the missing guide back.
  ASSERT_TRUE(read_app_data("anything"));
  EXPECT_EQ(read_file(guide), kDataFolderGuide);
  // An empty guide counts as present, so a user's emptied or edited file is not overwritten.
  write_file(guide, "");
  ASSERT_TRUE(ensure_tiru_dir());
  EXPECT_EQ(read_file(guide), "");

  // A guide that cannot be written does not fail the call.
  std::filesystem::remove(guide);
  testing::FaultySys faulty;
  ScopedSys scope(faulty);
  // The guide was just removed and has to be written again, so the failing open hits that write;
  // the folder itself already exists.
  faulty.fail(testing::SysOp::open, ENOSPC);
  EXPECT_TRUE(ensure_tiru_dir());
  EXPECT_FALSE(std::filesystem::exists(guide));
}

TEST(DataFolder, CreationFailureAnswersTheSystemText) {
  TempDir dir;
  write_file(dir / "file", "in the way");
  {
    // A plain file sits exactly where the folder should be. The inner block ends this environment
    // before the next one is set.
    DataEnv env(dir / "file", std::nullopt, std::nullopt);
    EXPECT_EQ(ensure_tiru_dir().error(), "File exists (os error 17)");
  }
  // Here the file is in the place of a parent, so the system gives a different error.
  DataEnv env(dir / "file/sub", std::nullopt, std::nullopt);
  EXPECT_EQ(ensure_tiru_dir().error(), "Not a directory (os error 20)");
}

TEST(DataFolder, DataNames) {
  // The s suffix keeps the full length: "a\0b"s has three characters, while a plain literal would
  // end at the zero byte. Two dots in a row are refused anywhere in a name, even in a..b.
  for (const std::string& bad : {"../x"s, "a/b"s, "a\\b"s, "a..b"s, ".."s, ""s, "a\0b"s}) {
    auto checked = check_data_name(bad);
    ASSERT_FALSE(checked) << bad;
    EXPECT_EQ(checked.error(), "非法的数据文件名: " + bad);
  }
  for (const char* good : {"tags.json", ".hidden", "a.b", "chat-user-1.jsonl"}) EXPECT_TRUE(check_data_name(good)) << good;
}

TEST(AppData, RefusedNameTouchesNothing) {
  TempDir dir;
  DataEnv env(dir / "data", std::nullopt, std::nullopt);
  EXPECT_EQ(read_app_data("../x").error(), "非法的数据文件名: ../x");
  EXPECT_EQ(write_app_data("a/b", "x").error(), "非法的数据文件名: a/b");
  // The name is checked before the folder is ensured, so a refused call does not even create the
  // data folder.
  EXPECT_FALSE(std::filesystem::exists(dir / "data"));
}

TEST(AppData, ReadAndWrite) {
  TempDir dir;
  DataEnv env(dir / "data", std::nullopt, std::nullopt);
  // A file not yet written reads as empty text, not as an error, and the read creates the folder.
  EXPECT_EQ(read_app_data("tags.json"), "");
  EXPECT_TRUE(std::filesystem::exists(dir / "data/README.md"));

  ASSERT_TRUE(write_app_data("tags.json", "{\"version\":1}"));
  EXPECT_EQ(read_app_data("tags.json"), "{\"version\":1}");
  EXPECT_EQ(mode_of(dir / "data/tags.json"), 0600u);
  // The second text is shorter than the first, so leftover bytes would show up.
  ASSERT_TRUE(write_app_data("tags.json", "{}"));
  EXPECT_EQ(read_file(dir / "data/tags.json"), "{}");

  // The byte E9 alone is not valid UTF-8; the read fails instead of returning altered text.
  write_file(dir / "data/latin1", "caf\xE9");
  EXPECT_EQ(read_app_data("latin1").error(), "stream did not contain valid UTF-8");
  std::filesystem::create_directory(dir / "data/pptx-fonts");
  EXPECT_EQ(read_app_data("pptx-fonts").error(), "Is a directory (os error 21)");
}

// Root ignores permission bits, so a 0444 file proves something only when the writes run as an
// ordinary user.
TEST(AppData, ReadOnlyDataFileAsAnOrdinaryUser) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  DataEnv env(dir / "data", std::nullopt, std::nullopt);
  auto outcome = testing::run_unprivileged([&]() -> std::string {
    if (auto written = write_app_data("notes.json", "old"); !written) return "first write: " + written.error();
    ::chmod((dir / "data/notes.json").c_str(), 0444);
    if (auto written = write_app_data("notes.json", "new"); !written) return "0444 write: " + written.error();
    // The mode is written in decimal on both sides, so success reads "new 384", 0600 being 384.
    return read_file(dir / "data/notes.json") + " " + std::to_string(mode_of(dir / "data/notes.json"));
  });
  if (!outcome) GTEST_SKIP() << "cannot drop privileges here";
  // The new content arrives as a new private file, whatever the mode of the one it replaces.
  EXPECT_EQ(*outcome, "new " + std::to_string(0600));
}

// The one test that uses the fixed path, so that parallel test processes do not meet there.
TEST(DebugLog, ReplacesTheFixedFileWithoutFollowingLinks) {
  const std::string log = kDebugLogPath;
  // Something may remain at this path from before, and the first write should create the file
  // itself.
  std::filesystem::remove(log);
  testing::CommandHarness h;
  auto reply = h.call("write_debug_log", Json{{"content", "line one\nline two\n"}});
  ASSERT_TRUE(reply && !reply->is_error());
  EXPECT_EQ(reply->value, nullptr);
  EXPECT_EQ(read_file(log), "line one\nline two\n");
  EXPECT_EQ(mode_of(log), 0600u);
  // An empty text still replaces the file, so the earlier lines must be gone.
  ASSERT_TRUE(write_debug_log(""));
  EXPECT_EQ(read_file(log), "");

  TempDir dir;
  write_file(dir / "target", "not yours");
  // The name must be free before a link can be created there; the same holds for the hard link
  // below.
  std::filesystem::remove(log);
  std::filesystem::create_symlink(dir / "target", log);
  EXPECT_EQ(write_debug_log("x").error(), "Too many levels of symbolic links (os error 40)");
  EXPECT_EQ(read_file(dir / "target"), "not yours");
  std::filesystem::remove(log);

  ASSERT_EQ(::link((dir / "target").c_str(), log.c_str()), 0);  // a second name of someone's file
  // A hard link is an ordinary file that no link check on the path can notice, so it has to be
  // refused separately.
  EXPECT_EQ(write_debug_log("x").error(), kDebugLogNotOurs);
  EXPECT_EQ(read_file(dir / "target"), "not yours");
  std::filesystem::remove(log);

  // A plain file of the same user is reused, but its mode is tightened from 0644 to 0600.
  write_file(log, "left by an earlier run");
  ::chmod(log.c_str(), 0644);
  ASSERT_TRUE(write_debug_log("new"));
  EXPECT_EQ(read_file(log), "new");
  EXPECT_EQ(mode_of(log), 0600u);
  if (::geteuid() == 0) {  // only root can hand the file to another user
    ASSERT_EQ(::chown(log.c_str(), testing::kNobody, testing::kNobody), 0);
    // Root could write to this file, so the refusal comes from the owner check and not from the
    // system's permissions.
    EXPECT_EQ(write_debug_log("x").error(), kDebugLogNotOurs);
    EXPECT_EQ(read_file(log), "new");
  }
  std::filesystem::remove(log);
}

}  // namespace
}  // namespace tiru

/*
 * Saves through safe_write_bytes and checks the answer, the file and the snapshot store together.
 * A save passes the new content along with the content the caller believes is on disk; it ends as
 * "written", as "conflict" when the file holds something else, or as an error. On the way it keeps
 * a snapshot of the old content, fills a temporary file, looks at the original again and renames.
 * FaultySys hooks act just before a chosen system call, which lets the tests fail a step or change
 * the file in the middle of a save.
 */
#include "files/safe_write.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/durable_file.h"
#include "files/safe_write_test_support.h"
#include "files/write_locks.h"
#include "support/command_harness.h"
#include "support/faulty_sys.h"
#include "support/temp_dir.h"

namespace tiru {
namespace {

namespace fs = std::filesystem;
using testing::as_bytes;
using testing::FaultySys;
using testing::fingerprint_of;
using testing::names_in;
using testing::read_file;
using testing::SysOp;
using testing::TempDir;
using testing::write_file;
using Names = std::vector<std::string>;

// One document "a.md" holding "old", and the store that its safe writes use.
struct Document {
  // Declared first because the initialisers of root and path use it.
  TempDir dir;
  // Not created here, so a test that finds no "support" folder knows that the save never reached
  // its snapshot.
  std::string root = dir / "support/recovery";
  std::string path = dir / "docs/a.md";

  Document() {
    fs::create_directories(dir / "docs");
    write_file(path, "old");
  }
  std::expected<SafeWriteTextResult, std::string> save(std::string_view next, std::string_view expected) {
    return safe_write_bytes(root, path, as_bytes(next), as_bytes(expected), unix_nanos_now);
  }
  // value() throws if the store cannot be listed, so a broken store fails the test instead of
  // looking empty.
  std::vector<FileVersionEntry> versions() { return list_versions_in_folder(version_folder(root, path)).value(); }
  Names docs() { return names_in(dir / "docs"); }
};

TEST(SafeWrite, WritesAfterKeepingASnapshot) {
  Document doc;
  auto result = doc.save("new", "old");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->outcome, "written");
  EXPECT_EQ(result->previous_fingerprint, fingerprint_of("old"));
  EXPECT_EQ(result->next_fingerprint, fingerprint_of("new"));
  EXPECT_EQ(result->durability_warning, std::nullopt);
  ASSERT_TRUE(result->snapshot_path);
  EXPECT_EQ(read_file(*result->snapshot_path), "old");
  EXPECT_EQ(read_file(doc.path), "new");
  // Hidden names are listed too, so a temporary file left beside the document would fail this.
  EXPECT_EQ(doc.docs(), Names{"a.md"});
  ASSERT_EQ(doc.versions().size(), 1u);
  EXPECT_EQ(doc.versions()[0].fingerprint, fingerprint_of("old"));
}

TEST(SafeWrite, OtherContentIsAConflictThatTouchesNothing) {
  Document doc;
  // The comparison is by bytes: a differing line ending is enough for a conflict. The fingerprint
  // returned is that of the content found on disk, not of the expected content.
  auto result = doc.save("new", "old\r\n");
  ASSERT_TRUE(result);
  EXPECT_EQ(Json(*result), (Json{{"outcome", "conflict"},
                                 {"previousFingerprint", fingerprint_of("old")},
                                 {"nextFingerprint", nullptr},
                                 {"snapshotPath", nullptr},
                                 {"durabilityWarning", nullptr}}));
  EXPECT_EQ(read_file(doc.path), "old");
  EXPECT_FALSE(fs::exists(doc.dir / "support"));
}

// A save that cannot go through keeps no snapshot: failed attempts must not crowd out the real versions.
TEST(SafeWrite, ASaveThatFailsItsChecksTakesNoSnapshot) {
  Document doc;
  write_file(doc.dir / "docs/locked.md", "old");
  ::chmod((doc.dir / "docs/locked.md").c_str(), 0444);
  write_file(doc.dir / "docs/linked.md", "old");
  ::link((doc.dir / "docs/linked.md").c_str(), (doc.dir / "docs/other-name.md").c_str());
  ::symlink("a.md", (doc.dir / "docs/symlink.md").c_str());
  fs::create_directories(doc.dir / "docs/folder");
  // The expected content "old" matches the three files and the symlink's target, so those are
  // refused for what they are, not as conflicts. A rename needs write permission on the folder
  // only, so it would replace even the 0444 file; it would also separate the two hard-linked names
  // and turn the symlink into a regular file.
  const std::pair<std::string, std::string> cases[] = {
      {"missing.md", "SOURCE_READ:No such file or directory (os error 2)"},
      {"folder", "SOURCE_READ:Is a directory (os error 21)"},
      {"locked.md", "ATOMIC_READONLY_SOURCE"},
      {"linked.md", "ATOMIC_HARDLINK_UNSUPPORTED"},
      {"symlink.md", "ATOMIC_UNSAFE_FILE_TYPE"},
  };
  for (const auto& [name, error] : cases) {
    const std::string path = doc.dir / ("docs/" + name);
    auto result = safe_write_bytes(doc.root, path, as_bytes("new"), as_bytes("old"), unix_nanos_now);
    ASSERT_FALSE(result) << name;
    EXPECT_EQ(result.error(), error);
  }
  EXPECT_FALSE(fs::exists(doc.dir / "support"));
  for (const char* name : {"a.md", "locked.md", "linked.md", "other-name.md"}) EXPECT_EQ(read_file(doc.dir / ("docs/" + std::string(name))), "old");
  EXPECT_FALSE(fs::exists(doc.dir / "docs/missing.md"));
  EXPECT_TRUE(fs::is_symlink(doc.dir / "docs/symlink.md"));
}

// Another writer changes the file at different moments between the comparison and the rename.
TEST(SafeWrite, AChangeBeforeTheRenameIsAConflictThatKeepsTheirContent) {
  const std::pair<SysOp, const char*> moments[] = {
      {SysOp::link, "while the snapshot is published"},
      {SysOp::fchmod, "before the new content is written to the temporary file"},
      {SysOp::fsetxattr, "while the attributes are carried over"},
  };
  for (const auto& [op, moment] : moments) {
    SCOPED_TRACE(moment);
    // The extended attribute set on the file gives the save something to carry over, which the
    // fsetxattr moment depends on.
    Document doc;
    ::setxattr(doc.path.c_str(), "user.colour", "red", 3, 0);
    FaultySys faulty;
    faulty.before(op, [&] { write_file(doc.path, "theirs"); });
    ScopedSys scoped(faulty);
    auto result = doc.save("new", "old");
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->outcome, "conflict");
    // The fingerprint comes from the second look at the file, while the snapshot below holds "old"
    // from the first. The snapshot stays although the save did not go through.
    EXPECT_EQ(result->previous_fingerprint, fingerprint_of("theirs"));
    EXPECT_EQ(result->next_fingerprint, std::nullopt);
    ASSERT_TRUE(result->snapshot_path);
    EXPECT_EQ(read_file(*result->snapshot_path), "old");
    EXPECT_EQ(read_file(doc.path), "theirs");
    EXPECT_EQ(doc.docs(), Names{"a.md"});
  }
}

TEST(SafeWrite, AFileThatVanishesBeforeTheRenameIsNotRecreated) {
  Document doc;
  FaultySys faulty;
  faulty.before(SysOp::fsync, [&] { fs::remove(doc.path); }, 4);  // the temporary file's last flush
  ScopedSys scoped(faulty);
  auto result = doc.save("new", "old");
  ASSERT_FALSE(result);
  // A file that is gone at the second look is an error rather than a conflict, since there is no
  // other content to report. The snapshot taken before remains.
  EXPECT_EQ(result.error(), "SOURCE_RECHECK:No such file or directory (os error 2)");
  EXPECT_EQ(doc.docs(), Names{});
  EXPECT_EQ(doc.versions().size(), 1u);
}

TEST(SafeWrite, TwoSavesOfOneFileRunOneAfterTheOther) {
  Document doc;
  FaultySys faulty;
  std::atomic<bool> second_done = false;
  std::atomic<bool> second_ran_inside = false;
  // Starts as an error so that a second save that never ran cannot pass for a result.
  std::expected<SafeWriteTextResult, std::string> second = std::unexpected(std::string("not run"));
  std::thread other;
  // While the first save is publishing its snapshot, a second save of the same file starts on another thread.
  faulty.before(SysOp::link, [&] {
    other = std::thread([&] {
      second = doc.save("second", "old");
      second_done = true;
    });
    // Long enough for the second save to finish if nothing held it back. Joining the thread here
    // instead would deadlock, because the second save waits for the first, which is still inside
    // this hook.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    second_ran_inside = second_done.load();
  });
  {
    ScopedSys scoped(faulty);
    auto first = doc.save("first", "old");
    // Joined before any assertion can return early, since destroying a thread that is still
    // joinable ends the program. The join also makes it valid to read second, which is not atomic.
    other.join();
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->outcome, "written");
  }
  EXPECT_FALSE(second_ran_inside);
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(second->outcome, "conflict");  // it read the file only after the first save had finished
  EXPECT_EQ(second->previous_fingerprint, fingerprint_of("first"));
  EXPECT_EQ(read_file(doc.path), "first");
}

TEST(SafeWrite, TwoSpellingsOfOneFileShareALock) {
  Document doc;
  ::symlink("a.md", (doc.dir / "docs/alias.md").c_str());
  // The lock follows the file that a path leads to, not its spelling: the symlink and the ".."
  // path get an equal one. other.md does not exist and still gets a lock, a different one.
  auto lock = safe_write_lock(doc.path);
  EXPECT_EQ(safe_write_lock(doc.dir / "docs/alias.md"), lock);
  EXPECT_EQ(safe_write_lock(doc.dir / "docs/../docs/a.md"), lock);
  EXPECT_NE(safe_write_lock(doc.dir / "docs/other.md"), lock);
}

TEST(SafeWrite, StorageFaults) {
  struct Case {
    SysOp op;
    int nth;
    int error;
    int times;
    std::string answer;   // an error, or the durability warning of a written save
    std::string content;  // the file afterwards
    std::size_t versions;
  };
  // "old" and "new" each fit in one write, so write 1 belongs to the snapshot and write 2 to the
  // temporary file. Interrupted flushes are repeated and leave no trace in the answer. Flush 5 is
  // the folder's, after the rename: the new content is already in place, so its failure becomes a
  // warning on a written save, not an error.
  const Case cases[] = {
      {SysOp::write, 1, ENOSPC, 1, "SNAPSHOT_WRITE:No space left on device (os error 28)", "old", 0},
      {SysOp::write, 2, ENOSPC, 1, "ATOMIC_TEMP_WRITE:No space left on device (os error 28)", "old", 1},
      {SysOp::fsync, 1, EINTR, 6, "", "new", 1},
      {SysOp::fsync, 5, EIO, 1, "ATOMIC_PARENT_SYNC:Input/output error (os error 5)", "new", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Document doc;
    FaultySys faulty;
    faulty.fail(c.op, c.error, c.nth, c.times);
    {
      ScopedSys scoped(faulty);
      auto result = doc.save("new", "old");
      if (c.content == "new") {
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(result->outcome, "written");
        // An empty answer in the table stands for no warning at all.
        EXPECT_EQ(result->durability_warning.value_or(""), c.answer);
      } else {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.answer);
      }
    }
    EXPECT_EQ(read_file(doc.path), c.content);
    EXPECT_EQ(doc.docs(), Names{"a.md"});
    EXPECT_EQ(doc.versions().size(), c.versions);
    EXPECT_EQ(names_in(version_folder(doc.root, doc.path)).size(), c.versions);  // no temporary snapshot either
  }
}

TEST(SafeWrite, SnapshotsDatedInTheFutureDoNotBlockASave) {
  Document doc;
  const std::string folder = version_folder(doc.root, doc.path);
  fs::create_directories(folder);
  // One day ahead: 86,400 seconds in nanoseconds. The snapshot taken now is therefore older by
  // date than all 20 planted ones.
  const std::uint64_t future = unix_nanos_now() + 86'400'000'000'000;
  for (int i = 0; i < 20; ++i) write_file(folder + "/" + std::to_string(future + i) + "-a-b-c.snapshot", "x");
  auto result = doc.save("new", "old");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->outcome, "written");
  EXPECT_EQ(read_file(*result->snapshot_path), "old");
  // 20 planted and one new make 21, of which 20 remain. Dropping purely by date would remove the
  // snapshot just taken, yet it was still readable above.
  EXPECT_EQ(doc.versions().size(), 20u);
}

// Turns a failed command into {"error": text}, so that success and failure can both be compared as
// JSON.
Json answer(testing::CommandHarness& h, const std::string& name, Json args) {
  auto reply = h.call(name, std::move(args));
  if (reply->is_error()) return Json{{"error", reply->error}};
  return reply->value;
}

TEST(SafeWrite, Commands) {
  Document doc;
  testing::CommandHarness h;
  // The command is given only the support folder; the snapshot path checked below shows that it
  // adds "recovery" itself.
  h.app.support_dir = doc.dir / "support";
  Json written = answer(h, "safe_write_text_file", {{"path", doc.path}, {"content", "new"}, {"expectedContent", "old"}});
  EXPECT_EQ(written["outcome"], "written");
  EXPECT_TRUE(written["snapshotPath"].get<std::string>().starts_with(version_folder(doc.root, doc.path) + "/"));
  // Bytes travel as arrays of numbers. The expected ones spell "new", which the text command has
  // just written.
  written = answer(h, "safe_write_binary_file", {{"path", doc.path}, {"data", {0, 255}}, {"expectedData", Json(std::vector<int>{'n', 'e', 'w'})}});
  EXPECT_EQ(written["outcome"], "written");
  // The length is given because the content begins with a NUL, where a plain literal would end.
  EXPECT_EQ(read_file(doc.path), std::string("\0\xff", 2));
  EXPECT_EQ(answer(h, "safe_write_text_file", {{"path", doc.path + std::string(1, '\0')}, {"content", ""}, {"expectedContent", ""}}),
            (Json{{"error", "path contains a NUL character"}}));

  h.app.support_dir.clear();
  // "y" is not what the file holds, yet the answer is the missing folder and not a conflict: the
  // folder is checked first.
  EXPECT_EQ(answer(h, "safe_write_text_file", {{"path", doc.path}, {"content", "x"}, {"expectedContent", "y"}}),
            (Json{{"error", "APP_DATA:the application-support folder is unknown"}}));
}

}  // namespace
}  // namespace tiru

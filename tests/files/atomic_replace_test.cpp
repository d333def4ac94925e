/*
 * Tests two ways of replacing a file by writing a temporary file and renaming it over the name.
 * The guarded one, replace_text_atomically, carries over owner, mode and extended attributes,
 * refuses a target whose properties it cannot keep, and may succeed with a warning. The plain one,
 * replace_file_via_temp, keeps the mode and uses a fixed temporary name; replace_base64_file puts
 * decoding in front of it. FaultySys makes a chosen system call fail or runs a hook before it, but
 * only while a ScopedSys is alive. After a failure the tests look for the old content and for
 * leftover files.
 */
#include "files/atomic_replace.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>

#include "support/faulty_sys.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "files/safe_write_test_support.h"

namespace tiru {
namespace {

using testing::as_bytes;
using testing::FaultySys;
using testing::mode_of;
using testing::names_in;
using testing::read_file;
using testing::status_of;
using testing::SysOp;
using testing::TempDir;
using testing::write_file;
using Names = std::vector<std::string>;

std::string xattr_of(const std::string& path, const char* name) {
  char value[256];
  const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? "<none>" : std::string(value, static_cast<std::size_t>(size));
}

// A POSIX access-control list that grants one more user read access, in the kernel's attribute format.
std::string acl_with_named_user() {
  // Eight bytes without padding, so the array can be appended to the value as it lies in memory.
  struct Entry {
    std::uint16_t tag, perm;
    std::uint32_t id;
  };
  // Only the second entry names a user, 1000; the id ~0u marks entries that name nobody. Without a
  // named user the list would say no more than the mode bits do.
  const Entry entries[] = {{0x01, 6, ~0u}, {0x02, 4, 1000}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 4, ~0u}};
  // The version takes the first four bytes, low byte first; five entries of eight bytes follow, 44
  // bytes in all.
  std::string value(4, '\0');
  value[0] = 2;  // version
  value.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return value;
}

TEST(AtomicReplace, KeepsModeAttributesAndReplacesTheInode) {
  TempDir dir;
  const std::string path = dir / "a.md";
  write_file(path, "old");
  ::chmod(path.c_str(), 02464);  // only the group may write; the set-group-id bit rides along
  ASSERT_EQ(::setxattr(path.c_str(), "user.colour", "red", 3, 0), 0);
  ASSERT_EQ(::setxattr(path.c_str(), "user.empty", "", 0, 0), 0);
  const ino_t before = status_of(path).st_ino;

  auto replaced = replace_text_atomically(path, as_bytes("new"));
  ASSERT_TRUE(replaced) << replaced.error();
  // An empty optional means replaced without a warning; a failure would be in the expected's error
  // instead.
  EXPECT_EQ(*replaced, std::nullopt);
  EXPECT_EQ(read_file(path), "new");
  EXPECT_EQ(mode_of(path), 02464u);
  EXPECT_EQ(xattr_of(path, "user.colour"), "red");
  EXPECT_EQ(xattr_of(path, "user.empty"), "");
  // A new inode shows that the content was not written into the old file, so a reader that has it
  // open keeps the old text.
  EXPECT_NE(status_of(path).st_ino, before);
  EXPECT_EQ(names_in(dir.path()), Names{"a.md"});

  ASSERT_TRUE(replace_text_atomically(path, {}));  // empty content is a valid replacement
  EXPECT_EQ(read_file(path), "");
}

TEST(AtomicReplace, AFileWithTheLongestNameCanBeReplaced) {
  TempDir dir;
  // The name already has the greatest length allowed, so a temporary name made by adding to it
  // could not be created.
  const std::string path = dir / std::string(NAME_MAX, 'n');
  write_file(path, "old");
  auto replaced = replace_text_atomically(path, as_bytes("new"));
  ASSERT_TRUE(replaced) << replaced.error();
  EXPECT_EQ(read_file(path), "new");
  EXPECT_EQ(names_in(dir.path()).size(), 1u);
}

// A rename puts a new file under one name, which would cut a hard link, turn a symbolic link into
// a file or drop an access-control list. Such targets are refused up front with a code of their
// own.
TEST(AtomicReplace, RefusesWhatANewFileWouldNotKeep) {
  TempDir dir;
  write_file(dir / "target", "old");
  // The rename needs write access to the folder only, so it would succeed on a read-only file; the
  // mode has to be checked explicitly.
  write_file(dir / "locked", "old");
  ::chmod((dir / "locked").c_str(), 0444);
  write_file(dir / "linked", "old");
  ::link((dir / "linked").c_str(), (dir / "second-name").c_str());
  ::symlink("target", (dir / "symlink").c_str());
  std::filesystem::create_directory(dir / "folder");
  write_file(dir / "acl", "old");
  const std::string acl = acl_with_named_user();
  ASSERT_EQ(::setxattr((dir / "acl").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
  write_file(dir / "bad\xff", "old");

  // The last path is built with its length, 3, because the literal alone would end at the NUL.
  const std::pair<std::string, std::string> cases[] = {
      {"missing", "ATOMIC_METADATA:No such file or directory (os error 2)"},
      {"symlink", "ATOMIC_UNSAFE_FILE_TYPE"},
      {"folder", "ATOMIC_UNSAFE_FILE_TYPE"},
      {"locked", "ATOMIC_READONLY_SOURCE"},
      {"linked", "ATOMIC_HARDLINK_UNSUPPORTED"},
      {"acl", "ATOMIC_MACOS_ACL_UNSUPPORTED"},
      {"bad\xff", "ATOMIC_FILENAME_INVALID"},
      {std::string("a\0b", 3), "path contains a NUL character"},
  };
  for (const auto& [name, error] : cases) {
    SCOPED_TRACE(name);
    auto replaced = replace_text_atomically(dir / name, as_bytes("new"));
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error(), error);
  }
  // "target" is in the list to show that the refused symbolic link was not followed either.
  for (const char* name : {"target", "locked", "linked", "second-name", "acl", "bad\xff"}) EXPECT_EQ(read_file(dir / name), "old");
  EXPECT_EQ(names_in(dir.path()), (Names{"acl", "bad\xff", "folder", "linked", "locked", "second-name", "symlink", "target"}));
}

// Every step that can fail, in order: the target keeps its content and attribute, and no temporary file stays.
TEST(AtomicReplace, EachFailingStepLeavesTheTargetAsItWas) {
  // nth counts the calls of one operation. For getxattr the first call is the access-list check
  // and the second reads an attribute's value; for fsync the first flushes the content and the
  // second the metadata.
  struct Case {
    SysOp op;
    int nth;
    int error;
    std::string answer;
  };
  const Case cases[] = {
      {SysOp::lstat, 1, EIO, "ATOMIC_METADATA:Input/output error (os error 5)"},
      {SysOp::getxattr, 1, EIO, "ATOMIC_ACL_CHECK:Input/output error (os error 5)"},
      {SysOp::open, 1, EACCES, "ATOMIC_TEMP_CREATE:Permission denied (os error 13)"},
      {SysOp::fstat, 1, EIO, "ATOMIC_TEMP_METADATA:Input/output error (os error 5)"},
      {SysOp::write, 1, ENOSPC, "ATOMIC_TEMP_WRITE:No space left on device (os error 28)"},
      {SysOp::fsync, 1, EIO, "ATOMIC_TEMP_WRITE:Input/output error (os error 5)"},
      {SysOp::fchmod, 1, EPERM, "ATOMIC_PERMISSIONS:Operation not permitted (os error 1)"},
      {SysOp::listxattr, 1, EIO, "ATOMIC_XATTR_LIST:Input/output error (os error 5)"},
      {SysOp::getxattr, 2, EIO, "ATOMIC_XATTR_GET:Input/output error (os error 5)"},
      {SysOp::fsetxattr, 1, ENOSPC, "ATOMIC_XATTR_SET:No space left on device (os error 28)"},
      {SysOp::fsync, 2, EIO, "ATOMIC_TEMP_METADATA_SYNC:Input/output error (os error 5)"},
      {SysOp::rename, 1, EXDEV, "ATOMIC_REPLACE:Invalid cross-device link (os error 18)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // A new folder and a new FaultySys per case, so the call counts start from zero and a leftover
    // belongs to its own case.
    TempDir dir;
    const std::string path = dir / "a.md";
    write_file(path, "old");
    ASSERT_EQ(::setxattr(path.c_str(), "user.colour", "red", 3, 0), 0);
    FaultySys faulty;
    faulty.fail(c.op, c.error, c.nth);
    {
      ScopedSys scoped(faulty);
      auto replaced = replace_text_atomically(path, as_bytes("new"));
      ASSERT_FALSE(replaced);
      EXPECT_EQ(replaced.error(), c.answer);
    }
    EXPECT_EQ(read_file(path), "old");
    EXPECT_EQ(xattr_of(path, "user.colour"), "red");
    EXPECT_EQ(names_in(dir.path()), Names{"a.md"});
  }
}

// The folder is flushed after the rename, when the new content is already under its name.
// Reporting an error then would wrongly tell the caller that the old file is still there.
TEST(AtomicReplace, AFailedFolderFlushIsOnlyAWarning) {
  const std::pair<SysOp, std::string> cases[] = {
      {SysOp::fsync, "ATOMIC_PARENT_SYNC:Input/output error (os error 5)"},
      {SysOp::open, "ATOMIC_PARENT_SYNC:Input/output error (os error 5)"},
  };
  for (const auto& [op, warning] : cases) {
    TempDir dir;
    const std::string path = dir / "a.md";
    write_file(path, "old");
    FaultySys faulty;
    // Flushes run in the order content, metadata, folder, so the folder's is the third. The first
    // open creates the temporary file and the second opens the folder.
    faulty.fail(op, EIO, op == SysOp::fsync ? 3 : 2);  // the folder's flush, or the opening of the folder
    ScopedSys scoped(faulty);
    auto replaced = replace_text_atomically(path, as_bytes("new"));
    ASSERT_TRUE(replaced) << replaced.error();
    EXPECT_EQ(*replaced, warning);
    EXPECT_EQ(read_file(path), "new");
  }
}

TEST(AtomicReplace, InterruptedFlushesAreRepeated) {
  TempDir dir;
  const std::string path = dir / "a.md";
  write_file(path, "old");
  FaultySys faulty;
  faulty.fail(SysOp::fsync, EINTR, 1, 5);  // every flush is interrupted at least once
  ScopedSys scoped(faulty);
  auto replaced = replace_text_atomically(path, as_bytes("new"));
  ASSERT_TRUE(replaced) << replaced.error();
  EXPECT_EQ(*replaced, std::nullopt);
  EXPECT_EQ(read_file(path), "new");
  // Five interrupted calls and the three flushes that succeed: content, metadata and folder.
  EXPECT_EQ(faulty.calls(SysOp::fsync), 8);
}

TEST(AtomicReplace, AnAttributeThatGoesAwayMeanwhileIsSkipped) {
  TempDir dir;
  const std::string path = dir / "a.md";
  write_file(path, "old");
  ::setxattr(path.c_str(), "user.gone", "1", 1, 0);
  ::setxattr(path.c_str(), "user.kept", "2", 1, 0);
  FaultySys faulty;
  // The first getxattr is the access-list check, so the second is the first attribute value to be
  // read. ENODATA there means the attribute is gone, while another error such as EIO ends the
  // replacement.
  faulty.fail(SysOp::getxattr, ENODATA, 2);  // the first attribute's value, after the listing named it
  ScopedSys scoped(faulty);
  ASSERT_TRUE(replace_text_atomically(path, as_bytes("new")));
  EXPECT_EQ(read_file(path), "new");
  // One of the two attributes was copied. The count is checked and not the name, since the order
  // of the listing is not fixed.
  EXPECT_EQ(faulty.calls(SysOp::fsetxattr), 1);
}

TEST(AtomicReplace, GivesTheNewFileTheTargetsOwnerWherePossible) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files of two users";
  TempDir dir;
  const std::string path = dir / "theirs.md";
  write_file(path, "old");
  // The test runs as root, so a new file would belong to root unless the replacement hands it
  // over.
  ASSERT_EQ(::chown(path.c_str(), testing::kNobody, testing::kNobody), 0);
  ASSERT_TRUE(replace_text_atomically(path, as_bytes("new")));
  EXPECT_EQ(read_file(path), "new");
  EXPECT_EQ(status_of(path).st_uid, testing::kNobody);
  EXPECT_EQ(status_of(path).st_gid, testing::kNobody);

  FaultySys faulty;
  // If the owner cannot be set, the replacement is refused rather than leaving the file under a
  // different owner; the content stays "new" from the first call.
  faulty.fail(SysOp::fchown, EPERM);
  ScopedSys scoped(faulty);
  auto refused = replace_text_atomically(path, as_bytes("newer"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "ATOMIC_OWNER_UNSUPPORTED");
  EXPECT_EQ(read_file(path), "new");
  EXPECT_EQ(names_in(dir.path()), Names{"theirs.md"});
}

TEST(AtomicReplace, RefusesAnotherUsersFileBeforeWritingAnything) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  const std::string path = dir / "roots.md";
  write_file(path, "old");
  ::chmod(path.c_str(), 0666);
  // The folder and the file are writable by everybody, so permissions do not stand in the way and
  // the refusal can only come from the ownership.
  auto answer = testing::run_unprivileged([&] {
    // Root could hand the new file to the owner and the replacement would succeed, so a failed
    // drop of privileges must show as an answer of its own.
    if (::geteuid() == 0) return std::string("still root");
    auto replaced = replace_text_atomically(path, as_bytes("new"));
    return replaced ? std::string("replaced") : replaced.error();
  });
  if (!answer) GTEST_SKIP() << "cannot drop privileges here";
  // Without root the file made above belongs to this same user, and there is no foreign owner to
  // refuse.
  if (::geteuid() != 0) GTEST_SKIP() << "needs a file owned by another user";
  EXPECT_EQ(*answer, "ATOMIC_OWNER_UNSUPPORTED");
  EXPECT_EQ(read_file(path), "old");
  EXPECT_EQ(names_in(dir.path()), Names{"roots.md"});
}

TEST(PlainReplace, ReplacesTheNameItIsGivenAndKeepsTheMode) {
  TempDir dir;
  const std::string path = dir / "a.png";
  write_file(path, "old");
  ::chmod(path.c_str(), 0640);
  ::setxattr(path.c_str(), "user.colour", "red", 3, 0);
  ::link(path.c_str(), (dir / "other-name.png").c_str());
  // The temporary name is fixed, so a crash can leave a file exactly there; it must not block the
  // next replacement.
  write_file(dir / ".a.png.tiru-saving", "stale leftover of a crash");

  ASSERT_TRUE(replace_file_via_temp(path, as_bytes("new")));
  EXPECT_EQ(read_file(path), "new");
  EXPECT_EQ(mode_of(path), 0640u);
  EXPECT_EQ(xattr_of(path, "user.colour"), "<none>");  // attributes are not carried over
  // The second name still leads to the old inode. The plain replacement accepts a hard-linked file
  // and separates the names, where the guarded one refuses.
  EXPECT_EQ(read_file(dir / "other-name.png"), "old");
  EXPECT_EQ(names_in(dir.path()), (Names{"a.png", "other-name.png"}));
}

TEST(PlainReplace, RefusalsAndFailures) {
  TempDir dir;
  write_file(dir / "a.png", "old");
  write_file(dir / "locked.png", "old");
  ::chmod((dir / "locked.png").c_str(), 0444);
  ::symlink("a.png", (dir / "link.png").c_str());
  write_file(dir / "bad\xff", "old");
  // Refusals have codes without system text, except for the missing original, where the system's
  // reason is appended.
  const std::pair<std::string, std::string> cases[] = {
      {"missing.png", "replace-no-original: No such file or directory (os error 2)"},
      {"link.png", "replace-not-a-regular-file"},
      {"locked.png", "replace-readonly"},
      {"bad\xff", "replace-bad-name"},
  };
  for (const auto& [name, error] : cases) {
    auto replaced = replace_file_via_temp(dir / name, as_bytes("new"));
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error(), error);
  }

  FaultySys faulty;
  faulty.fail(SysOp::write, ENOSPC);
  {
    ScopedSys scoped(faulty);
    auto replaced = replace_file_via_temp(dir / "a.png", as_bytes("new"));
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error(), "replace-failed: No space left on device (os error 28)");
  }
  EXPECT_EQ(read_file(dir / "a.png"), "old");
  EXPECT_EQ(names_in(dir.path()), (Names{"a.png", "bad\xff", "link.png", "locked.png"}));
}

// Whatever waits at the fixed temporary name is removed, never opened: a link would lead the content
// elsewhere, and another name of some file would receive it.
TEST(PlainReplace, NeverUsesAFilePlantedAtTheTemporaryName) {
  // Both functions take the existing file first and the new name second, so one call can plant
  // either kind.
  const std::pair<const char*, int (*)(const char*, const char*)> plantings[] = {
      {"a symbolic link", ::symlink},
      {"a hard link", ::link},
  };
  for (const auto& [name, plant] : plantings) {
    SCOPED_TRACE(name);
    TempDir dir;
    write_file(dir / "a.png", "old");
    write_file(dir / "victim", "precious");
    ASSERT_EQ(plant((dir / "victim").c_str(), (dir / ".a.png.tiru-saving").c_str()), 0);
    auto replaced = replace_file_via_temp(dir / "a.png", as_bytes("new"));
    ASSERT_TRUE(replaced) << replaced.error();
    // Had the temporary name been opened and written, the new content would have gone through the
    // link into this file.
    EXPECT_EQ(read_file(dir / "victim"), "precious");
    EXPECT_EQ(read_file(dir / "a.png"), "new");
    // The planted name is gone as well, so nothing is left that a later replacement could run
    // into.
    EXPECT_EQ(names_in(dir.path()), (Names{"a.png", "victim"}));
  }
}

// A crash at any moment leaves no temporary that more people may read than the file it was meant for: it is
// created private and has the target's mode before the first byte of content.
TEST(BothReplacements, TheTemporaryIsPrivateAndGetsTheTargetsModeBeforeItsContent) {
  // The two functions return different types; the wrappers reduce both to success or failure so
  // that one loop can test them.
  const std::pair<const char*, std::function<bool(const std::string&)>> replacements[] = {
      {"guarded", [](const std::string& path) { return replace_text_atomically(path, as_bytes("new")).has_value(); }},
      {"plain", [](const std::string& path) { return replace_file_via_temp(path, as_bytes("new")).has_value(); }},
  };
  for (const auto& [name, replace] : replacements) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string path = dir / "a.md";
    write_file(path, "old");
    ::chmod(path.c_str(), 0640);
    // The temporary's mode and size, seen just before a call of the replacement.
    using Seen = std::pair<mode_t, off_t>;
    // Finds the temporary by the start of its name, which both replacements share. Without one it
    // returns size -1, which matches neither expectation, so a hook that ran too early would fail
    // the test.
    auto temporary = [&] {
      for (const auto& entry : names_in(dir.path()))
        if (entry.starts_with(".a.md.tiru-")) return Seen(status_of(dir / entry).st_mode & 07777, status_of(dir / entry).st_size);
      return Seen(0, -1);
    };
    Seen before_mode, before_content;
    FaultySys faulty;
    // The hooks run just before the call itself: the first sees the mode the file was created
    // with, the second the mode it has when the content is about to arrive.
    faulty.before(SysOp::fchmod, [&] { before_mode = temporary(); });
    faulty.before(SysOp::write, [&] { before_content = temporary(); });
    {
      ScopedSys scoped(faulty);
      ASSERT_TRUE(replace(path));
    }
    // Still empty at the mode change, so no content was ever written under the creation mode; 0600
    // lets nobody but the owner in until then.
    EXPECT_EQ(before_mode, Seen(0600, 0));
    EXPECT_EQ(before_content, Seen(0640, 0));
    EXPECT_EQ(read_file(path), "new");
    EXPECT_EQ(mode_of(path), 0640u);
  }
}

TEST(PlainReplace, Base64Command) {
  TempDir dir;
  write_file(dir / "a.png", "old");
  // Empty input is refused before the file is touched, unlike in replace_text_atomically, where
  // empty content is a valid replacement.
  EXPECT_EQ(replace_base64_file(dir / "a.png", "").error(), "replace-empty");
  // "aGk=" is the padded form of "hi"; the same text without its "=" is an error and is not
  // repaired.
  EXPECT_EQ(replace_base64_file(dir / "a.png", "aGk").error(), "Invalid padding");
  EXPECT_EQ(replace_base64_file(dir / "missing.png", "aGk=").error(),
            "replace-no-original: No such file or directory (os error 2)");
  EXPECT_EQ(read_file(dir / "a.png"), "old");
  ASSERT_TRUE(replace_base64_file(dir / "a.png", "aGk="));
  EXPECT_EQ(read_file(dir / "a.png"), "hi");
}

}  // namespace
}  // namespace tiru

/*
 * Runs the plain read, write, copy and permission functions on real files in a temporary folder,
 * then checks both the answer and what is left on disk. Results carry either a value or an error
 * text, and the tests compare that text exactly. Failures that a real disk will not produce on
 * demand come from a FaultySys, which stands in for the system calls while a ScopedSys is alive.
 * Many checks are about order: a refusal has to come before the destination is opened, truncated
 * or given a new mode.
 */
#include "files/plain_file_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/sys.h"
#include "core/sys_error.h"
#include "support/faulty_sys.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace tiru {
namespace {

using namespace std::string_literals;
using testing::FaultySys;
using testing::mode_of;
using testing::read_file;
using testing::SysOp;
using testing::TempDir;
using testing::write_file;

// The umask can only be read by setting it, so it is cleared and put back at once. With a mask of
// 022 the result is 0666 & ~022 = 0644. The mask belongs to the whole process, so no other thread
// may create files between the two calls.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Gives a report line something to print either way: the error if there is one, otherwise the
// given word. The value itself is dropped.
template <typename T>
std::string error_or(const std::expected<T, std::string>& result, const std::string& otherwise) {
  return result ? otherwise : result.error();
}

TEST(PlainFileAccess, EmptyFileInEveryReadForm) {
  TempDir dir;
  write_file(dir / "empty", "");
  // An expected compared with a plain value is unequal when it holds an error, so a failed read
  // fails this check too.
  EXPECT_EQ(read_text_file(dir / "empty"), "");
  auto decoded = read_text_file_decoded(dir / "empty");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->content, "");
  EXPECT_EQ(decoded->encoding, "UTF-8");
  EXPECT_EQ(read_binary_file(dir / "empty")->bytes, Bytes{});
  EXPECT_EQ(read_file_bytes(dir / "empty")->bytes, Bytes{});
}

TEST(PlainFileAccess, StrictTextRead) {
  TempDir dir;
  write_file(dir / "bom", "\xEF\xBB\xBFhi");
  // 0xD6 opens a two-byte UTF-8 sequence, but 0xD0 cannot continue one, so the strict read refuses
  // the file. The decoding read takes the same four bytes as two GB18030 characters.
  write_file(dir / "gbk", "\xD6\xD0\xCE\xC4");
  EXPECT_EQ(read_text_file(dir / "bom"), "\uFEFFhi");  // the mark stays
  EXPECT_EQ(read_text_file(dir / "gbk").error(), "stream did not contain valid UTF-8");
  auto decoded = read_text_file_decoded(dir / "gbk");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->content, "中文");
  EXPECT_EQ(decoded->encoding, "GB18030");
}

TEST(PlainFileAccess, ReadFailuresAnswerTheSystemText) {
  TempDir dir;
  EXPECT_EQ(read_text_file(dir / "missing").error(), "No such file or directory (os error 2)");
  EXPECT_EQ(read_binary_file_impl(dir / "missing").error(), "No such file or directory (os error 2)");
  // A folder gets the system's own error, unlike the FIFO and the device in the next test, which
  // get a text of their own.
  EXPECT_EQ(read_text_file_decoded(dir.path().string()).error(), "Is a directory (os error 21)");
  EXPECT_EQ(read_file_bytes(dir.path().string()).error(), "Is a directory (os error 21)");
}

TEST(PlainFileAccess, FifosAndDevicesAreRefusedWithoutWaiting) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here, while
  // /dev/zero never reaches an end. A read that did not check the file type first would hang the
  // test.
  for (const std::string& path : {dir / "fifo", "/dev/zero"s}) {
    EXPECT_EQ(read_text_file(path).error(), "not a regular file") << path;
    EXPECT_EQ(read_binary_file_impl(path).error(), "not a regular file") << path;
  }
}

TEST(PlainFileAccess, NulInAPathIsRefusedBeforeAnySystemCall) {
  FaultySys faulty;
  ScopedSys scope(faulty);
  // The s suffix keeps the whole length; a plain literal would end at the NUL and name the
  // ordinary path /tmp/a.
  const std::string path = "/tmp/a\0b"s;
  EXPECT_EQ(read_text_file(path).error(), "path contains a NUL character");
  EXPECT_EQ(write_text_file(path, "x").error(), "path contains a NUL character");
  // "!" is not valid base64 either, so this answer also shows that the path is checked before the
  // data is decoded.
  EXPECT_EQ(write_base64_file(path, "!").error(), "path contains a NUL character");
  EXPECT_EQ(copy_file_to(path, "/tmp/x").error(), "path contains a NUL character");
  EXPECT_EQ(copy_file_to("/tmp/x", path).error(), "path contains a NUL character");
  // This function has no error to return, so a path it cannot use counts as unreadable.
  EXPECT_EQ(paths_readable({path}), std::vector<bool>{false});
  EXPECT_EQ(faulty.calls(SysOp::open) + faulty.calls(SysOp::stat), 0);
}

TEST(PlainFileAccess, WriteCreatesOrTruncates) {
  TempDir dir;
  ASSERT_TRUE(write_text_file(dir / "new.txt", "中文 text"));
  EXPECT_EQ(read_file(dir / "new.txt"), "中文 text");
  EXPECT_EQ(mode_of(dir / "new.txt"), new_file_mode());

  // The old content is longer than the new, so a write without truncation would leave its tail
  // behind.
  write_file(dir / "long", "a much longer old content");
  ::chmod((dir / "long").c_str(), 0640);
  ASSERT_TRUE(write_binary_file(dir / "long", bytes_of("new")));
  EXPECT_EQ(read_file(dir / "long"), "new");
  EXPECT_EQ(mode_of(dir / "long"), 0640u);  // an existing file keeps its mode

  // Parent folders are not created on the way, not even the first missing one.
  EXPECT_EQ(write_text_file(dir / "no/such/folder.txt", "x").error(), "No such file or directory (os error 2)");
  EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

TEST(PlainFileAccess, EnsureWritableAddsOnlyTheOwnersBitAndOnlyWhenNobodyMayWrite) {
  TempDir dir;
  // Each pair is the mode before and after. 0444 has no write bit, so the owner's is added: 0444 |
  // 0200 = 0644. In 0464 the group may write and in 0446 others may, so both stay as they are even
  // though the owner cannot write.
  const std::pair<mode_t, mode_t> cases[] = {{0444, 0644}, {0400, 0600}, {0000, 0200}, {0464, 0464}, {0446, 0446}, {0644, 0644}};
  for (const auto& [before, after] : cases) {
    const std::string path = dir / "f";
    write_file(path, "x");
    ::chmod(path.c_str(), before);
    ensure_writable(path);
    EXPECT_EQ(mode_of(path), after) << std::oct << before;
  }
  ensure_writable(dir / "missing");  // nothing to do, and no failure
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// Permission checks do not apply to root: these run as an unprivileged user.
TEST(PlainFileAccess, PermissionsAsAnOrdinaryUser) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  // The body returns its findings as text, which is compared once at the end. Steps that should
  // work add a line only when they go wrong; the three expected refusals always add one, so the
  // final string lists exactly those.
  auto outcome = testing::run_unprivileged([&]() -> std::string {
    std::string report;
    auto note = [&](const std::string& what) { report += what + "\n"; };

    write_file(dir / "readonly", "old");
    ::chmod((dir / "readonly").c_str(), 0444);
    // Nobody may write a 0444 file, so the write first adds the owner's bit and then goes through.
    if (auto written = write_text_file(dir / "readonly", "new"); !written) note("0444 write: " + written.error());
    if (read_file(dir / "readonly") != "new") note("0444 content not replaced");
    if (mode_of(dir / "readonly") != 0644) note("0444 did not become 0644");

    write_file(dir / "group", "old");
    ::chmod((dir / "group").c_str(), 0464);
    // The system judges the owner by the owner's bits alone, so the group's write bit does not
    // help, and because that bit is set the mode is not changed either.
    note("0464 write: " + error_or(write_text_file(dir / "group", "new"), "succeeded"));
    if (mode_of(dir / "group") != 0464) note("0464 mode changed");

    ::mkdir((dir / "locked").c_str(), 0555);
    note("locked folder: " + error_or(write_binary_file(dir / "locked/x", bytes_of("x")), "succeeded"));

    write_file(dir / "secret", "x");
    ::chmod((dir / "secret").c_str(), 0000);
    note("unreadable: " + error_or(read_text_file(dir / "secret"), "read"));
    if (paths_readable({dir / "secret"}) != std::vector<bool>{false}) note("unreadable counted readable");
    return report;
  });
  if (!outcome) GTEST_SKIP() << "cannot drop privileges here";
  EXPECT_EQ(*outcome,
            "0464 write: Permission denied (os error 13)\n"
            "locked folder: Permission denied (os error 13)\n"
            "unreadable: Permission denied (os error 13)\n");
}

TEST(PlainFileAccess, InjectedWriteFaults) {
  TempDir dir;
  const std::string content(20000, 'z');
  {
    FaultySys faulty;
    ScopedSys scope(faulty);
    // 20000 bytes in pieces of at most 1000 need at least 20 writes, and the third call is
    // interrupted. The content is complete only if the writer goes on after a short write and
    // repeats an interrupted one.
    faulty.short_writes(1000);
    faulty.fail(SysOp::write, EINTR, 3);
    ASSERT_TRUE(write_text_file(dir / "short", content));
  }
  EXPECT_EQ(read_file(dir / "short"), content);

  // A failing close counts as a failed write even though every byte was accepted before it.
  const std::pair<SysOp, int> faults[] = {{SysOp::write, ENOSPC}, {SysOp::open, EACCES}, {SysOp::close, EIO}};
  for (const auto& [op, error] : faults) {
    FaultySys faulty;
    ScopedSys scope(faulty);
    faulty.fail(op, error);
    EXPECT_EQ(write_text_file(dir / "f", content).error(), system_error_text(error));
  }
}

TEST(PlainFileAccess, Base64Write) {
  TempDir dir;
  ASSERT_TRUE(write_base64_file(dir / "empty", ""));
  EXPECT_EQ(read_file(dir / "empty"), "");
  ASSERT_TRUE(write_base64_file(dir / "hi", "aGk="));
  EXPECT_EQ(read_file(dir / "hi"), "hi");
  // The "!" has code 33 and stands at index 2. Decoding comes before the file is opened, so bad
  // input creates nothing, and below it leaves the existing "hi" untouched.
  EXPECT_EQ(write_base64_file(dir / "bad", "aG!k").error(), "Invalid symbol 33, offset 2.");
  EXPECT_FALSE(std::filesystem::exists(dir / "bad"));
  EXPECT_EQ(write_base64_file(dir / "hi", "aGk").error(), "Invalid padding");
  EXPECT_EQ(read_file(dir / "hi"), "hi");
}

TEST(PlainFileAccess, CopyStreamsEveryByte) {
  TempDir dir;
  std::string content;
  // Since 7 is odd, the bytes run through all 256 values, NUL included, before repeating. Lost or
  // shifted blocks therefore show unless the shift is a multiple of 256.
  for (int i = 0; i < 30000; ++i) content += static_cast<char>(i * 7);
  write_file(dir / "src", content);
  ::chmod((dir / "src").c_str(), 0600);
  ASSERT_TRUE(copy_file_to(dir / "src", dir / "dst"));
  EXPECT_EQ(read_file(dir / "dst"), content);
  EXPECT_EQ(mode_of(dir / "dst"), new_file_mode());  // the source's mode is not copied

  // The destination is both read-only and longer than the 30000-byte source, so the copy has to
  // add the owner's write bit and cut off the old tail.
  write_file(dir / "longer", std::string(100000, 'L'));
  ::chmod((dir / "longer").c_str(), 0444);
  ASSERT_TRUE(copy_file_to(dir / "src", dir / "longer"));
  EXPECT_EQ(read_file(dir / "longer"), content);
  EXPECT_EQ(mode_of(dir / "longer"), 0644u);
}

TEST(PlainFileAccess, CopyFailuresLeaveTheDestinationAlone) {
  TempDir dir;
  write_file(dir / "dst", "keep me");
  ::chmod((dir / "dst").c_str(), 0444);
  ::mkdir((dir / "folder").c_str(), 0755);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

  // The destination is read-only and would need a mode change before being written. Its mode and
  // content both survive only if the source is opened and accepted first.
  EXPECT_EQ(copy_file_to(dir / "missing", dir / "dst").error(), "No such file or directory (os error 2)");
  EXPECT_EQ(copy_file_to(dir / "missing", dir / "new").error(), "No such file or directory (os error 2)");
  EXPECT_EQ(copy_file_to(dir / "folder", dir / "dst").error(), "Is a directory (os error 21)");
  EXPECT_EQ(copy_file_to(dir / "fifo", dir / "dst").error(), "not a regular file");
  EXPECT_EQ(read_file(dir / "dst"), "keep me");
  EXPECT_EQ(mode_of(dir / "dst"), 0444u);
  EXPECT_FALSE(std::filesystem::exists(dir / "new"));
}

TEST(PlainFileAccess, CopyOntoItselfKeepsTheFile) {
  TempDir dir;
  write_file(dir / "f", "precious");
  ASSERT_EQ(::link((dir / "f").c_str(), (dir / "hard").c_str()), 0);
  std::filesystem::create_symlink(dir / "f", dir / "soft");
  // Truncating the destination would empty the source before it is read. Only the first of these
  // spellings equals the source path as text; the hard link, the symlink and the "/./" path have
  // to be recognised as the same file.
  for (const std::string& dst : {dir / "f", dir / "hard", dir / "soft", dir.path().string() + "/./f"}) {
    EXPECT_EQ(copy_file_to(dir / "f", dst).error(), "source and destination are the same file") << dst;
    EXPECT_EQ(read_file(dir / "f"), "precious");
  }
}

TEST(PlainFileAccess, CopyReadFailurePartWay) {
  TempDir dir;
  write_file(dir / "src", std::string(1 << 20, 's'));
  FaultySys faulty;
  ScopedSys scope(faulty);
  // The first read succeeds and the second fails. The source is 1 MiB so that one read does not
  // take all of it, and the size checks below leave the length of a piece open.
  faulty.fail(SysOp::read, EIO, 2);
  EXPECT_EQ(copy_file_to(dir / "src", dir / "dst").error(), "Input/output error (os error 5)");
  // What was written before the failed read stays.
  const std::string copied = read_file(dir / "dst");
  EXPECT_GT(copied.size(), 0u);
  EXPECT_LT(copied.size(), std::size_t{1} << 20);
  EXPECT_EQ(copied, std::string(copied.size(), 's'));
}

TEST(PlainFileAccess, PathsReadable) {
  TempDir dir;
  write_file(dir / "f", "x");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(paths_readable({}), std::vector<bool>{});
  // The folder and the FIFO count as readable although the read functions refuse them: the answer
  // is about access, not file type.
  EXPECT_EQ(paths_readable({dir / "f", dir / "missing", dir.path().string(), dir / "fifo"}),
            (std::vector<bool>{true, false, true, true}));
  // Only the first 500 of the 501 paths are answered. The missing file sits at index 499, the last
  // one answered, so a cut made one too early or answers out of order would show.
  std::vector<std::string> many(501, dir / "f");
  many[499] = dir / "missing";
  auto answer = paths_readable(many);
  ASSERT_EQ(answer.size(), 500u);
  EXPECT_FALSE(answer[499]);
  EXPECT_TRUE(answer[498]);
}

}  // namespace
}  // namespace tiru

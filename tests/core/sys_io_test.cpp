/*
 * Exercises the loops that read and write whole files, write_all and read_to_end, against a system
 * layer that can be told to fail. ScopedSys puts a FaultySys in place of the real system, and
 * open_file goes through sys(), so the descriptors it opens meet the planned faults. The FaultySys
 * is declared before its ScopedSys in each test, so that the real system is back before the fake
 * one is destroyed.
 */
#include "core/sys_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "core/sys.h"
#include "support/faulty_sys.h"
#include "support/temp_dir.h"

namespace tiru {
namespace {

using testing::FaultySys;
using testing::SysOp;
using testing::TempDir;

// The mode 0644 matters only when flags contain O_CREAT.
SysFd open_file(const std::string& path, int flags) { return SysFd(sys().open(path.c_str(), flags | O_CLOEXEC, 0644)); }

TEST(SysIo, WritesEverythingThroughShortAndInterruptedWrites) {
  TempDir dir;
  FaultySys faulty;
  ScopedSys scope(faulty);
  faulty.short_writes(3);
  // The 2 picks the second write call, not two failures: 16 bytes in pieces of 3 take 6 writes,
  // and one interrupted try makes the 7 expected below.
  faulty.fail(SysOp::write, EINTR, 2);
  const std::string text = "0123456789abcdef";
  SysFd fd = open_file(dir / "f", O_WRONLY | O_CREAT);
  ASSERT_TRUE(fd);
  ASSERT_TRUE(write_all(fd.get(), std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
  // Closed by hand so that its result can be checked before the file is read back.
  EXPECT_EQ(fd.close(), 0);
  EXPECT_EQ(testing::read_file(dir / "f"), text);
  EXPECT_EQ(faulty.calls(SysOp::write), 7);  // six pieces of at most 3 bytes, one interrupted try
}

TEST(SysIo, WriteFailureAnswersItsErrno) {
  TempDir dir;
  FaultySys faulty;
  ScopedSys scope(faulty);
  faulty.fail(SysOp::write, ENOSPC);
  SysFd fd = open_file(dir / "f", O_WRONLY | O_CREAT);
  const std::uint8_t byte = 1;
  auto written = write_all(fd.get(), std::span(&byte, 1));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), ENOSPC);
}

TEST(SysIo, ReadsToTheEndThroughInterruptions) {
  TempDir dir;
  const std::string text(100000, 'x');
  testing::write_file(dir / "f", text);
  FaultySys faulty;
  ScopedSys scope(faulty);
  faulty.fail(SysOp::read, EINTR, 1);
  SysFd fd = open_file(dir / "f", O_RDONLY);
  std::string out;
  ASSERT_TRUE(read_to_end(fd.get(), out, 10));  // a hint too small still reads everything
  EXPECT_EQ(out, text);

  // Counted from this point on, so the reads already made above do not use up the fault.
  faulty.fail(SysOp::read, EIO, 1);
  SysFd again = open_file(dir / "f", O_RDONLY);
  Bytes bytes;
  auto failed = read_to_end(again.get(), bytes);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), EIO);
}

// Large buffers grow without being zero-filled first: every byte must still come from the file, wherever the
// buffer started and whatever size was expected.
TEST(SysIo, LargeReadsFillEveryByte) {
  // The hint is only an expectation of the size; already_there is what the buffer holds beforehand
  // and must stay in front of the file's bytes.
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t hint;
    std::string already_there;
  };
  const Case cases[] = {
      {"the size expected", 6 << 20, 6 << 20, ""},
      {"far more than expected", 6 << 20, 4096, ""},
      {"less than expected", 3 << 20, 8 << 20, ""},
      {"after what the buffer held", 5 << 20, 5 << 20, "kept"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text(c.size, '\0');
    // Letters only, so a stretch left unfilled as zeros would show. The i / 4093 term shifts the
    // pattern by one letter every 4093 bytes, so a misplaced block differs too: at i = 4093 it
    // gives (28651 + 1) % 26 = 0, an 'a' where the plain pattern has 'z'.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
    testing::write_file(dir / "f", text);

    SysFd fd = open_file(dir / "f", O_RDONLY);
    std::string out = c.already_there;
    ASSERT_TRUE(read_to_end(fd.get(), out, c.hint));
    // A plain comparison inside EXPECT_TRUE, so that a failure does not print megabytes of text.
    EXPECT_TRUE(out == c.already_there + text);

    SysFd again = open_file(dir / "f", O_RDONLY);
    Bytes bytes(c.already_there.begin(), c.already_there.end());
    ASSERT_TRUE(read_to_end(again.get(), bytes, c.hint));
    ASSERT_EQ(bytes.size(), c.already_there.size() + text.size());
    EXPECT_TRUE(std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.already_there.size())));
  }
}

TEST(SysIo, ScopedSysRestoresTheRealSystem) {
  {
    FaultySys faulty;
    ScopedSys scope(faulty);
    EXPECT_EQ(&sys(), &faulty);
  }
  EXPECT_EQ(&sys(), &real_sys());
}

}  // namespace
}  // namespace tiru

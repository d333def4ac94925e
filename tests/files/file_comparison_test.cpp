/*
 * Checks compare_file_with, which sets a file on disk against expected bytes. An empty optional
 * means that they are equal; otherwise the caller gets the fingerprint of what the file really
 * holds, and a failed read gives the system's error text. The first test runs a table of pairs
 * that differ in content, in length or only far into the file. The second uses real failures first
 * and then a FaultySys, which takes effect through ScopedSys, to make single reads fail.
 */
#include "files/file_comparison.h"

#include <gtest/gtest.h>

#include "files/safe_write_test_support.h"
#include "support/faulty_sys.h"
#include "support/temp_dir.h"

namespace tiru {
namespace {

using testing::as_bytes;
using testing::FaultySys;
using testing::fingerprint_of;
using testing::SysOp;
using testing::TempDir;
using testing::write_file;

// Long enough to span several pieces of the comparison.
std::string long_text(std::size_t size, char salt) {
  // Gives the same text for the same arguments. With salt 'x' (120) the first letter is 'a' + 120
  // % 26 = 'q', the second 'a' + 133 % 26 = 'd', and the two go on alternating.
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 13 + static_cast<std::size_t>(salt)) % 26);
  return text;
}

TEST(CompareFileWith, EqualOrTheFingerprintOfWhatTheFileHolds) {
  const std::string big = long_text(200'000, 'x');
  std::string big_changed_late = big;
  // long_text yields lower-case letters only, so '!' is sure to differ, and the lengths stay
  // equal: only the bytes themselves can reveal this change.
  big_changed_late[150'000] = '!';
  struct Case {
    const char* name;
    std::string file;
    std::string expected;
  };
  const Case cases[] = {
      {"both empty", "", ""},
      {"equal", "same text", "same text"},
      {"equal over several pieces", big, big},
      {"empty file, content expected", "", "something"},
      {"content, nothing expected", "something", ""},
      {"differs in the middle", "abcXef", "abcdef"},
      {"the file is a beginning of the expected", "abc", "abcdef"},
      {"the file goes on after the expected", "abcdef", "abc"},
      {"differs in a later piece", big_changed_late, big},
      {"shorter by a whole piece", big.substr(0, 65'536), big},
      {"longer by a whole piece", big, big.substr(0, 65'536)},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir / "f", c.file);
    auto found = compare_file_with(dir / "f", as_bytes(c.expected));
    ASSERT_TRUE(found) << found.error().text;
    // The fingerprint must cover the whole file, not just the part read up to the first
    // difference: "abcXef" against "abcdef" differs at index 3, yet all six bytes count.
    if (c.file == c.expected) EXPECT_EQ(*found, std::nullopt);
    else EXPECT_EQ(*found, fingerprint_of(c.file));
  }
}

TEST(CompareFileWith, FailuresAreThoseOfAWholeFileRead) {
  TempDir dir;
  write_file(dir / "f", "text");
  EXPECT_EQ(compare_file_with(dir / "missing", as_bytes("text")).error().text, "No such file or directory (os error 2)");
  EXPECT_EQ(compare_file_with(dir.path().string(), as_bytes("text")).error().text, "Is a directory (os error 21)");

  FaultySys faulty;
  ScopedSys scoped(faulty);
  faulty.fail(SysOp::read, EINTR);
  EXPECT_EQ(compare_file_with(dir / "f", as_bytes("text")), std::nullopt);  // an interrupted read is repeated
  // Unlike an interruption, an input/output error is not retried but ends the comparison.
  faulty.fail(SysOp::read, EIO);
  EXPECT_EQ(compare_file_with(dir / "f", as_bytes("text")).error().text, "Input/output error (os error 5)");
}

}  // namespace
}  // namespace tiru

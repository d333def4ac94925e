// Streamed fingerprints and PDF bytes through the command table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/fingerprint.h"
#include "core/sys_error.h"
#include "media_fixtures.h"
#include "support/faulty_sys.h"

namespace tiru {
namespace {

using testing::TempDir;

// Byte i is (i * 31 + 7) mod 256, so the content starts 7, 38, 69 and repeats after 256 bytes. The
// same size gives the same bytes, which lets a test build its expected value with a second call.
Bytes pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
  return bytes;
}

TEST(ByteFingerprints, MatchTheInMemoryFingerprint) {
  TempDir dir;
  testing::write_bytes((dir / "empty"), {});
  testing::write_bytes((dir / "abc"), Bytes{'a', 'b', 'c'});
  testing::CommandHarness h;
  struct Case {
    std::string name;
    std::string fingerprint;
  };
  // The part after the last colon is the length in bytes, 0 and 3 here. These two values are
  // written out, so they hold the format still even if source_bytes_fingerprint changes; the
  // larger cases compare against that function instead.
  std::vector<Case> cases{{"empty", "fnv1a32:811c9dc5:0"}, {"abc", "fnv1a32:1a47e90b:3"}};
  // 65,536 is exactly 64 KiB and 65,537 one byte more, so an error at such a read boundary would
  // show up as a different fingerprint.
  for (std::size_t size : {65'536u, 65'537u, 200'000u}) {
    const std::string name = std::to_string(size);
    testing::write_bytes((dir / name), pattern(size));
    cases.push_back({name, source_bytes_fingerprint(pattern(size))});
  }
  for (const auto& c : cases)
    for (const std::string command : {"pdf_source_fingerprint", "binary_source_fingerprint"})
      EXPECT_EQ(h.call(command, Json{{"path", (dir / c.name)}})->value, c.fingerprint) << command << " " << c.name;
}

TEST(ByteFingerprints, FailuresAnswerNoFingerprint) {
  TempDir dir;
  testing::write_bytes((dir / "data"), pattern(300'000));
  // Opening a FIFO for reading normally waits for a writer. None exists here, so the command has
  // to turn it down without waiting or the test hangs.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  testing::CommandHarness h;
  const std::vector<std::pair<std::string, std::string>> cases{
      {(dir / "missing"), system_error_text(ENOENT)},
      {dir.path().string(), system_error_text(EISDIR)},
      {(dir / "fifo"), "not a regular file"},
      {(dir / "data") + std::string(1, '\0'), "path contains a NUL character"},
  };
  for (const auto& [path, error] : cases)
    for (const std::string command : {"pdf_source_fingerprint", "binary_source_fingerprint"})
      EXPECT_EQ(h.call(command, Json{{"path", path}})->error, error) << command << " " << path;

  // A read failing part-way: an error, never a partial fingerprint.
  testing::FaultySys faulty;
  // Installed only now, so the cases above ran without the fault. faulty is declared first and
  // therefore outlives the scope that refers to it.
  ScopedSys scoped(faulty);
  faulty.fail(testing::SysOp::read, EIO, 3);
  auto failed = h.call("binary_source_fingerprint", Json{{"path", (dir / "data")}});
  EXPECT_EQ(failed->kind, Reply::Kind::error);
  EXPECT_EQ(failed->error, system_error_text(EIO));
}

TEST(PdfBytes, WholeFileAsRawBody) {
  TempDir dir;
  testing::write_bytes((dir / "empty.pdf"), {});
  testing::write_bytes((dir / "doc.pdf"), pattern(70'000));
  testing::CommandHarness h;
  auto empty = h.call("read_pdf_bytes", Json{{"path", (dir / "empty.pdf")}});
  EXPECT_EQ(empty->kind, Reply::Kind::raw);
  // An empty file is a valid raw reply with no bytes, not an error.
  EXPECT_TRUE(empty->bytes.empty());
  EXPECT_EQ(h.call("read_pdf_bytes", Json{{"path", (dir / "doc.pdf")}})->bytes, pattern(70'000));
  EXPECT_EQ(h.call("read_pdf_bytes", Json{{"path", (dir / "none.pdf")}})->error, system_error_text(ENOENT));
}

}  // namespace
}  // namespace tiru

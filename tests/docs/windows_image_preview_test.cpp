/*
 * Checks the preview command where a usable file is still answered with the error "windows-only",
 * so the different errors show how far a request got. The module remembers one current request id:
 * the read command and make_current set it, the cancel command withdraws it, and decode_body
 * compares it before looking at the path. That id outlives a single test, so each test sets the
 * one it relies on.
 */
#include "docs/windows_image_preview.h"

#include <gtest/gtest.h>

#include "media_fixtures.h"
#include "support/command_harness.h"

namespace tiru {
namespace {

using namespace testing;
namespace wip = windows_image_preview;

// Twelve bytes, the least the checks accept, with "ftyp" at offsets 4 to 7 where it is looked for.
const Bytes heic_header{0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c'};

TEST(WindowsImagePreview, CurrentValidRequestsAnswerWindowsOnly) {
  TempDir dir;
  write_bytes((dir / "page.tif"), Bytes(12, 'z'));
  write_bytes((dir / "short.TIFF"), Bytes(11, 'z'));
  write_bytes((dir / "photo.heic"), heic_header);
  write_bytes((dir / "noftyp.heif"), Bytes(12, 'z'));
  write_bytes((dir / "picture.png"), heic_header);
  // The extension picks the check: a TIFF needs only 12 bytes, so 11 fail, while a HEIC or HEIF
  // also needs the "ftyp" mark. picture.png has that mark and is still unsupported, and .TIFF in
  // capitals counts as TIFF.
  struct Case {
    const char* name;
    const char* answer;
  } cases[] = {
      {"page.tif", "windows-only"},          {"photo.heic", "windows-only"},
      {"short.TIFF", "decode-failed"},       {"noftyp.heif", "decode-failed"},
      {"picture.png", "unsupported-format"}, {"missing.tif", "read-failed"},
  };
  CommandHarness h;
  for (const auto& c : cases) {
    auto reply = h.call("read_windows_image_preview",
                        Json{{"path", (dir / c.name)}, {"frameIndex", 0}, {"requestId", std::string("r-") + c.name}});
    ASSERT_TRUE(reply && reply->is_error());
    EXPECT_EQ(reply->error, c.answer) << c.name;
  }
}

TEST(WindowsImagePreview, NewerRequestMakesTheOlderOneCancelled) {
  TempDir dir;
  write_bytes((dir / "page.tif"), Bytes(12, 'z'));
  wip::make_current("A");
  wip::make_current("B");
  EXPECT_EQ(wip::decode_body((dir / "page.tif"), "A"), "cancelled");
  EXPECT_EQ(wip::decode_body((dir / "no/such.png"), "A"), "cancelled");  // a stale request's path is not examined
  EXPECT_EQ(wip::decode_body((dir / "page.tif"), "B"), "windows-only");
}

TEST(WindowsImagePreview, CancelWithdrawsOnlyTheCurrentId) {
  TempDir dir;
  write_bytes((dir / "page.tif"), Bytes(12, 'z'));
  CommandHarness h;
  wip::make_current("A");
  // Cancelling an id that is not current succeeds with null and leaves "A" in place.
  auto other = h.call("cancel_windows_image_preview", Json{{"requestId", "X"}});
  ASSERT_TRUE(other && !other->is_error());
  EXPECT_EQ(other->value, nullptr);
  EXPECT_EQ(wip::decode_body((dir / "page.tif"), "A"), "windows-only");

  h.call("cancel_windows_image_preview", Json{{"requestId", "A"}});
  EXPECT_FALSE(wip::current("A"));
  EXPECT_EQ(wip::decode_body((dir / "page.tif"), "A"), "cancelled");
  // A withdrawn id does not block later requests: "C" becomes current by itself.
  auto later = h.call("read_windows_image_preview",
                      Json{{"path", (dir / "page.tif")}, {"frameIndex", 3}, {"requestId", "C"}});
  EXPECT_EQ(later->error, "windows-only");
}

TEST(WindowsImagePreview, RefusedArgumentsLeaveTheCurrentRequest) {
  TempDir dir;
  write_bytes((dir / "page.tif"), Bytes(12, 'z'));
  CommandHarness h;
  wip::make_current("A");
  // One request lacks frameIndex and one has it negative. Both are refused before "B" becomes
  // current, so a malformed call cannot cancel the preview in progress.
  for (const Json& bad : {Json{{"path", (dir / "page.tif")}, {"requestId", "B"}},
                          Json{{"path", (dir / "page.tif")}, {"frameIndex", -1}, {"requestId", "B"}}}) {
    auto reply = h.call("read_windows_image_preview", bad);
    ASSERT_TRUE(reply && reply->is_error());
    EXPECT_TRUE(reply->error.starts_with("invalid args `frameIndex`")) << reply->error;
  }
  EXPECT_TRUE(wip::current("A"));
}

}  // namespace
}  // namespace tiru

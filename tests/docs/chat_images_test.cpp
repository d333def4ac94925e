/*
 * Checks how chat pictures are recognised, stored and read back, first through the functions that
 * take a folder, a time and a number, then through the save and read commands. The direct calls
 * pass a fixed moment, so file names and the removal of old shots do not depend on the real clock.
 * The command tests point TIRU_HOME at a temporary folder before they call anything, and look at
 * what appears on disk as well as at the reply. Refusals are checked for their order too: bad
 * base64, then size, then type, each before the image folder is made.
 */
#include "docs/chat_images.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/base64.h"
#include "media_fixtures.h"
#include "support/command_harness.h"

namespace tiru {
namespace {

using namespace testing;
using namespace std::string_view_literals;
namespace fs = std::filesystem;

// Seconds since the epoch: it becomes the decimal part of the file name and the base from which
// file ages are subtracted.
constexpr std::uint64_t moment = 1'000'000'000;

// Puts head at the front of size bytes and leaves the rest zero. size must be at least
// head.size(), because the copy does not check for room.
Bytes starting(std::string_view head, std::size_t size) {
  Bytes bytes(size, 0);
  std::copy(head.begin(), head.end(), bytes.begin());
  return bytes;
}

// Points the data folder at a fresh place for the test.
class DataFolder {
 public:
  // dir_ is declared before home_, so it exists when the path is built. Only the path is set; the
  // "data" folder itself is not created, and a test below relies on that to see when the command
  // makes it. The variable belongs to the whole process, so tests using this class cannot overlap
  // in one process.
  DataFolder() : home_((dir_ / "data")) { setenv("TIRU_HOME", home_.c_str(), 1); }
  ~DataFolder() { unsetenv("TIRU_HOME"); }
  const std::string& home() const { return home_; }

 private:
  TempDir dir_;
  std::string home_;
};

// The sv suffix keeps the zero bytes inside the RIFF strings, which a plain literal would cut at
// the first one. A RIFF/WEBP header of exactly 12 bytes is not enough; the 13th byte makes it
// "webp". BM and II* stay unrecognised.
TEST(ChatImages, TypeComesFromTheFirstBytes) {
  struct Case {
    Bytes bytes;
    std::optional<std::string_view> ext;
  } cases[] = {
      {Bytes{0x89, 'P', 'N', 'G'}, "png"},
      {Bytes{0xFF, 0xD8, 0xFF}, "jpg"},
      {starting("RIFF\0\0\0\0WEBP"sv, 12), std::nullopt},
      {starting("RIFF\0\0\0\0WEBP"sv, 13), "webp"},
      {starting("GIF87a", 6), "gif"},
      {starting("GIF89a", 6), "gif"},
      {starting("BM", 64), std::nullopt},
      {starting("II*", 64), std::nullopt},
      {Bytes{}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(chat_images::extension_of(c.bytes), c.ext) << c.bytes.size();
}

TEST(ChatImages, NameComesFromTheMomentOfTheSave) {
  TempDir dir;
  const std::string folder = (dir / "nested/chat-images");
  // Neither "nested" nor "chat-images" exists yet, so the save has to create both. The number 42
  // appears in the name as eight hex digits, 0000002a.
  auto path = agent_window::save_chat_image_in(folder, Bytes{0xFF, 0xD8, 0xFF}, moment, 42);
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(*path, folder + "/shot-1000000000-0000002a.jpg");
  EXPECT_EQ(read_bytes(*path), (Bytes{0xFF, 0xD8, 0xFF}));
}

TEST(ChatImages, SizeIsCheckedBeforeTypeAndBeforeAnyDiskWork) {
  TempDir dir;
  const std::string folder = (dir / "chat-images");
  // 20,971,520 is 20 * 1024 * 1024 bytes, and the limit includes it. The folder made by this save
  // is removed afterwards so that the refusals below can show they do not create it.
  auto at_limit = agent_window::save_chat_image_in(folder, starting("\x89PNG", 20'971'520), moment, 1);
  ASSERT_TRUE(at_limit) << at_limit.error();
  fs::remove_all(folder);
  struct Case {
    Bytes bytes;
    const char* error;
  } cases[] = {
      {starting("\x89PNG", 20'971'521), "chat-image-too-large"},
      {Bytes(20'971'521, 'x'), "chat-image-too-large"},
      {Bytes{}, "chat-image-not-an-image"},
      {starting("BM", 100), "chat-image-not-an-image"},
  };
  // The run of 'x' is both too large and no image, and the size error wins. The folder is checked
  // after each case, so one that made it would be named by its own failure.
  for (const auto& c : cases) {
    EXPECT_EQ(agent_window::save_chat_image_in(folder, c.bytes, moment, 2).error(), c.error);
    EXPECT_FALSE(fs::exists(folder));
  }
}

TEST(ChatImages, SavingRemovesOnlyShotsOlderThanAWeek) {
  TempDir dir;
  const std::string folder = (dir / "chat-images");
  fs::create_directory(folder);
  struct Case {
    const char* name;
    std::int64_t age;
    bool stays;
  } cases[] = {
      {"shot-old.png", 604'801, false},     {"shot-edge.png", 604'800, true},
      {"notes.txt", 30 * 86'400, true},     {"shot-future.png", -3'600, true},
      {"shot-dir", 700'000, true},  // a folder is not removed as a file
  };
  for (const auto& c : cases) {
    std::string path = folder + "/" + c.name;
    if (std::string_view(c.name) == "shot-dir") fs::create_directory(path);
    else write_bytes(path, Bytes{1});
    // Set after the file is written, since writing would bring the time back to now. An age of
    // 604,800 is 7 * 86,400 seconds, exactly a week, and stays; one second more goes. The negative
    // age puts the file an hour after the moment.
    timespec times[2] = {{static_cast<time_t>(moment - c.age), 0}, {static_cast<time_t>(moment - c.age), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  // The removal happens as part of a successful save, measured against the moment passed in.
  ASSERT_TRUE(agent_window::save_chat_image_in(folder, starting("GIF89a", 20), moment, 7));
  for (const auto& c : cases) EXPECT_EQ(fs::exists(folder + "/" + c.name), c.stays) << c.name;
}

TEST(ChatImages, CommandStoresTheImageInTheDataFolder) {
  DataFolder data;
  CommandHarness h;
  Bytes png = starting("\x89PNG\r\n\x1A\n", 64);
  auto reply = h.call("save_chat_image", Json{{"data", base64_encode(png)}});
  ASSERT_EQ(reply->kind, Reply::Kind::json) << reply->error;
  std::string path = reply->value.get<std::string>();
  EXPECT_TRUE(path.starts_with(data.home() + "/chat-images/shot-")) << path;
  EXPECT_TRUE(path.ends_with(".png")) << path;
  EXPECT_EQ(read_bytes(path), png);
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);  // the data folder is private
}

TEST(ChatImages, RefusedDataTouchesAsLittleAsItMay) {
  DataFolder data;
  CommandHarness h;
  // The first text has characters outside the alphabet, "AAE" lacks its padding, and "AA E=" has a
  // space inside. None is repaired or decoded in part.
  for (const char* bad : {"not base64!", "AAE", "AA E="}) {
    auto reply = h.call("save_chat_image", Json{{"data", bad}});
    EXPECT_EQ(reply->error, "chat-image-bad-data") << bad;
  }
  // Decoding fails before the data folder is resolved, so not even that folder appears.
  EXPECT_FALSE(fs::exists(data.home()));

  auto refused = h.call("save_chat_image", Json{{"data", base64_encode(starting("BM", 40))}});
  EXPECT_EQ(refused->error, "chat-image-not-an-image");
  EXPECT_TRUE(fs::exists(data.home()));  // resolved and made before the image is looked at
  EXPECT_FALSE(fs::exists(data.home() + "/chat-images"));
  EXPECT_EQ(h.call("save_chat_image", Json{{"data", ""}})->error, "chat-image-not-an-image");
}

TEST(ChatImages, ThumbnailsAreReadOnlyFromTheChatImagesFolder) {
  DataFolder data;
  CommandHarness h;
  Bytes png = starting("\x89PNG\r\n\x1A\n", 64);
  auto saved = h.call("save_chat_image", Json{{"data", base64_encode(png)}});
  ASSERT_EQ(saved->kind, Reply::Kind::json) << saved->error;
  const std::string path = saved->value.get<std::string>();
  const std::string name = fs::path(path).filename().string();
  auto read = h.call("read_chat_image", Json{{"name", name}});
  ASSERT_EQ(read->kind, Reply::Kind::raw) << read->error;
  EXPECT_EQ(read->bytes, png);

  // From here on, entries are placed straight into the folder, past the save command, so the read
  // has to judge each of them itself.
  const std::string images = data.home() + "/chat-images";
  TempDir outside;
  write_file(outside / "secret.png", "not for the page");
  fs::create_symlink(outside / "secret.png", images + "/link.png");
  write_file(images + "/notes.txt", "text");
  fs::create_directory(images + "/folder.png");
  // One byte over the limit and not an image either: the answer is the size error, so the size is
  // checked before the type here too.
  write_file(images + "/big.png", std::string(chat_images::max_bytes + 1, 'x'));
  struct Case {
    std::string name, error;
  } cases[] = {
      {"../secret.png", "非法的数据文件名: ../secret.png"},
      {"a/b.png", "非法的数据文件名: a/b.png"},
      {"link.png", "Too many levels of symbolic links (os error 40)"},
      {"notes.txt", "chat-image-not-an-image"},
      {"folder.png", "not a regular file"},
      {"big.png", "chat-image-too-large"},
      {"gone.png", "No such file or directory (os error 2)"},
  };
  // Names with a slash are refused as names, with no file looked up. The link's target exists and
  // can be read, so its error comes from not following the link.
  for (const auto& c : cases) EXPECT_EQ(h.call("read_chat_image", Json{{"name", c.name}})->error, c.error) << c.name;

  // A link in place of the folder itself leads nowhere either.
  fs::rename(images, data.home() + "/moved");
  // The picture saved earlier still exists under "moved" and could be reached through this link,
  // so the error shows that the folder itself is not followed as a link.
  fs::create_symlink(data.home() + "/moved", images);
  EXPECT_EQ(h.call("read_chat_image", Json{{"name", name}})->error, "Not a directory (os error 20)");
}

}  // namespace
}  // namespace tiru

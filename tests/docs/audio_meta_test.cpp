/*
 * Builds real audio files and checks what the page would be told about them. ffmpeg makes the
 * sound and ImageMagick the covers, so both tools must be installed; where a test needs tags that
 * ffmpeg does not write, TagLib adds them afterwards. The finished file then goes through the
 * read_audio_meta and read_audio_cover commands, and the two answers are checked together. The
 * last two tests call the choice of cover and of its type directly on values built in memory.
 */
#include "docs/audio_meta.h"

#include <gtest/gtest.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <filesystem>

#include "media_fixtures.h"
#include "support/command_harness.h"

namespace tiru {
namespace {

using namespace testing;
using audio_meta::Picture;
namespace fs = std::filesystem;

// The answer expected for anything that cannot be read as audio: the fields are all present, with
// nulls, instead of an error.
const Json empty_meta = Json{{"title", nullptr},        {"artist", nullptr},  {"album", nullptr},
                             {"durationSecs", nullptr}, {"hasCover", false}, {"coverMime", nullptr}};

// Two seconds of tone with the given ffmpeg options (tags, a cover, codec).
std::string tone(const TempDir& dir, const std::string& name, const std::string& options,
                 const std::string& cover = "") {
  std::string inputs = "-f lavfi -i sine=frequency=440:duration=2";
  std::string maps = "-map 0";
  if (!cover.empty()) {
    inputs += " -i " + cover;
    // The picture is copied, not encoded again, so the embedded bytes stay equal to the image file
    // and can be compared with it. The attached_pic mark makes it a cover and not a video track.
    maps += " -map 1 -c:v copy -disposition:v attached_pic";
  }
  // The options go into the command line as they are, so callers quote values that contain spaces.
  run("ffmpeg -v error -y " + inputs + " " + maps + " " + options + " " + (dir / name));
  return (dir / name);
}

std::string cover_image(const TempDir& dir, const std::string& name, const std::string& colour) {
  run(magick("convert") + " -size 40x30 xc:" + colour + " " + (dir / name));
  return (dir / name);
}

// An MP3 without tags, then tagged through TagLib as `edit` says.
template <typename Edit>
std::string tagged_mp3(const TempDir& dir, const std::string& name, Edit edit) {
  std::string path = tone(dir, name, "-c:a libmp3lame -id3v2_version 0");
  TagLib::MPEG::File file(path.c_str());
  edit(file);
  // Saves every tag the edit created and strips none. DoNotDuplicate keeps TagLib from copying
  // fields between ID3v1 and ID3v2; without it a title set only in ID3v1 would also turn up in the
  // ID3v2 tag and defeat the test of the primary tag.
  file.save(TagLib::MPEG::File::AllTags, TagLib::File::StripNone, TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate);
  return path;
}

void add_picture(TagLib::ID3v2::Tag* tag, TagLib::ID3v2::AttachedPictureFrame::Type type, const std::string& mime,
                 const Bytes& data) {
  // The tag takes ownership of the frame in addFrame, so it is not deleted here.
  auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
  frame->setType(type);
  frame->setMimeType(mime);
  frame->setPicture(TagLib::ByteVector(reinterpret_cast<const char*>(data.data()), static_cast<unsigned>(data.size())));
  tag->addFrame(frame);
}

// Only the three opening bytes are those of a JPEG, enough for recognising the type but not for
// decoding. The size must be at least 3.
Bytes jpeg_like(std::size_t size) {
  Bytes data(size, 0x11);
  data[0] = 0xFF, data[1] = 0xD8, data[2] = 0xFF;
  return data;
}

struct Answers {
  Json meta;
  Bytes cover;
};

// Sends both commands for one path and insists on their reply forms even when the file is
// unreadable: JSON for the tags and raw bytes for the cover, never an error.
Answers ask(CommandHarness& h, const std::string& path) {
  auto meta = h.call("read_audio_meta", Json{{"path", path}});
  auto cover = h.call("read_audio_cover", Json{{"path", path}});
  EXPECT_EQ(meta->kind, Reply::Kind::json) << meta->error;
  EXPECT_EQ(cover->kind, Reply::Kind::raw) << cover->error;
  return {meta->value, cover->bytes};
}

// The same facts must come out of MP3, FLAC and M4A. The spaces around "Song One" are put there to
// be trimmed.
TEST(AudioMeta, ReadsTagsDurationAndCoverPerFormat) {
  TempDir dir;
  auto png = cover_image(dir, "cover.png", "green");
  auto jpg = cover_image(dir, "cover.jpg", "yellow");
  const std::string tags = "-metadata artist=Artist -metadata 'album=Album 专辑' ";
  struct Case {
    std::string path;
    const char* title;
    const char* mime;
    std::string cover;
  };
  std::vector<Case> cases = {
      {tone(dir, "song.mp3", tags + "-metadata 'title=  Song One  ' -c:a libmp3lame -id3v2_version 3", png),
       "Song One", "image/png", png},
      {tone(dir, "song.flac", tags + "-metadata 'title=Song Two' -c:a flac", jpg), "Song Two", "image/jpeg", jpg},
      {tone(dir, "song.m4a", tags + "-metadata 'title=Song Three' -c:a aac", png), "Song Three", "image/png", png},
  };
  fs::copy_file((dir / "song.flac"), (dir / "misnamed.mp3"));  // the content decides, not the name
  cases.push_back({(dir / "misnamed.mp3"), "Song Two", "image/jpeg", jpg});
  CommandHarness h;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto got = ask(h, c.path);
    EXPECT_EQ(got.meta["title"], c.title);
    EXPECT_EQ(got.meta["artist"], "Artist");
    EXPECT_EQ(got.meta["album"], "Album 专辑");
    // A margin is needed because lossy encoders pad the sound to whole frames.
    EXPECT_NEAR(got.meta["durationSecs"].get<double>(), 2.0, 0.1);
    EXPECT_EQ(got.meta["hasCover"], true);
    EXPECT_EQ(got.meta["coverMime"], c.mime);
    EXPECT_EQ(got.cover, read_bytes(c.cover));
  }
}

// Missing tags must not take the duration with them, as it comes from the sound itself.
TEST(AudioMeta, FileWithoutTagsGivesNullsAndNoCover) {
  TempDir dir;
  CommandHarness h;
  auto got = ask(h, tone(dir, "bare.mp3", "-c:a libmp3lame -id3v2_version 0 -map_metadata -1"));
  EXPECT_EQ(got.meta["title"], nullptr);
  EXPECT_EQ(got.meta["artist"], nullptr);
  EXPECT_EQ(got.meta["album"], nullptr);
  EXPECT_GT(got.meta["durationSecs"].get<double>(), 1.9);
  EXPECT_EQ(got.meta["hasCover"], false);
  EXPECT_EQ(got.meta["coverMime"], nullptr);
  EXPECT_TRUE(got.cover.empty());
}

// Covers plain text under an audio name, an empty file, a missing one, a folder, and a path with a
// NUL inside.
TEST(AudioMeta, UnreadableFilesGiveTheEmptyAnswers) {
  TempDir dir;
  write_bytes((dir / "notes.mp3"), Bytes{'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o', '\n'});
  write_bytes((dir / "empty.flac"), {});
  auto song = tone(dir, "song.mp3", "-c:a libmp3lame -metadata title=Song");
  Bytes head = read_bytes(song);
  head.resize(300);  // the tag header promises more than is there
  write_bytes((dir / "cut.mp3"), head);
  CommandHarness h;
  // The last path is the real song followed by NUL and "x". If it were cut at the NUL, song.mp3
  // would open and its title would appear in the answer.
  for (const std::string& path : {(dir / "notes.mp3"), (dir / "empty.flac"), (dir / "missing.ogg"),
                                  dir.path().string(), song + std::string(1, '\0') + "x"}) {
    auto got = ask(h, path);
    EXPECT_EQ(got.meta, empty_meta) << path;
    EXPECT_TRUE(got.cover.empty());
  }
  auto cut = ask(h, (dir / "cut.mp3"));  // whatever survives, the answer is well-formed
  // Only the cover is checked, since the title may or may not survive the cut.
  EXPECT_EQ(cut.meta["hasCover"], false);
}

// Trimming covers tabs and the ideographic space U+3000 as well as plain spaces, and a text with
// nothing left becomes null, not an empty string.
TEST(AudioMeta, BlankTitleIsNull) {
  TempDir dir;
  CommandHarness h;
  auto got = ask(h, tone(dir, "blank.mp3", "-c:a libmp3lame -metadata 'title=   ' -metadata 'artist= \t Name\u3000'"));
  EXPECT_EQ(got.meta["title"], nullptr);
  EXPECT_EQ(got.meta["artist"], "Name");
}

// For this MP3 the primary tag is ID3v2, which has an artist but no title. The title in ID3v1 must
// not fill the gap, so the answer is null.
TEST(AudioMeta, TextsComeFromThePrimaryTagOnly) {
  TempDir dir;
  Bytes back = jpeg_like(100 * 1024);
  auto path = tagged_mp3(dir, "two-tags.mp3", [&](TagLib::MPEG::File& f) {
    f.ID3v2Tag(true)->setArtist("Primary Artist");
    add_picture(f.ID3v2Tag(), TagLib::ID3v2::AttachedPictureFrame::BackCover, "image/jpeg", back);
    f.ID3v1Tag(true)->setTitle("Second Title");
  });
  CommandHarness h;
  auto got = ask(h, path);
  EXPECT_EQ(got.meta["title"], nullptr);
  EXPECT_EQ(got.meta["artist"], "Primary Artist");
  EXPECT_EQ(got.meta["hasCover"], true);  // a back cover is still a cover
  EXPECT_EQ(got.cover, back);
}

// Texts and covers follow different rules: the title stays with the primary ID3v2 tag, while the
// cover is looked for in all tags, and a front cover wins wherever it is.
TEST(AudioMeta, FrontCoverOfAnotherTagBeatsTheBackCoverOfThePrimary) {
  TempDir dir;
  Bytes back = jpeg_like(1024), front = jpeg_like(2048);
  auto path = tagged_mp3(dir, "ape-front.mp3", [&](TagLib::MPEG::File& f) {
    f.ID3v2Tag(true)->setTitle("Primary");
    add_picture(f.ID3v2Tag(), TagLib::ID3v2::AttachedPictureFrame::BackCover, "image/jpeg", back);
    // An APE cover item holds a file name, a NUL and then the picture. The length 9 leaves out the
    // terminator, so the separator is appended by hand. The answer must be the picture alone,
    // without name and NUL.
    TagLib::ByteVector value("front.jpg", 9);
    value.append('\0');
    value.append(TagLib::ByteVector(reinterpret_cast<const char*>(front.data()), static_cast<unsigned>(front.size())));
    f.APETag(true)->setData("Cover Art (Front)", value);
    f.APETag()->setTitle("Ape title");
  });
  CommandHarness h;
  auto got = ask(h, path);
  EXPECT_EQ(got.meta["title"], "Primary");
  EXPECT_EQ(got.cover, front);
}

TEST(AudioMeta, OversizedCoversAreNeverAnswered) {
  TempDir dir;
  struct Case {
    // The sizes are 20 MiB + 1 and 21 MiB + 1 bytes. In both cases the title must still be
    // answered, so a cover that is too large costs the file only its picture.
    std::size_t size;
  } cases[] = {{20'971'521}, {22'020'097}};  // past the cover limit; past the item limit too
  CommandHarness h;
  for (const auto& c : cases) {
    auto path = tagged_mp3(dir, "big-" + std::to_string(c.size) + ".mp3", [&](TagLib::MPEG::File& f) {
      f.ID3v2Tag(true)->setTitle("Big");
      add_picture(f.ID3v2Tag(), TagLib::ID3v2::AttachedPictureFrame::FrontCover, "image/jpeg", jpeg_like(c.size));
    });
    auto got = ask(h, path);
    EXPECT_EQ(got.meta["title"], "Big") << c.size;
    EXPECT_EQ(got.meta["hasCover"], false) << c.size;
    EXPECT_EQ(got.meta["coverMime"], nullptr) << c.size;
    EXPECT_TRUE(got.cover.empty()) << c.size;
  }
}

// Types 3 and 4 are the front and back cover. The primary tag, index 1, has an empty front cover
// and a back cover with bytes, so the front cover of the other tag, Bytes{2}, is picked first.
TEST(AudioMeta, PickCoverPrefersAFrontCoverWithBytes) {
  audio_meta::Tagged tagged;
  tagged.tags.resize(2);
  tagged.primary = 1;
  tagged.tags[0].pictures = {{4, "image/png", Bytes{1}}, {3, "image/png", Bytes{2}}};
  tagged.tags[1].pictures = {{3, "image/png", Bytes{}}, {4, "image/png", Bytes(1024, 3)}};
  EXPECT_EQ(audio_meta::pick_cover(tagged)->data, Bytes{2});  // the primary's front cover is empty
  // Removes that front cover, the last picture of tag 0. Both tags now offer only a back cover
  // with bytes, and the primary's is taken.
  tagged.tags[0].pictures.pop_back();
  EXPECT_EQ(audio_meta::pick_cover(tagged)->data, Bytes(1024, 3));  // then any picture, primary first
  // primary still says 1 although no tag is left, so the index has to be checked against the list
  // before use.
  tagged.tags.clear();
  EXPECT_EQ(audio_meta::pick_cover(tagged), nullptr);
}

// The leading bytes decide when they are recognised, whatever type the tag declares. Otherwise the
// declared type is used, in lower case and with image/jpg turned into image/jpeg; an empty
// declaration stays empty, and only a missing one becomes application/octet-stream.
TEST(AudioMeta, CoverMimeSniffsBeforeTrustingTheTag) {
  // A RIFF header: the four bytes between the two words are the length field, left at zero here,
  // so the type must be told from the words alone.
  const Bytes webp{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
  struct Case {
    Picture picture;
    const char* mime;
  } cases[] = {
      {{3, "image/jpeg", webp}, "image/webp"},
      {{3, "image/png", Bytes{0xFF, 0xD8, 0xFF}}, "image/jpeg"},
      {{3, std::nullopt, Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}}, "image/png"},
      {{3, std::nullopt, Bytes{'G', 'I', 'F', '8', '9', 'a'}}, "image/gif"},
      {{3, std::nullopt, Bytes{'B', 'M', 0}}, "image/bmp"},
      {{3, "image/jpg", Bytes{1, 2}}, "image/jpeg"},
      {{3, "IMAGE/TIFF", Bytes{1, 2}}, "image/tiff"},
      {{3, "image/x-custom", Bytes{1, 2}}, "image/x-custom"},
      {{3, "", Bytes{1, 2}}, ""},
      {{3, std::nullopt, Bytes{1, 2}}, "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(audio_meta::cover_mime(c.picture), c.mime) << c.mime;
}

}  // namespace
}  // namespace tiru

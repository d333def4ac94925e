/*
 * Checks the HEIC path from validation through preview to conversion, using photos made on the
 * spot with heif-enc and libheif. The same sideways picture is stored in two ways, with its turn
 * in the EXIF or in a rotation box, and both must come out upright. Results are written to a
 * temporary folder and measured there by size, by two pixels and by their metadata. Further tests
 * cover limits, the order of refusals, files cut short, and previews made in parallel. The
 * fixtures need the heif-enc and ImageMagick programs to be installed.
 */
#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <unistd.h>

#include <filesystem>

#include "docs/heic.h"
#include "docs/heic_exif.h"
#include "docs/image_encode.h"
#include "media_fixtures.h"
#include "support/command_harness.h"

namespace tiru {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Stored sideways: 64 wide, 32 high, the left quarter blue. Upright (turned a
// quarter clockwise) it is 32 wide, 64 high, with the blue at the top.
image_encode::Pixels sideways_pixels() {
  // Three bytes per pixel, all zero at first, so green stays 0 and only red and blue are set
  // below.
  image_encode::Pixels px{64, 32, 3, Bytes(64 * 32 * 3)};
  for (std::uint32_t y = 0; y < 32; ++y)
    for (std::uint32_t x = 0; x < 64; ++x) {
      // Rows follow each other without padding: pixel (16, 1) starts at (1 * 64 + 16) * 3 = 240.
      // Columns 0 to 15 are blue, 16 to 63 red.
      auto* p = &px.data[(y * 64 + x) * 3];
      p[0] = x < 16 ? 0 : 255;
      p[2] = x < 16 ? 255 : 0;
    }
  return px;
}

// What a camera writes: a JPEG whose EXIF says "turn a quarter clockwise", made into HEIC by heif-enc.
std::string exif_rotated_heic(const TempDir& dir) {
  // The size given to the EXIF is the stored one, 64 by 32, before the turn. The conversion test
  // later expects these two numbers to be swapped.
  auto jpeg = image_encode::jpeg(sideways_pixels(), 95, {exif_tiff(6, Size{64, 32}), {}});
  write_bytes((dir / "camera.jpg"), *jpeg);
  run("heif-enc -q 95 -o " + (dir / "rotated.heic") + " " + (dir / "camera.jpg"));
  return (dir / "rotated.heic");
}

// A phone's HEIC: the turn is a rotation box, and the EXIF repeats it; it must be applied once.
std::string box_rotated_heic(const TempDir& dir, const Bytes& icc = {}) {
  auto px = sideways_pixels();
  heif_context* ctx = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder);
  heif_encoder_set_lossy_quality(encoder, 95);
  heif_image* image = nullptr;
  heif_image_create(64, 32, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
  heif_image_add_plane(image, heif_channel_interleaved, 64, 32, 8);
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  // Copied row by row because the plane's stride may be larger than the 64 * 3 = 192 bytes of a
  // packed row; one copy of the whole picture would then slant it.
  for (int y = 0; y < 32; ++y) std::copy_n(&px.data[y * 64 * 3], 64 * 3, plane + y * stride);
  if (!icc.empty()) heif_image_set_raw_color_profile(image, "prof", icc.data(), icc.size());
  heif_encoding_options* options = heif_encoding_options_alloc();
  options->image_orientation = heif_orientation_rotate_90_cw;
  heif_image_handle* handle = nullptr;
  heif_context_encode_image(ctx, image, encoder, options, &handle);
  Bytes exif = exif_tiff(6, Size{64, 32});
  Bytes item{0, 0, 0, 0};
  item.insert(item.end(), exif.begin(), exif.end());
  heif_context_add_exif_metadata(ctx, handle, item.data(), static_cast<int>(item.size()));
  std::string path = (dir / "phone.HEIC");
  // The result is kept and its code checked only after everything is released. Only the code is
  // used then, as the message in a heif_error may point into the freed context.
  heif_error written = heif_context_write_to_file(ctx, path.c_str());
  heif_image_handle_release(handle);
  heif_encoding_options_free(options);
  heif_image_release(image);
  heif_encoder_release(encoder);
  heif_context_free(ctx);
  EXPECT_EQ(written.code, heif_error_Ok);
  return path;
}

void expect_upright(const std::string& image) {
  // After one quarter turn clockwise the blue columns 0 to 15 become rows 0 to 15, so (16, 6) is
  // blue and (16, 50) red. Without the turn, or with it applied twice, the picture would be 64 by
  // 32; turned the other way, blue would be at the bottom. Both points lie well away from the
  // colour edge, where lossy coding blurs.
  EXPECT_EQ(image_size(image), (Size{32, 64}));
  EXPECT_TRUE(is_blue(pixel(image, 16, 6))) << image;
  EXPECT_TRUE(is_red(pixel(image, 16, 50))) << image;
}

// The image helpers work on paths, so the reply's bytes go to a file first. A wrong kind is
// reported but does not stop the test, and the same name overwrites the previous file.
std::string save_reply(const TempDir& dir, const std::string& name, const Reply& reply) {
  EXPECT_EQ(reply.kind, Reply::Kind::raw) << reply.error;
  write_bytes((dir / name), reply.bytes);
  return (dir / name);
}

TEST(HeicValidation, ChecksExtensionThenFileThenHeader) {
  TempDir dir;
  // The shortest header that passes: a four-byte box size, "ftyp" and the brand "heic", 12 bytes
  // in all. The box claims 24 bytes, which validation does not hold against the file.
  Bytes header{0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c'};
  write_bytes((dir / "twelve.HEIC"), header);
  write_bytes((dir / "eleven.heic"), Bytes(header.begin(), header.begin() + 11));
  write_bytes((dir / "noftyp.heif"), Bytes(12, 'x'));
  write_bytes((dir / "photo.jpg"), header);
  write_bytes((dir / "photo.heics"), header);
  write_bytes((dir / "noext"), header);
  write_bytes((dir / ".heic"), header);
  fs::create_directory((dir / "folder.heic"));
  fs::create_symlink((dir / "twelve.HEIC"), (dir / "link.Heif"));

  struct Case {
    std::string name;
    std::optional<std::string> code;
  } cases[] = {
      {"twelve.HEIC", std::nullopt},       {"link.Heif", std::nullopt},
      {"eleven.heic", "decode-failed"},    {"noftyp.heif", "decode-failed"},
      {"photo.jpg", "unsupported-format"}, {"photo.heics", "unsupported-format"},
      {"noext", "unsupported-format"},     {".heic", "unsupported-format"},
      {"folder.heic", "read-failed"},      {"missing.heic", "read-failed"},
  };
  // photo.jpg carries the good header and is still refused, so content does not make up for the
  // name. ".heic" is a name without an extension. The link is accepted through its own extension,
  // in mixed case, and its target's content.
  for (const auto& c : cases) EXPECT_EQ(heic::validate_path((dir / c.name)), c.code) << c.name;
}

TEST(HeicValidation, SizeLimitIsInclusive) {
  TempDir dir;
  Bytes header{0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c'};
  // 268,435,456 is 256 * 1024 * 1024. Growing the file keeps the 12 header bytes at the front, so
  // only the size separates the two cases.
  for (auto [name, size] : {std::pair{"limit.heic", 268'435'456ull}, std::pair{"over.heic", 268'435'457ull}}) {
    write_bytes((dir / name), header);
    fs::resize_file((dir / name), size);  // sparse
  }
  EXPECT_EQ(heic::validate_path((dir / "limit.heic")), std::nullopt);
  EXPECT_EQ(heic::validate_path((dir / "over.heic")), "image-too-large");
}

TEST(HeicPreview, ValidHeaderButNoImageIsDecodeFailed) {
  TempDir dir;
  // The same bytes pass validation as twelve.HEIC above, so this error comes from the decoding
  // that follows.
  write_bytes((dir / "bare.heic"), Bytes{0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c'});
  CommandHarness h;
  auto reply = h.call("read_heic_preview", Json{{"path", (dir / "bare.heic")}});
  ASSERT_TRUE(reply && reply->is_error());
  EXPECT_EQ(reply->error, "decode-failed");
}

TEST(HeicPreview, RotatedPhotosComeOutUprightWithoutMetadata) {
  TempDir dir;
  CommandHarness h;
  for (const auto& source : {exif_rotated_heic(dir), box_rotated_heic(dir)}) {
    auto reply = h.call("read_heic_preview", Json{{"path", source}});
    auto preview = save_reply(dir, "preview.jpg", *reply);
    expect_upright(preview);
    // The pixels are already turned; an orientation left in the preview would make a viewer turn
    // them again.
    EXPECT_EQ(exif_tag(preview, "Orientation"), "");
  }
}

TEST(HeicPreview, LongerSideIsBoundedUnlessFull) {
  TempDir dir;
  run(magick("convert") + " -size 9000x200 gradient:red-blue " + (dir / "wide.png"));
  run("heif-enc -q 50 -o " + (dir / "wide.heic") + " " + (dir / "wide.png"));
  CommandHarness h;
  // The longer side is cut from 9000 to 8192 and the other follows: 200 * 8192 / 9000 = 182.04, so
  // 182. A missing "full", null and false mean the same; only true keeps the original size.
  struct Case {
    Json payload;
    Size size;
  } cases[] = {
      {Json{{"path", (dir / "wide.heic")}}, {8192, 182}},
      {Json{{"path", (dir / "wide.heic")}, {"full", nullptr}}, {8192, 182}},
      {Json{{"path", (dir / "wide.heic")}, {"full", false}}, {8192, 182}},
      {Json{{"path", (dir / "wide.heic")}, {"full", true}}, {9000, 200}},
  };
  for (const auto& c : cases) {
    auto preview = save_reply(dir, "wide.jpg", *h.call("read_heic_preview", c.payload));
    EXPECT_EQ(image_size(preview), c.size) << c.payload.dump();
  }
}

TEST(HeicConvert, JpegIsUprightWithCorrectedExif) {
  TempDir dir;
  // The format name is accepted in upper case.
  auto jpeg = heic::converted_bytes(exif_rotated_heic(dir), "JPG");
  ASSERT_TRUE(jpeg) << jpeg.error();
  // Stops the test before the index below could reach into an empty result.
  ASSERT_GE(jpeg->size(), 3u);
  EXPECT_EQ((*jpeg)[0], 0xFF);
  write_bytes((dir / "out.jpg"), *jpeg);
  expect_upright((dir / "out.jpg"));
  // Conversions keep their EXIF, unlike previews, so it has to describe the new pixels:
  // orientation 1 and 32 by 64, where the source said 6 and 64 by 32.
  EXPECT_EQ(exif_tag((dir / "out.jpg"), "Orientation"), "1");
  EXPECT_EQ(exif_tag((dir / "out.jpg"), "PixelXDimension"), "32");
  EXPECT_EQ(exif_tag((dir / "out.jpg"), "PixelYDimension"), "64");
}

TEST(HeicConvert, PngIsUprightWithOrientationOne) {
  TempDir dir;
  auto png = heic::converted_bytes(box_rotated_heic(dir), "png");
  ASSERT_TRUE(png) << png.error();
  write_bytes((dir / "out.png"), *png);
  expect_upright((dir / "out.png"));
  auto exif = png_chunks(*png, "eXIf");
  // Exactly one chunk, and the check has to stop here if there is none, since exif[0] is read
  // next.
  ASSERT_EQ(exif.size(), 1u);
  EXPECT_EQ(heic_exif::orientation(exif[0]), 1);
}

// A display RGB profile header with no tags: enough for the encoders to carry it.
Bytes minimal_icc() {
  // A 128-byte header followed by a four-byte tag count, which stays zero. The profile's own size
  // field ends at byte 3, so it has to change together with the length here.
  Bytes icc(132, 0);
  // Writes without a bounds check; the last text ends at byte 40, well inside the 132.
  auto put = [&](std::size_t at, std::string_view text) { std::copy(text.begin(), text.end(), icc.begin() + at); };
  icc[3] = 132;
  icc[8] = 2, icc[9] = 0x10;
  put(12, "mntr"), put(16, "RGB "), put(20, "XYZ "), put(36, "acsp");
  const std::uint8_t d50[] = {0, 0, 0xF6, 0xD6, 0, 1, 0, 0, 0, 0, 0xD3, 0x2D};
  std::copy(std::begin(d50), std::end(d50), icc.begin() + 68);
  return icc;
}

// The pixels are not converted to sRGB, so their profile goes along, into previews too.
TEST(HeicConvert, ColourProfileIsKeptInPreviewsAndConversions) {
  TempDir dir;
  const Bytes icc = minimal_icc();
  auto source = box_rotated_heic(dir, icc);
  auto preview = heic::read_heic_preview(source, std::nullopt);
  auto jpeg = heic::converted_bytes(source, "jpeg");
  ASSERT_TRUE(preview && jpeg);
  // Both results are JPEG, so they share one check: ImageMagick extracts the embedded profile,
  // which must equal the source's byte for byte. PNG is checked separately below.
  for (const Bytes* out : {&preview->bytes, &*jpeg}) {
    write_bytes((dir / "out.jpg"), *out);
    run(magick("convert") + " " + (dir / "out.jpg") + " " + (dir / "profile.icc"));
    EXPECT_EQ(read_bytes((dir / "profile.icc")), icc);
  }
  auto png = heic::converted_bytes(source, "png");
  ASSERT_TRUE(png) << png.error();
  EXPECT_EQ(png_icc_profile(*png), icc);
}

// The file does not exist, so an implementation that opened it first would answer with a read
// error instead.
TEST(HeicConvert, UnsupportedFormatComesBeforeTheFile) {
  for (const char* fmt : {"webp", ""})
    EXPECT_EQ(heic::converted_bytes("/no/such/file.heic", fmt).error(), "unsupported-format") << fmt;
}

TEST(HeicConvert, WritesToTheGivenPathAsTheFileServicesDo) {
  TempDir dir;
  auto source = exif_rotated_heic(dir);
  CommandHarness h;
  // The missing folders are not created on the way; the error is the system's own.
  auto into_missing = h.call("convert_heic", Json{{"src", source}, {"dst", (dir / "no/such/out.jpg")}, {"fmt", "jpeg"}});
  EXPECT_EQ(into_missing->error, "No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists((dir / "no")));

  write_bytes((dir / "locked.png"), Bytes{1, 2, 3});
  // With read permission only, opening this file for writing would fail for an ordinary user. The
  // conversion must succeed all the same, so it cannot depend on writing into the existing file.
  fs::permissions((dir / "locked.png"), fs::perms::owner_read);
  auto over = h.call("convert_heic", Json{{"src", source}, {"dst", (dir / "locked.png")}, {"fmt", "PNG"}});
  ASSERT_EQ(over->kind, Reply::Kind::json) << over->error;
  EXPECT_EQ(over->value, nullptr);
  expect_upright((dir / "locked.png"));
}

TEST(HeicPaths, NulIsRefusedBeforeAnythingElse) {
  TempDir dir;
  auto source = exif_rotated_heic(dir);
  // Up to the NUL this is the path of a real photo, and after it comes a valid extension. Handed
  // on as a C string it would quietly open that photo, so the check has to come before any such
  // use.
  const std::string nul_path = source + std::string(1, '\0') + ".heic";
  CommandHarness h;
  struct Case {
    std::string command;
    Json payload;
  } cases[] = {
      {"read_heic_preview", Json{{"path", nul_path}}},
      {"convert_heic", Json{{"src", nul_path}, {"dst", (dir / "out.jpg")}, {"fmt", "jpg"}}},
      {"convert_heic", Json{{"src", source}, {"dst", (dir / "out.jpg") + std::string(1, '\0')}, {"fmt", "jpg"}}},
      {"read_windows_image_preview", Json{{"path", nul_path}, {"frameIndex", 0}, {"requestId", "nul"}}},
  };
  for (const auto& c : cases) {
    auto reply = h.call(c.command, c.payload);
    EXPECT_EQ(reply->error, "path contains a NUL character") << c.command;
  }
  // The target with a NUL would be cut to this very path, so nothing may have been written there.
  EXPECT_FALSE(fs::exists((dir / "out.jpg")));
}

TEST(HeicPreview, CutPhotosFailCleanly) {
  TempDir dir;
  Bytes whole = read_bytes(box_rotated_heic(dir));
  // Tries every length from the bare 12-byte header up to one byte short of the whole file. A cut
  // photo may still decode, which is accepted; if it fails, it must be with "decode-failed" and no
  // other error.
  for (std::size_t size = 12; size < whole.size(); ++size) {
    write_bytes((dir / "cut.heic"), Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
    auto preview = heic::read_heic_preview((dir / "cut.heic"), std::nullopt);
    if (!preview) {
      EXPECT_EQ(preview.error(), "decode-failed") << size;
    }
  }
}

TEST(HeicPreview, ParallelPreviewsMatchSerialOnes) {
  TempDir dir;
  std::vector<Payload> payloads;
  // Two sources with four requests each, alternating between full and bounded, give eight payloads
  // that mix both kinds of file and both sizes.
  for (const auto& source : {exif_rotated_heic(dir), box_rotated_heic(dir)})
    for (int i = 0; i < 4; ++i) payloads.push_back(Json{{"path", source}, {"full", i % 2 == 0}});
  CommandHarness h;
  std::vector<Reply> serial;
  for (const auto& p : payloads) serial.push_back(*h.call("read_heic_preview", p));
  auto parallel = call_all(h, "read_heic_preview", payloads);
  // Results are matched by index, so call_all has to answer in the order of the payloads.
  // Comparing bytes also requires that encoding the same photo twice gives the same output.
  for (std::size_t i = 0; i < payloads.size(); ++i) {
    EXPECT_EQ(parallel[i].kind, Reply::Kind::raw);
    EXPECT_EQ(parallel[i].bytes, serial[i].bytes) << i;
  }
}

}  // namespace
}  // namespace tiru

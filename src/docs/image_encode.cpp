/*
 * Encodes pixel buffers as JPEG or PNG in memory. jpeg and png first check the buffer with
 * well_formed, then run a C library through jpeg_compress or png_compress, and turn a false answer
 * into "encode-failed". Both libraries report fatal errors through callbacks that jump back to the
 * setjmp in the compress function, which destroys the library's state and answers false. Metadata
 * goes out ahead of the pixel rows in both formats.
 */
#include "docs/image_encode.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <new>

namespace tiru::image_encode {
namespace {

constexpr std::size_t max_app1_payload = 65533;  // a JPEG marker holds 65535 bytes with its length

std::expected<Bytes, std::string> encode_failed() { return std::unexpected("encode-failed"); }

struct JpegErrors {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// cinfo->err points at mgr, the first member of JpegErrors, so the cast reaches the jump buffer
// behind it; mgr must stay first. The library's default error_exit would end the process.
[[noreturn]] void jpeg_fail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1); }
void jpeg_quiet(j_common_ptr) {}

// Plain C work only between setjmp and the end: no C++ object may be skipped by longjmp.
bool jpeg_compress(const Pixels& px, int quality, const Bytes& app1, const Bytes& icc, unsigned char** out,
                   unsigned long* out_size) {
  jpeg_compress_struct cinfo{};
  JpegErrors errors{};
  // The error manager must be in place before jpeg_create_compress, which can itself fail.
  cinfo.err = jpeg_std_error(&errors.mgr);
  errors.mgr.error_exit = jpeg_fail;
  errors.mgr.output_message = jpeg_quiet;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, out_size);
  cinfo.image_width = px.width;
  cinfo.image_height = px.height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so the input format is set before this call and the
  // quality after it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // Markers may be written only after jpeg_start_compress and before the first scanline.
  if (!app1.empty()) jpeg_write_marker(&cinfo, JPEG_APP0 + 1, app1.data(), static_cast<unsigned>(app1.size()));
  if (!icc.empty()) jpeg_write_icc_profile(&cinfo, icc.data(), static_cast<unsigned>(icc.size()));
  const std::size_t stride = static_cast<std::size_t>(px.width) * 3;
  while (cinfo.next_scanline < cinfo.image_height) {
    // jpeg_write_scanlines advances next_scanline, which ends the loop. With width 2 the stride is
    // 6, so row 3 starts at byte 18.
    auto* row = const_cast<JSAMPLE*>(px.data.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// The APP1 payload of an EXIF block; empty when there is none or it does not fit one marker.
Bytes exif_app1(const Bytes& tiff) {
  static constexpr std::uint8_t header[] = {'E', 'x', 'i', 'f', 0, 0};
  // The six header bytes count too, so the largest TIFF block that fits has 65527 bytes. A larger
  // one is dropped and the picture is encoded without EXIF.
  if (tiff.empty() || tiff.size() + sizeof header > max_app1_payload) return {};
  Bytes app1(std::begin(header), std::end(header));
  app1.insert(app1.end(), tiff.begin(), tiff.end());
  return app1;
}

[[noreturn]] void png_fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_quiet(png_structp, png_const_charp) {}

void png_append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  try {
    out->insert(out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");
  }
}
void png_no_flush(png_structp) {}

bool png_compress(const Pixels& px, const Metadata& md, Bytes* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  // out is the pointer that png_append gets back from png_get_io_ptr.
  png_set_write_fn(png, out, png_append, png_no_flush);
  png_set_benign_errors(png, 1);  // a doubtful ICC profile is left out, not fatal
  png_set_IHDR(png, info, px.width, px.height, 8, px.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!md.icc.empty())
    png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, md.icc.data(),
                 static_cast<png_uint_32>(md.icc.size()));
  // The TIFF block goes in as it is, without the header that exif_app1 adds for JPEG. Like the ICC
  // profile, it must be set before png_write_info.
  if (!md.exif.empty())
    png_set_eXIf_1(png, info, static_cast<png_uint_32>(md.exif.size()), const_cast<png_bytep>(md.exif.data()));
  png_write_info(png, info);
  const std::size_t stride = static_cast<std::size_t>(px.width) * px.channels;
  for (std::uint32_t y = 0; y < px.height; ++y) png_write_row(png, px.data.data() + y * stride);
  png_write_end(png, nullptr);  // the chunks of `info` went out with the header already
  png_destroy_write_struct(&png, &info);
  return true;
}

// The exact size lets the row loops run without bounds checks: a 2 by 3 RGB picture must have 18
// bytes. A width or height of 0 is refused, and a channels_wanted of 0 takes both 3 and 4
// channels.
bool well_formed(const Pixels& px, int channels_wanted) {
  return px.width > 0 && px.height > 0 && (channels_wanted == 0 || px.channels == channels_wanted) &&
         (px.channels == 3 || px.channels == 4) &&
         px.data.size() == static_cast<std::size_t>(px.width) * px.height * px.channels;
}

}  // namespace

std::expected<Bytes, std::string> jpeg(const Pixels& pixels, int quality, const Metadata& metadata) {
  if (!well_formed(pixels, 3)) return encode_failed();
  Bytes app1 = exif_app1(metadata.exif);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  bool ok = jpeg_compress(pixels, quality, app1, metadata.icc, &buffer, &size);
  std::unique_ptr<unsigned char, decltype(&std::free)> owned(buffer, &std::free);  // also after a failure
  if (!ok) return encode_failed();
  return Bytes(buffer, buffer + size);
}

std::expected<Bytes, std::string> png(const Pixels& pixels, const Metadata& metadata) {
  if (!well_formed(pixels, 0)) return encode_failed();
  Bytes out;
  if (!png_compress(pixels, metadata, &out)) return encode_failed();
  return out;
}

}  // namespace tiru::image_encode

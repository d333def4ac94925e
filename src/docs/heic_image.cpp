/*
 * Runs a photo through libheif: open loads the file and its primary image, decode renders it to
 * tightly packed 8-bit pixels, and jpeg and convert encode those with the metadata that still
 * applies. Orientation comes from two sources, the file's own transform boxes, which libheif
 * applies, and the EXIF tag, which is applied here only when there are no such boxes. To tell the
 * cases apart, the file is read a second time by path, so it must still be there during decode.
 * libheif objects are held by owning pointers, so early returns release them.
 */
#include "docs/heic_image.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "docs/heic_exif.h"
#include "docs/heic_transforms.h"

namespace tiru::heic_image {

// Defined here because the header only forward-declares the libheif types.
void ContextRelease::operator()(heif_context* c) const { heif_context_free(c); }
void HandleRelease::operator()(const heif_image_handle* h) const { heif_image_handle_release(h); }

namespace {

constexpr int preview_quality = 90;
constexpr int conversion_quality = 92;

struct ImageRelease {
  void operator()(heif_image* i) const { heif_image_release(i); }
};
using Image = std::unique_ptr<heif_image, ImageRelease>;

struct OptionsRelease {
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

std::unexpected<std::string> decode_failed() { return std::unexpected<std::string>("decode-failed"); }

// Concurrent first callers wait until the one initialisation has finished; the library is then
// left initialised.
void init_library() {
  static std::once_flag once;
  std::call_once(once, [] { heif_init(nullptr); });
}

// Asks for at most one block, so the first Exif item counts. Absent or unreadable metadata gives
// empty bytes and does not fail the conversion.
Bytes exif_tiff(const heif_image_handle* handle) {
  heif_item_id id{};
  if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1) return {};
  Bytes item(heif_image_handle_get_metadata_size(handle, id));
  if (heif_image_handle_get_metadata(handle, id, item.data()).code != heif_error_Ok) return {};
  return heic_exif::tiff_of_item(item);
}

Bytes icc_profile(const heif_image_handle* handle) {
  auto type = heif_image_handle_get_color_profile_type(handle);
  // Only these two types carry a raw ICC profile; colour described by nclx parameters has no
  // profile bytes to copy.
  if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return {};
  Bytes icc(heif_image_handle_get_raw_color_profile_size(handle));
  if (icc.empty() || heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok) return {};
  return icc;
}

// The EXIF orientation still to apply: the decoder turns the image by its own
// rotation boxes, so EXIF counts only for a file that has none.
int pending_orientation(const Opened& image) {
  // The answer may be none, and none also differs from false. So a file whose structure cannot be
  // read counts as already turned, and EXIF is used only when the boxes are known to be absent.
  if (heic_transforms::primary_has_transform(image.path) != false) return 1;
  return heic_exif::orientation(exif_tiff(image.primary.get()));
}

// Turns stored pixels by an EXIF orientation (1 to 8) so that they stand upright.
image_encode::Pixels oriented(image_encode::Pixels in, int orientation) {
  if (orientation <= 1 || orientation > 8) return in;
  const std::uint32_t w = in.width, h = in.height;
  const bool swaps = orientation >= 5;
  // Orientations 5 to 8 exchange width and height. The byte count stays the same, since the input
  // rows have no padding.
  image_encode::Pixels out{swaps ? h : w, swaps ? w : h, in.channels, Bytes(in.data.size())};
  const std::size_t px = static_cast<std::size_t>(in.channels);
  for (std::uint32_t y = 0; y < out.height; ++y) {
    for (std::uint32_t x = 0; x < out.width; ++x) {
      // For each output pixel, (sx, sy) is the stored pixel to fetch. With orientation 6 and a
      // stored image 4 wide and 3 high, the output is 3 by 4; its pixel (0, 0) comes from stored
      // (0, 2), the bottom-left corner, which makes a quarter turn clockwise.
      std::uint32_t sx = x, sy = y;
      switch (orientation) {
        case 2: sx = w - 1 - x; break;
        case 3: sx = w - 1 - x; sy = h - 1 - y; break;
        case 4: sy = h - 1 - y; break;
        case 5: sx = y; sy = x; break;
        case 6: sx = y; sy = h - 1 - x; break;
        case 7: sx = w - 1 - y; sy = h - 1 - x; break;
        case 8: sx = w - 1 - y; sy = x; break;
      }
      std::memcpy(&out.data[(static_cast<std::size_t>(y) * out.width + x) * px],
                  &in.data[(static_cast<std::size_t>(sy) * w + sx) * px], px);
    }
  }
  return out;
}

image_encode::Pixels copy_pixels(const heif_image* image, int channels) {
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
  int w = heif_image_get_width(image, heif_channel_interleaved);
  int h = heif_image_get_height(image, heif_channel_interleaved);
  if (!plane || w <= 0 || h <= 0) return {};
  image_encode::Pixels px{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), channels, {}};
  const std::size_t row = static_cast<std::size_t>(w) * channels;
  px.data.resize(row * h);
  // libheif may pad its rows, so the source advances by `stride` and the copy by `row`. The other
  // functions here rely on rows without gaps.
  for (int y = 0; y < h; ++y) std::memcpy(px.data.data() + row * y, plane + static_cast<std::size_t>(stride) * y, row);
  return px;
}

}  // namespace

std::expected<Opened, std::string> open(const std::string& path) {
  init_library();
  Opened image{path, std::unique_ptr<heif_context, ContextRelease>(heif_context_alloc()), nullptr};
  if (!image.context) return decode_failed();
  if (heif_context_read_from_file(image.context.get(), path.c_str(), nullptr).code != heif_error_Ok)
    return decode_failed();
  heif_image_handle* primary = nullptr;
  if (heif_context_get_primary_image_handle(image.context.get(), &primary).code != heif_error_Ok || !primary)
    return decode_failed();
  image.primary.reset(primary);
  return image;
}

std::expected<image_encode::Pixels, std::string> decode(const Opened& image, bool bounded, std::uint32_t bound,
                                                        bool keep_alpha) {
  const std::int64_t width = heif_image_handle_get_width(image.primary.get());
  const std::int64_t height = heif_image_handle_get_height(image.primary.get());
  if (width <= 0 || height <= 0) return decode_failed();
  // Checked on the declared size, before any pixels are decoded. 12000 by 10000 is exactly
  // 120,000,000 and passes; 12001 by 10000 is refused.
  if (!bounded && static_cast<std::uint64_t>(width * height) > full_decode_pixel_limit)
    return std::unexpected<std::string>("image-too-large");

  const bool alpha = keep_alpha && heif_image_handle_has_alpha_channel(image.primary.get());
  std::unique_ptr<heif_decoding_options, OptionsRelease> options(heif_decoding_options_alloc());
  if (!options) return decode_failed();
  // copy_pixels counts one byte per channel, so images of greater depth have to come out as 8-bit.
  options->convert_hdr_to_8bit = 1;
  heif_image* raw = nullptr;
  if (heif_decode_image(image.primary.get(), &raw, heif_colorspace_RGB,
                        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get())
          .code != heif_error_Ok)
    return decode_failed();
  Image decoded(raw);

  const int w = heif_image_get_width(decoded.get(), heif_channel_interleaved);
  const int h = heif_image_get_height(decoded.get(), heif_channel_interleaved);
  const std::int64_t longer = std::max(w, h);
  const std::int64_t target = bounded ? std::min<std::int64_t>(bound, longer) : longer;
  if (w > 0 && h > 0 && longer > target) {
    // Adding half the divisor rounds to nearest: 10000 by 3336 with a bound of 8192 becomes 8192
    // by 2733, where plain division would give 2732. The floor of 1 keeps a very thin image from
    // losing a side: 20000 by 1 would otherwise get height 0.
    int sw = static_cast<int>(std::max<std::int64_t>(1, (w * target + longer / 2) / longer));
    int sh = static_cast<int>(std::max<std::int64_t>(1, (h * target + longer / 2) / longer));
    heif_image* scaled = nullptr;
    if (heif_image_scale_image(decoded.get(), &scaled, sw, sh, nullptr).code != heif_error_Ok || !scaled)
      return decode_failed();
    // Frees the full-size image before the pixels are copied.
    decoded.reset(scaled);
  }
  image_encode::Pixels px = copy_pixels(decoded.get(), alpha ? 4 : 3);
  if (px.data.empty()) return decode_failed();
  // Turning comes last, when there are fewer pixels to move; it only swaps the sides, so the bound
  // still holds.
  return oriented(std::move(px), pending_orientation(image));
}

std::expected<Bytes, std::string> jpeg(const std::string& path, bool bounded, std::uint32_t bound) {
  auto image = open(path);
  if (!image) return std::unexpected(image.error());
  auto px = decode(*image, bounded, bound, false);
  if (!px) return std::unexpected(px.error());
  // The EXIF slot stays empty.
  return image_encode::jpeg(*px, preview_quality, {{}, icc_profile(image->primary.get())});
}

std::expected<Bytes, std::string> convert(const std::string& path, bool png) {
  auto image = open(path);
  if (!image) return std::unexpected(image.error());
  auto px = decode(*image, false, 0, png);
  if (!px) return std::unexpected(px.error());
  const heif_image_handle* primary = image->primary.get();
  // Uses the size of the finished pixels, after any turn, so that the EXIF dimensions match the
  // image written.
  image_encode::Metadata metadata{heic_exif::for_output(exif_tiff(primary), px->width, px->height),
                                  icc_profile(primary)};
  return png ? image_encode::png(*px, metadata) : image_encode::jpeg(*px, conversion_quality, metadata);
}

}  // namespace tiru::heic_image

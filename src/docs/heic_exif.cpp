/*
 * Reads and rewrites EXIF through libexif, taking and returning bare TIFF bytes. The decoding side
 * cuts the TIFF part out of a HEIF item, asks for its orientation, and later has a copy made that
 * fits the converted pixels. An Exif value lives for one call and owns both the libexif allocator
 * and the parsed data.
 */
#include "docs/heic_exif.h"

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

#include <cstdlib>
#include <memory>

namespace tiru::heic_exif {
namespace {

constexpr std::uint8_t exif_header[] = {'E', 'x', 'i', 'f', 0, 0};

struct MemRelease {
  void operator()(ExifMem* m) const { exif_mem_unref(m); }
};
struct DataRelease {
  void operator()(ExifData* d) const { exif_data_unref(d); }
};

// An EXIF structure read with every tag kept as found.
struct Exif {
  std::unique_ptr<ExifMem, MemRelease> mem{exif_mem_new_default()};
  std::unique_ptr<ExifData, DataRelease> data;

  // Either allocation may fail and leave `data` null, so users go through ifd() or test `data`
  // first. libexif turns both options on by default, and they act during loading, so they are
  // cleared before the load; otherwise unknown tags would be dropped and entries altered to suit
  // the specification.
  explicit Exif(const Bytes& tiff) {
    if (!mem) return;
    data.reset(exif_data_new_mem(mem.get()));
    if (!data) return;
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    if (tiff.empty()) {
      exif_data_set_byte_order(data.get(), EXIF_BYTE_ORDER_MOTOROLA);
      return;
    }
    // libexif looks for the "Exif" marker and two zero bytes before the TIFF data, so the marker
    // is put back in front.
    Bytes framed(std::begin(exif_header), std::end(exif_header));
    framed.insert(framed.end(), tiff.begin(), tiff.end());
    exif_data_load_data(data.get(), framed.data(), static_cast<unsigned>(framed.size()));
  }
  ExifContent* ifd(ExifIfd which) const { return data ? data->ifd[which] : nullptr; }
};

void set_number(Exif& exif, ExifIfd which, ExifTag tag, ExifFormat format, std::uint32_t value) {
  ExifContent* content = exif.ifd(which);
  if (!content) return;
  // libexif refuses a second entry with the same tag in one directory, so the old one has to go
  // first.
  if (ExifEntry* old = exif_content_get_entry(content, tag)) exif_content_remove_entry(content, old);
  ExifEntry* entry = exif_entry_new_mem(exif.mem.get());
  if (!entry) return;
  entry->tag = tag;
  entry->format = format;
  entry->components = 1;
  entry->size = exif_format_get_size(format);
  entry->data = static_cast<unsigned char*>(exif_mem_alloc(exif.mem.get(), entry->size));
  if (entry->data) {
    // The value is stored in the block's own byte order, since the whole block is saved in that
    // order.
    ExifByteOrder order = exif_data_get_byte_order(exif.data.get());
    if (format == EXIF_FORMAT_SHORT) exif_set_short(entry->data, order, static_cast<ExifShort>(value));
    else exif_set_long(entry->data, order, value);
    exif_content_add_entry(content, entry);
  }
  // Adding the entry takes a reference of its own; this drops the one from creation, and frees the
  // entry if it was not added.
  exif_entry_unref(entry);
}

// Needs a non-null `exif.data`, which for_output has checked. IFD1 describes the thumbnail, so its
// entries go together with the bytes; removal shifts the rest down, which is why index 0 is taken
// each time.
void drop_thumbnail(Exif& exif) {
  if (exif.data->data) exif_mem_free(exif.mem.get(), exif.data->data);
  exif.data->data = nullptr;
  exif.data->size = 0;
  ExifContent* ifd1 = exif.ifd(EXIF_IFD_1);
  while (ifd1 && ifd1->count > 0) exif_content_remove_entry(ifd1, ifd1->entries[0]);
}

}  // namespace

Bytes tiff_of_item(const Bytes& item) {
  if (item.size() < 4) return {};
  // The big-endian offset counts from the end of its own 4 bytes. With an offset of 6 in a 20-byte
  // item, 6 is below 16, so the TIFF data starts at byte 10 and is 10 bytes long.
  std::uint64_t offset = (std::uint64_t{item[0]} << 24) | (item[1] << 16) | (item[2] << 8) | item[3];
  if (offset >= item.size() - 4) return {};
  return Bytes(item.begin() + 4 + static_cast<std::ptrdiff_t>(offset), item.end());
}

int orientation(const Bytes& tiff) {
  if (tiff.empty()) return 1;
  Exif exif(tiff);
  ExifContent* ifd0 = exif.ifd(EXIF_IFD_0);
  ExifEntry* entry = ifd0 ? exif_content_get_entry(ifd0, EXIF_TAG_ORIENTATION) : nullptr;
  // Format and size are tested before the read, because the entry comes from the file and
  // exif_get_short takes two bytes unconditionally.
  if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2) return 1;
  int value = exif_get_short(entry->data, exif_data_get_byte_order(exif.data.get()));
  return value >= 1 && value <= 8 ? value : 1;
}

Bytes for_output(const Bytes& tiff, std::uint32_t width, std::uint32_t height) {
  Exif exif(tiff);
  if (!exif.data) return {};
  drop_thumbnail(exif);
  set_number(exif, EXIF_IFD_0, EXIF_TAG_ORIENTATION, EXIF_FORMAT_SHORT, 1);
  ExifContent* exif_ifd = exif.ifd(EXIF_IFD_EXIF);
  if (exif_ifd && exif_ifd->count > 0) {
    set_number(exif, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, EXIF_FORMAT_LONG, width);
    set_number(exif, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, EXIF_FORMAT_LONG, height);
  }
  unsigned char* saved = nullptr;
  unsigned int size = 0;
  exif_data_save_data(exif.data.get(), &saved, &size);
  Bytes out;
  // The saved block starts with the 6-byte marker; it is cut off, so the result has the same bare
  // TIFF form as the input.
  if (saved && size > sizeof exif_header) out.assign(saved + sizeof exif_header, saved + size);
  if (saved) exif_mem_free(exif.mem.get(), saved);
  return out;
}

}  // namespace tiru::heic_exif

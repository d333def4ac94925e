#pragma once
// Fixtures for the media tests, made at run time with Debian's tools (ImageMagick,
// heif-enc, ffmpeg) in a fresh folder per test, and probes that read results back.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "support/command_harness.h"
#include "support/temp_dir.h"

namespace tiru::testing {

// Runs a shell command; fails the test (and throws) when it exits non-zero.
void run(const std::string& command);
// Runs a shell command and answers what it printed on standard output.
std::string output_of(const std::string& command);

// ImageMagick's convert and identify, not a stand-in earlier on PATH.
std::string magick(const std::string& tool);

void write_bytes(const std::string& path, const Bytes& bytes);
Bytes read_bytes(const std::string& path);

struct Size {
  std::uint32_t width = 0, height = 0;
  bool operator==(const Size&) const = default;
};
Size image_size(const std::string& path);
std::array<int, 3> pixel(const std::string& path, int x, int y);
// An EXIF tag as ImageMagick reads it ("Orientation", "PixelXDimension"); empty when absent.
std::string exif_tag(const std::string& path, const std::string& tag);

// The bodies of a PNG file's chunks of one type ("eXIf", "iCCP"), in order.
std::vector<Bytes> png_chunks(const Bytes& png, const std::string& type);

// The ICC profile of a PNG's iCCP chunk (the keyword skipped, the data inflated); empty when none.
Bytes png_icc_profile(const Bytes& png);

// A TIFF structure for an EXIF block: IFD0 Orientation, and an EXIF directory with
// the pixel size when `exif_size` is given.
Bytes exif_tiff(int orientation, std::optional<Size> exif_size);

// Issues every call before answering any, then waits for all answers (in call order); patient
// enough for recognition on a busy machine.
std::vector<Reply> call_all(CommandHarness& h, const std::string& name, const std::vector<Payload>& payloads);
Reply call_one(CommandHarness& h, const std::string& name, const Payload& payload);

bool is_red(const std::array<int, 3>& rgb);
bool is_blue(const std::array<int, 3>& rgb);

}  // namespace tiru::testing

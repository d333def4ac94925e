/*
 * Makes and probes pictures by running shell commands, takes PNG data apart in memory, builds EXIF
 * blocks and sends batches of commands through the test harness. The size, pixel and EXIF probes
 * parse the text that output_of captures, while run looks at the exit status alone. The probes
 * paste paths between single quotes, so a path must not contain one. call_one goes through
 * call_all, which waits by pumping the harness's main loop.
 */
#include "media_fixtures.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace tiru::testing {

std::string output_of(const std::string& command) {
  // The exit status from pclose is dropped, so a failing command simply yields whatever it
  // printed, perhaps nothing.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string out;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  return out;
}

void run(const std::string& command) {
  int status = std::system((command + " >/dev/null 2>&1").c_str());
  if (status != 0) {
    ADD_FAILURE() << "fixture command failed: " << command;
    throw std::runtime_error("fixture command failed");
  }
}

std::string magick(const std::string& tool) { return "/usr/bin/" + tool; }

void write_bytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Size image_size(const std::string& path) {
  std::istringstream in(output_of(magick("identify") + " -format '%w %h' '" + path + "'"));
  // Stays 0 by 0 when identify prints nothing.
  Size size;
  in >> size.width >> size.height;
  return size;
}

std::array<int, 3> pixel(const std::string& path, int x, int y) {
  std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
  std::string format;
  // Channel values in fx run from 0 to 1, so they are scaled to 0..255 and cut to an integer; 0.5
  // gives 127.
  for (const char* channel : {".r", ".g", ".b"}) format += "%[fx:int(255*" + at + channel + ")] ";
  std::istringstream in(output_of(magick("convert") + " '" + path + "' -format '" + format + "' info:"));
  // Empty output leaves the -1 values in place, which is_red and is_blue both reject.
  std::array<int, 3> rgb{-1, -1, -1};
  in >> rgb[0] >> rgb[1] >> rgb[2];
  return rgb;
}

std::string exif_tag(const std::string& path, const std::string& tag) {
  return output_of(magick("identify") + " -format '%[EXIF:" + tag + "]' '" + path + "' 2>/dev/null");
}

std::vector<Bytes> png_chunks(const Bytes& png, const std::string& type) {
  std::vector<Bytes> found;
  // Skips the PNG signature. A chunk is length, type, body and CRC, 12 bytes plus the body, so a
  // 13-byte body moves `at` from 8 to 33.
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    std::size_t length = (std::size_t{png[at]} << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    // A chunk cut off by the end of the data stops the walk; those found before it are kept.
    if (at + 12 + length > png.size()) break;
    if (std::string(png.begin() + at + 4, png.begin() + at + 8) == type)
      found.emplace_back(png.begin() + at + 8, png.begin() + at + 8 + length);
    at += 12 + length;
  }
  return found;
}

Bytes png_icc_profile(const Bytes& png) {
  auto chunks = png_chunks(png, "iCCP");
  if (chunks.empty()) return {};
  const Bytes& chunk = chunks.front();
  auto nul = std::find(chunk.begin(), chunk.end(), 0);
  // Also covers a missing NUL, where the distance is 0.
  if (chunk.end() - nul < 2) return {};
  Bytes profile(1 << 20);
  uLongf size = profile.size();
  const Bytef* data = &*(nul + 2);  // after the keyword's NUL and the compression method
  // `size` holds the buffer's capacity going in and the inflated length coming out. A profile over
  // 1 MiB does not fit and gives an empty result.
  if (uncompress(profile.data(), &size, data, static_cast<uLong>(chunk.end() - (nul + 2))) != Z_OK) return {};
  profile.resize(size);
  return profile;
}

namespace {
void put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
void put32(Bytes& b, std::uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xffff);
}
// One big-endian IFD entry holding a SHORT (type 3) or LONG (type 4) value.
void entry(Bytes& b, unsigned tag, unsigned type, std::uint32_t value) {
  put16(b, tag);
  put16(b, type);
  put32(b, 1);
  // A SHORT fills the first two of the four value bytes, so orientation 6 is 00 06 00 00. With the
  // padding in front, a reader would see 0.
  if (type == 3) {
    put16(b, value);
    put16(b, 0);
  } else {
    put32(b, value);
  }
}
}  // namespace

Bytes exif_tiff(int orientation, std::optional<Size> exif_size) {
  Bytes b{'M', 'M', 0, 42};
  put32(b, 8);
  put16(b, exif_size ? 2 : 1);
  entry(b, 0x0112, 3, static_cast<std::uint32_t>(orientation));
  // The offset is 38: 8 for the header, 2 for the count, 24 for two entries and 4 for the
  // next-directory offset. Another IFD0 entry would change both this sum and the count above.
  if (exif_size) entry(b, 0x8769, 4, 8 + 2 + 2 * 12 + 4);  // the EXIF directory follows IFD0
  put32(b, 0);
  if (exif_size) {
    put16(b, 2);
    entry(b, 0xA002, 4, exif_size->width);
    entry(b, 0xA003, 4, exif_size->height);
    put32(b, 0);
  }
  return b;
}

std::vector<Reply> call_all(CommandHarness& h, const std::string& name, const std::vector<Payload>& payloads) {
  std::vector<std::optional<Reply>> answers(payloads.size());
  std::size_t answered = 0;
  for (std::size_t i = 0; i < payloads.size(); ++i) {
    // Replies may come in any order; the captured index puts each in its call's slot. `answers`
    // has its full size beforehand, so the slots do not move.
    h.table.invoke(CommandCall{name, payloads[i], "main", [&answers, &answered, i](Reply r) {
                                 answers[i] = std::move(r);
                                 ++answered;
                               }});
  }
  if (!h.main.pump_until([&] { return answered == payloads.size(); }, std::chrono::minutes(5)))
    throw std::runtime_error("no answer for " + name);
  std::vector<Reply> out;
  for (auto& a : answers) out.push_back(std::move(*a));
  return out;
}

Reply call_one(CommandHarness& h, const std::string& name, const Payload& payload) {
  return std::move(call_all(h, name, {payload}).front());
}

// Loose bounds let a slightly shifted colour pass: 254, 12, 5 still counts as red.
bool is_red(const std::array<int, 3>& rgb) { return rgb[0] > 200 && rgb[1] < 60 && rgb[2] < 60; }
bool is_blue(const std::array<int, 3>& rgb) { return rgb[0] < 60 && rgb[1] < 60 && rgb[2] > 200; }

}  // namespace tiru::testing

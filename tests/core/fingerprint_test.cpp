/*
 * Checks the fingerprint text, "fnv1a32:", eight hex digits and the byte count, and that feeding
 * the bytes in pieces gives the same text as hashing them at once.
 */
#include "core/fingerprint.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace tiru {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Fingerprint, KnownTexts) {
  EXPECT_EQ(source_bytes_fingerprint({}), "fnv1a32:811c9dc5:0");
  EXPECT_EQ(source_bytes_fingerprint(bytes_of("abc")), "fnv1a32:1a47e90b:3");
  EXPECT_EQ(source_bytes_fingerprint(bytes_of("1149")), "fnv1a32:00253920:4");  // zero-padded
}

TEST(Fingerprint, StreamingIgnoresHowTheBytesAreSplit) {
  // The larger size leaves a last piece of one byte: with chunks of 65536 it is fed as 65536 + 1,
  // with 4096 as sixteen full chunks + 1.
  for (std::size_t size : {65536u, 65537u}) {
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 31 + 7);
    const std::string whole = source_bytes_fingerprint(data);
    for (std::size_t chunk : {1u, 4096u, 65536u}) {
      SourceFingerprinter streamed;
      for (std::size_t at = 0; at < size; at += chunk)
        streamed.update(std::span(data).subspan(at, std::min(chunk, size - at)));
      EXPECT_EQ(streamed.text(), whole) << size << " in chunks of " << chunk;
    }
  }
}

}  // namespace
}  // namespace tiru

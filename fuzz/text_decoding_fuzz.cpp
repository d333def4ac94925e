// The text decoders: UTF-8 checks, UTF-16 both ways, GB18030, the single-byte tables, the detector.
#include "core/gb18030_decoder.h"
#include "core/text_decoding.h"
#include "core/utf16_decoder.h"
#include "core/utf8.h"
#include "core/whatwg_encoding.h"
#include "docs/html_source_decoding.h"
#include "fuzz_input.h"

// Passes the same bytes through each decoder in turn, in both byte orders and both ways of
// treating malformed input where these apply. The results are dropped, so what a run can reveal is
// a crash, a hang or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tiru;
  const std::span bytes(data, size);
  const std::string_view text = fuzz::text_of(data, size);
  (void)utf8_lossy(text);
  // The description is made only from an error found in this same text.
  if (auto error = find_utf8_error(text)) (void)describe_utf8_error(*error);
  for (auto order : {Utf16Order::little_endian, Utf16Order::big_endian})
    for (auto mode : {OnMalformed::fail, OnMalformed::replace}) (void)decode_utf16(bytes, order, mode);
  for (auto mode : {OnMalformed::fail, OnMalformed::replace}) (void)decode_gb18030(bytes, mode);
  // The table lookup answers a pointer, so it is tested before use.
  if (const auto* index = single_byte_index("windows-1252")) (void)decode_single_byte(bytes, *index);
  (void)decode_in_encoding("Shift_JIS", bytes);
  (void)encoding_for_label(text);
  (void)decode_text_bytes(std::string(text));
  return 0;
}

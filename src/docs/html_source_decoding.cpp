/*
 * Decodes bytes of a named encoding into UTF-8. decode_in_encoding picks the decoder by exact
 * name: the project's own decoders for the Unicode, GB and single-byte encodings, ICU for the
 * names in kIcuConverters. The ICU path runs through UTF-16: decode_with_icu fills a UTF-16
 * buffer, with write_replacement called at malformed input, and to_utf8 converts the result.
 */
#include "docs/html_source_decoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <array>
#include <memory>
#include <utility>

#include "core/gb18030_decoder.h"
#include "core/utf16_decoder.h"
#include "core/utf8.h"
#include "core/whatwg_encoding.h"

namespace tiru {

namespace {

std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The ICU converters closest to the standard's multi-byte encodings.
constexpr std::array<std::pair<std::string_view, const char*>, 5> kIcuConverters{{
    {"big5", "Big5-HKSCS"},
    {"euc-jp", "EUC-JP"},
    {"iso-2022-jp", "ISO-2022-JP"},
    {"shift_jis", "windows-31j"},
    {"euc-kr", "windows-949"},
}};

// ICU's own substitute is U+001A for some single bytes; the standard always wants U+FFFD.
void write_replacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                       UConverterCallbackReason reason, UErrorCode* status) {
  // The reasons up to UCNV_IRREGULAR report a bad sequence. For these, clearing the status lets
  // the conversion go on; a status left as a failure would stop ucnv_toUnicode there.
  if (reason > UCNV_IRREGULAR) return;  // reset, close and clone need nothing
  *status = U_ZERO_ERROR;
  const UChar replacement = 0xFFFD;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

// ICU is asked twice: the first call has no buffer and gives only the length, the second writes
// into a string of exactly that length. An unpaired surrogate becomes U+FFFD.
std::string to_utf8(const std::u16string& text) {
  std::string out;
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strToUTF8WithSub(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  out.resize(static_cast<std::size_t>(length));
  // The first call normally leaves a buffer overflow error, and ICU functions do nothing when
  // entered with a failure status.
  status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), length, nullptr, text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr,
                     &status);
  return out;
}

std::string decode_with_icu(const char* converter_name, std::span<const std::uint8_t> bytes) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(converter_name, &status), &ucnv_close);
  // ICU's data always has these converters; without them the bytes are at least shown.
  if (U_FAILURE(status)) return utf8_lossy(as_text(bytes));
  status = U_ZERO_ERROR;
  ucnv_setToUCallBack(converter.get(), write_replacement, nullptr, nullptr, nullptr, &status);

  // A first guess at the room; the loop doubles it when needed, so 4 bytes start with 20 units and
  // go to 40.
  std::u16string text(bytes.size() + 16, u'\0');
  const char* source = reinterpret_cast<const char*>(bytes.data());
  const char* source_end = source + bytes.size();
  UChar* target = text.data();
  for (;;) {
    status = U_ZERO_ERROR;
    // The true marks the end of the input, so a sequence cut off at the last byte is reported as
    // malformed too. Source and target move forward, so a repeated call continues where the buffer
    // ran full.
    ucnv_toUnicode(converter.get(), &target, text.data() + text.size(), &source, source_end, nullptr, true, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    // resize may move the buffer, so the position is kept as a count and target is rebuilt from
    // it.
    const std::size_t used = static_cast<std::size_t>(target - text.data());
    text.resize(text.size() * 2);
    target = text.data() + used;
  }
  text.resize(static_cast<std::size_t>(target - text.data()));
  return to_utf8(text);
}

}  // namespace

std::string decode_in_encoding(std::string_view encoding, std::span<const std::uint8_t> bytes) {
  if (encoding == "utf-8") return utf8_lossy(as_text(bytes));
  if (encoding == "utf-16le") return *decode_utf16(bytes, Utf16Order::little_endian, OnMalformed::replace);
  if (encoding == "utf-16be") return *decode_utf16(bytes, Utf16Order::big_endian, OnMalformed::replace);
  if (encoding == "gbk" || encoding == "gb18030") return *decode_gb18030(bytes, OnMalformed::replace);
  // The encodings that are never decoded: any input at all is one malformed sequence.
  if (encoding == "replacement") return bytes.empty() ? "" : "\xEF\xBF\xBD";
  if (const auto* index = single_byte_index(encoding)) return decode_single_byte(bytes, *index);
  for (const auto& [name, converter] : kIcuConverters)
    if (name == encoding) return decode_with_icu(converter, bytes);
  return utf8_lossy(as_text(bytes));  // a name that is no encoding
}

}  // namespace tiru

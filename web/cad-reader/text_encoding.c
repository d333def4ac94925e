/*
 * Converts drawing strings between their stored bytes and UTF-8. Reading either takes the bytes as
 * UTF-8 or has the host decode them from the labelled code page, and in both cases resolves
 * \U+XXXX escapes last. Writing is chosen by a separate flag, so a drawing may be read as UTF-8
 * and still written with escapes. One strict sequence reader serves both the validity check and
 * the code point reader: the first stops at a malformed sequence, the second replaces it.
 */
#include "text_encoding.h"
#include "host_decode.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Answers the sequence length, or 0 if it is malformed or cut short. Needs at least one byte,
   since s[0] is read before `size` is looked at. */
static size_t utf8_sequence(const uint8_t *s, size_t size, uint32_t *cp) {
  uint8_t b = s[0];
  if (b < 0x80) {
    *cp = b;
    return 1;
  }
  size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
  if (n == 0 || b > 0xF4 || n > size) return 0;
  /* The mask keeps the lead byte's payload: for E4 BD A0, n is 3 and the mask 0x0F, so v goes 0x4,
     0x13D, 0x4F60. */
  uint32_t v = b & (0x7F >> n);
  for (size_t i = 1; i < n; i++) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    v = (v << 6) | (s[i] & 0x3F);
  }
  static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  /* Rejects overlong forms (E0 80 80 would read as 0), surrogates and values past U+10FFFF. */
  if (v < least[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return n;
}

int bytes_are_utf8(const uint8_t *bytes, size_t size) {
  size_t pos = 0;
  uint32_t cp;
  while (pos < size) {
    size_t n = utf8_sequence(bytes + pos, size - pos, &cp);
    if (n == 0) return 0;
    pos += n;
  }
  return 1;
}

uint32_t next_code_point(const char *text, size_t size, size_t *pos) {
  uint32_t cp;
  size_t n = utf8_sequence((const uint8_t *)text + *pos, size - *pos, &cp);
  if (n == 0) {
    *pos += 1;
    return 0xFFFD;
  }
  *pos += n;
  return cp;
}

/* Does not test for surrogates; callers replace them or keep them as escapes beforehand. */
void put_utf8(byte_buffer *out, uint32_t cp) {
  char b[4];
  size_t n;
  if (cp < 0x80) {
    b[0] = (char)cp;
    n = 1;
  } else if (cp < 0x800) {
    b[0] = (char)(0xC0 | cp >> 6);
    b[1] = (char)(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp < 0x10000) {
    b[0] = (char)(0xE0 | cp >> 12);
    b[1] = (char)(0x80 | ((cp >> 6) & 0x3F));
    b[2] = (char)(0x80 | (cp & 0x3F));
    n = 3;
  } else {
    b[0] = (char)(0xF0 | cp >> 18);
    b[1] = (char)(0x80 | ((cp >> 12) & 0x3F));
    b[2] = (char)(0x80 | ((cp >> 6) & 0x3F));
    b[3] = (char)(0x80 | (cp & 0x3F));
    n = 4;
  }
  buffer_put(out, b, n);
}

const char *codepage_label(const uint8_t *value, size_t size) {
  static const char *const table[][2] = {
      {"ANSI_936", "gbk"},           {"ANSI_950", "big5"},          {"ANSI_932", "shift_jis"},
      {"ANSI_949", "euc-kr"},        {"ANSI_1250", "windows-1250"}, {"ANSI_1251", "windows-1251"},
      {"ANSI_1252", "windows-1252"}, {"ANSI_1253", "windows-1253"}, {"ANSI_1254", "windows-1254"},
      {"ANSI_1255", "windows-1255"}, {"ANSI_1256", "windows-1256"}, {"ANSI_1257", "windows-1257"},
      {"ANSI_1258", "windows-1258"},
  };
  while (size > 0 && (value[size - 1] == ' ' || value[size - 1] == '\t')) size--;
  while (size > 0 && (*value == ' ' || *value == '\t')) value++, size--;
  for (size_t i = 0; i < sizeof table / sizeof table[0]; i++) {
    const char *name = table[i][0];
    /* Equal lengths keep the comparison below inside both strings. */
    if (strlen(name) != size) continue;
    size_t j = 0;
    while (j < size && (value[j] | 0x20) == (name[j] | 0x20)) j++;
    if (j == size) return table[i][1];
  }
  return NULL;
}

static int hex4(const char *s, size_t size, size_t pos, uint32_t *v) {
  if (pos + 4 > size) return 0;
  uint32_t r = 0;
  for (size_t i = pos; i < pos + 4; i++) {
    char c = s[i];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return 0;
    r = r << 4 | (uint32_t)d;
  }
  *v = r;
  return 1;
}

static int is_escape_at(const char *s, size_t size, size_t pos, uint32_t *v) {
  return pos + 3 <= size && s[pos] == '\\' && s[pos + 1] == 'U' && s[pos + 2] == '+' && hex4(s, size, pos + 3, v);
}

/* Escapes stand for non-ASCII characters only; "\\" is an escaped backslash, never a start. */
static void resolve_unicode_escapes(const char *s, size_t size, byte_buffer *out) {
  size_t pos = 0;
  while (pos < size) {
    uint32_t cp, low;
    /* Both backslashes are copied and passed over together, so the second one cannot start an
       escape: \\U+4F60 stays as it is. */
    if (s[pos] == '\\' && pos + 1 < size && s[pos + 1] == '\\') {
      buffer_put(out, s + pos, 2);
      pos += 2;
    } else if (is_escape_at(s, size, pos, &cp) && cp >= 0x80) {
      /* Two 7-byte escapes form one character: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
         U+1F600. */
      if (cp >= 0xD800 && cp <= 0xDBFF && is_escape_at(s, size, pos + 7, &low) && low >= 0xDC00 && low <= 0xDFFF) {
        put_utf8(out, 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00));
        pos += 14;
      } else if (cp >= 0xD800 && cp <= 0xDFFF) {
        /* A lone surrogate has no UTF-8 form, so its escape stays as text. */
        buffer_put(out, s + pos, 7);
        pos += 7;
      } else {
        put_utf8(out, cp);
        pos += 7;
      }
    } else {
      buffer_put_char(out, s[pos++]);
    }
  }
}

void decode_stored_text(const text_encoding *encoding, const uint8_t *bytes, size_t size, byte_buffer *out) {
  if (encoding->read_utf8) {
    resolve_unicode_escapes((const char *)bytes, size, out);
    return;
  }
  size_t capacity = 3 * size + 4;
  char *decoded = malloc(capacity);
  if (!decoded) {
    out->failed = 1;
    return;
  }
  /* Decoding comes before the escapes because a double-byte code page such as shift_jis can hold
     0x5C, the backslash, as a second byte. */
  size_t n = host_decode(encoding->label, strlen(encoding->label), bytes, size, decoded, capacity);
  resolve_unicode_escapes(decoded, n < capacity ? n : capacity, out);
  free(decoded);
}

static void put_escape(byte_buffer *out, uint32_t unit) {
  char e[16];
  snprintf(e, sizeof e, "\\U+%04X", (unsigned)unit);
  buffer_put(out, e, 7);
}

void encode_stored_text(const text_encoding *encoding, const char *text, size_t size, byte_buffer *out) {
  if (encoding->write_utf8) {
    buffer_put(out, text, size);
    return;
  }
  size_t pos = 0;
  while (pos < size) {
    uint32_t cp = next_code_point(text, size, &pos);
    if (cp < 0x80)
      buffer_put_char(out, (char)cp);
    else if (cp < 0x10000)
      put_escape(out, cp);
    else {
      /* The reverse split: U+1F600 less 0x10000 is 0xF600, giving D83D and DE00. */
      put_escape(out, 0xD800 + ((cp - 0x10000) >> 10));
      put_escape(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
}

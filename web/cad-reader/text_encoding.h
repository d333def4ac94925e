#ifndef CAD_READER_TEXT_ENCODING_H
#define CAD_READER_TEXT_ENCODING_H
#include "byte_buffer.h"
#include <stddef.h>
#include <stdint.h>

/* How the strings of one drawing are stored. Reading: UTF-8 when the whole file is valid
   UTF-8, else the header's code page, else windows-1252. Writing: UTF-8 only from R2007 on
   (older readers take the code page), else every non-ASCII character as \U+XXXX. */
typedef struct {
  int read_utf8;
  const char *label; /* WHATWG label used when not read_utf8 */
  int write_utf8;
} text_encoding;

int bytes_are_utf8(const uint8_t *bytes, size_t size);
/* The WHATWG label of a $DWGCODEPAGE value such as "ANSI_936", or NULL when unknown. */
const char *codepage_label(const uint8_t *value, size_t size);

/* Appends the stored bytes as UTF-8, with \U+XXXX escapes of non-ASCII characters resolved. */
void decode_stored_text(const text_encoding *encoding, const uint8_t *bytes, size_t size, byte_buffer *out);
/* Appends UTF-8 text in the drawing's stored form. */
void encode_stored_text(const text_encoding *encoding, const char *text, size_t size, byte_buffer *out);

/* Reads one UTF-8 sequence at text[*pos]; a malformed one reads as U+FFFD and one byte. */
uint32_t next_code_point(const char *text, size_t size, size_t *pos);
void put_utf8(byte_buffer *out, uint32_t cp);

#endif

#ifndef CAD_READER_JSON_WRITER_H
#define CAD_READER_JSON_WRITER_H
#include "byte_buffer.h"

/* Only the quotation mark, backslash, line feed, carriage return and tab get two-character
   escapes; other characters below U+0020 become \u00xx; everything else is written as is. */
void json_put_string(byte_buffer *out, const char *text, size_t size);
/* The shortest decimal that reads back as the same double, never with an exponent;
   values that are not finite, and negative zero, are written 0. */
void json_put_number(byte_buffer *out, double value);

#endif

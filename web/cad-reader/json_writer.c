/*
 * Appends JSON strings and numbers to a byte buffer. Strings are copied in runs, broken only where
 * a byte needs an escape. Numbers are formatted in scientific form first, and their digits are
 * then laid out again around the decimal point according to the exponent.
 */
#include "json_writer.h"
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

void json_put_string(byte_buffer *out, const char *text, size_t size) {
  buffer_put_char(out, '"');
  size_t run = 0;
  for (size_t i = 0; i < size; i++) {
    /* Unsigned, so that UTF-8 bytes from 0x80 up do not compare below 0x20. */
    unsigned char c = (unsigned char)text[i];
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    buffer_put(out, text + run, i - run);
    run = i + 1;
    char escape[8];
    switch (c) {
      case '"': buffer_put(out, "\\\"", 2); break;
      case '\\': buffer_put(out, "\\\\", 2); break;
      case '\n': buffer_put(out, "\\n", 2); break;
      case '\r': buffer_put(out, "\\r", 2); break;
      case '\t': buffer_put(out, "\\t", 2); break;
      default:
        snprintf(escape, sizeof escape, "\\u%04x", c);
        buffer_put(out, escape, 6);
    }
  }
  buffer_put(out, text + run, size - run);
  buffer_put_char(out, '"');
}

void json_put_number(byte_buffer *out, double value) {
  if (!isfinite(value) || value == 0) {
    buffer_put_char(out, '0');
    return;
  }
  char scientific[40];
  /* Stops at the first precision that survives the round trip; precision 16 gives 17 significant
     digits, which suffice for any double. */
  for (int precision = 0; precision < 17; precision++) {
    snprintf(scientific, sizeof scientific, "%.*e", precision, value);
    if (strtod(scientific, NULL) == value) break;
  }
  /* scientific is [-]d[.ddd]e±x: gather the digits and the exponent */
  const char *p = scientific;
  if (*p == '-') buffer_put_char(out, *p++);
  char digits[24];
  size_t count = 0;
  for (; *p != 'e'; p++)
    if (*p != '.') digits[count++] = *p;
  int exponent = atoi(p + 1);
  while (count > 1 && digits[count - 1] == '0') count--;
  /* 0.05 is 5e-02: "0.", one zero, then 5. 1250 is 1.25e+03: digits 125 and one zero. 12.5 is
     1.25e+01: 12, the point, 5. */
  if (exponent < 0) {
    buffer_put(out, "0.", 2);
    for (int i = -1; i > exponent; i--) buffer_put_char(out, '0');
    buffer_put(out, digits, count);
  } else if ((size_t)exponent + 1 >= count) {
    buffer_put(out, digits, count);
    for (size_t i = count; i < (size_t)exponent + 1; i++) buffer_put_char(out, '0');
  } else {
    buffer_put(out, digits, (size_t)exponent + 1);
    buffer_put_char(out, '.');
    buffer_put(out, digits + exponent + 1, count - (size_t)exponent - 1);
  }
}

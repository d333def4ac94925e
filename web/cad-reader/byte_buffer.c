/*
 * Appends bytes to a growing heap array; all writes pass through reserve, whose failure flag stays
 * set, so a caller can check once at the end.
 */
#include "byte_buffer.h"
#include <stdlib.h>
#include <string.h>

static int reserve(byte_buffer *b, size_t extra) {
  if (b->failed) return 0;
  if (b->size + extra <= b->capacity) return 1;
  /* Capacity doubles until the write fits: 250 bytes held plus 600 more takes 256 to 1024. */
  size_t capacity = b->capacity ? b->capacity : 256;
  while (capacity < b->size + extra) capacity *= 2;
  char *grown = realloc(b->data, capacity);
  if (!grown) {
    b->failed = 1;
    return 0;
  }
  b->data = grown;
  b->capacity = capacity;
  return 1;
}

void buffer_put(byte_buffer *b, const void *bytes, size_t count) {
  if (count == 0 || !reserve(b, count)) return;
  memcpy(b->data + b->size, bytes, count);
  b->size += count;
}

void buffer_put_char(byte_buffer *b, char c) { buffer_put(b, &c, 1); }

void buffer_put_text(byte_buffer *b, const char *text) { buffer_put(b, text, strlen(text)); }

void buffer_free(byte_buffer *b) {
  free(b->data);
  b->data = NULL;
  b->size = b->capacity = 0;
}

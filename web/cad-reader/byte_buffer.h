#ifndef CAD_READER_BYTE_BUFFER_H
#define CAD_READER_BYTE_BUFFER_H
#include <stddef.h>

/* A growable byte string; a failed allocation sets `failed` and later writes do nothing. */
typedef struct {
  char *data;
  size_t size;
  size_t capacity;
  int failed;
} byte_buffer;

void buffer_put(byte_buffer *b, const void *bytes, size_t count);
void buffer_put_char(byte_buffer *b, char c);
void buffer_put_text(byte_buffer *b, const char *text);
void buffer_free(byte_buffer *b);

#endif

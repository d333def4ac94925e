/*
 * Builds the results that operations hand back, holding allocated data or an allocated error text,
 * so that cad_result_free can release both without asking which is set.
 */
#include "cad_result.h"
#include <stdlib.h>
#include <string.h>

cad_result failure(const char *text) {
  char *copy = malloc(strlen(text) + 1);
  if (copy) strcpy(copy, text);
  return failure_owned(copy);
}

cad_result failure_owned(char *text) {
  cad_result r = {NULL, 0, text};
  if (!text) {
    static char out_of_memory[] = "out of memory";
    r.error = malloc(sizeof out_of_memory);
    if (r.error) memcpy(r.error, out_of_memory, sizeof out_of_memory);
  }
  return r;
}

cad_result success(byte_buffer *b) {
  if (b->failed) {
    buffer_free(b);
    return failure("out of memory");
  }
  /* An empty buffer may have no array, so one byte is allocated to give a zero-size success a data
     pointer. */
  cad_result r = {b->data ? b->data : malloc(1), b->size, NULL};
  b->data = NULL;
  buffer_free(b);
  return r;
}

const char *size_failure(size_t size) {
  return size > CAD_READER_SIZE_LIMIT ? "Drawing exceeds the 64 MiB limit" : NULL;
}

void cad_result_free(cad_result *r) {
  free(r->data);
  free(r->error);
  r->data = r->error = NULL;
  r->size = 0;
}

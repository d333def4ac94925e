/* The module's interface to its host: the host copies the input into memory it got from
   `input_buffer`, calls an operation, then reads `result_data` / `result_size`. */
#include "cad_reader.h"
#include <stdlib.h>

#define EXPORT(name) __attribute__((export_name(name)))

static cad_result last;

EXPORT("input_buffer") void *input_buffer(size_t size) { return malloc(size ? size : 1); }
EXPORT("release_input") void release_input(void *p) { free(p); }

static int keep(cad_result r) {
  cad_result_free(&last);
  last = r;
  return r.error ? 1 : 0;
}

/* 0: the result is the answer; 1: the result is an error text. */
EXPORT("list_texts") int list_texts(const uint8_t *dxf, size_t size) { return keep(cad_list_texts(dxf, size)); }

EXPORT("apply_text_edits")
int apply_text_edits(const uint8_t *dxf, size_t size, const char *edits, size_t edits_size) {
  return keep(cad_apply_text_edits(dxf, size, edits, edits_size));
}

EXPORT("result_data") const char *result_data(void) { return last.error ? last.error : last.data; }
EXPORT("result_size") size_t result_size(void) {
  if (!last.error) return last.size;
  size_t n = 0;
  while (last.error[n]) n++;
  return n;
}
EXPORT("release_result") void release_result(void) { cad_result_free(&last); }

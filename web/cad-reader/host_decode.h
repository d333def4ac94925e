#ifndef CAD_READER_HOST_DECODE_H
#define CAD_READER_HOST_DECODE_H
#include <stddef.h>
#include <stdint.h>

/* Supplied by the host (the worker's shim, or ICU in the native build): decodes `in` from the
   encoding named by the WHATWG label into UTF-8 at `out` and answers the bytes written. Bytes
   that do not decode become U+FFFD; `out_capacity` is at least 3 * in_size + 4. */
#ifdef __wasm__
__attribute__((import_module("env"), import_name("host_decode")))
#endif
size_t host_decode(const char *label, size_t label_size, const uint8_t *in, size_t in_size, char *out,
                   size_t out_capacity);

#endif

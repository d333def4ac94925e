/* The native build's host: legacy code pages through ICU. */
#include "../host_decode.h"
#include <string.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <stdlib.h>

/* Decodes in two steps, through UTF-16. A failure, such as a label over 31 bytes or one ICU does
   not know, answers 0, the same as empty input. */
size_t host_decode(const char *label, size_t label_size, const uint8_t *in, size_t in_size, char *out, size_t out_capacity) {
  char name[32];
  if (label_size >= sizeof name) return 0;
  memcpy(name, label, label_size);
  name[label_size] = 0;
  UErrorCode status = U_ZERO_ERROR;
  UConverter *converter = ucnv_open(name, &status);
  if (U_FAILURE(status)) return 0;
  /* Room for one UTF-16 unit per input byte and a terminator; a longer result sets an error status
     and so answers 0. */
  UChar *units = malloc((in_size + 1) * sizeof *units);
  int32_t unit_count = units ? ucnv_toUChars(converter, units, (int32_t)in_size + 1, (const char *)in, (int32_t)in_size, &status) : 0;
  ucnv_close(converter);
  int32_t written = 0;
  if (units && U_SUCCESS(status))
    u_strToUTF8WithSub(out, (int32_t)out_capacity, &written, units, unit_count, 0xFFFD, NULL, &status);
  free(units);
  return U_SUCCESS(status) ? (size_t)written : 0;
}

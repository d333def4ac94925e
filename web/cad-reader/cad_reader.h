#ifndef CAD_READER_CAD_READER_H
#define CAD_READER_CAD_READER_H
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CAD_READER_SIZE_LIMIT 67108864u

/* Either `data` (size bytes) or `error` (a text) is set; cad_result_free releases both. */
typedef struct {
  char *data;
  size_t size;
  char *error;
} cad_result;

/* The texts of an ASCII DXF drawing as one JSON array of records. */
cad_result cad_list_texts(const uint8_t *dxf, size_t size);
/* A copy of the drawing with new text values; `edits` is a JSON array of strings in groups
   of three: handle, new raw value, dimension override (U+0000 for none). */
cad_result cad_apply_text_edits(const uint8_t *dxf, size_t size, const char *edits, size_t edits_size);
void cad_result_free(cad_result *r);

#ifdef __cplusplus
}
#endif
#endif

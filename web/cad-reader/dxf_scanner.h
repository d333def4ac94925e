#ifndef CAD_READER_DXF_SCANNER_H
#define CAD_READER_DXF_SCANNER_H
#include <stddef.h>
#include <stdint.h>

/* One group of an ASCII DXF file: the code line starts at `start`, the value line at
   `value`, and the group (line endings included) ends at `end`. */
typedef struct {
  int32_t code;
  uint32_t start;
  uint32_t value;
  uint32_t value_size;
  uint32_t end;
} dxf_group;

typedef struct {
  dxf_group *groups;
  size_t count;
  int crlf; /* the file's first line ends in CR LF */
} dxf_groups;

/* Splits the file into groups. Answers NULL, or an error text that the caller frees. */
char *scan_dxf_groups(const uint8_t *bytes, size_t size, dxf_groups *out);
void free_dxf_groups(dxf_groups *groups);

/* The value equals `text` exactly. */
int group_value_is(const uint8_t *bytes, const dxf_group *g, const char *text);

#endif

/*
 * Splits an ASCII DXF file into groups, each a code line followed by a value line. Values are not
 * copied: a group stores byte offsets, so the bytes must outlive the groups. scan_dxf_groups takes
 * two lines at a time, parses the code, measures the value and pushes the group onto a doubling
 * array. A bad line frees the array and returns an allocated error text, while success returns
 * NULL and leaves the array to free_dxf_groups.
 */
#include "dxf_scanner.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char *error_at(const char *what, size_t line) {
  char *text = malloc(96);
  if (text) snprintf(text, 96, "Invalid DXF: %s at line %zu", what, line);
  return text;
}

static char *copy_text(const char *text) {
  char *copy = malloc(strlen(text) + 1);
  if (copy) strcpy(copy, text);
  return copy;
}

/* The line from `pos`: its content ends at *content_end, the next line starts at *next. */
static void line_at(const uint8_t *bytes, size_t size, size_t pos, size_t *content_end, size_t *next) {
  const uint8_t *nl = memchr(bytes + pos, '\n', size - pos);
  size_t end = nl ? (size_t)(nl - bytes) : size;
  *next = nl ? end + 1 : size;
  if (end > pos && bytes[end - 1] == '\r') end--;
  *content_end = end;
}

static int parse_code(const uint8_t *bytes, size_t from, size_t to, int32_t *code) {
  while (from < to && (bytes[from] == ' ' || bytes[from] == '\t')) from++;
  while (to > from && (bytes[to - 1] == ' ' || bytes[to - 1] == '\t')) to--;
  int negative = from < to && bytes[from] == '-';
  if (negative) from++;
  /* Six digits at most after the sign keep the value within 999999, so int32_t cannot overflow. */
  if (from == to || to - from > 6) return 0;
  int32_t value = 0;
  for (size_t i = from; i < to; i++) {
    if (bytes[i] < '0' || bytes[i] > '9') return 0;
    value = value * 10 + (bytes[i] - '0');
  }
  *code = negative ? -value : value;
  return 1;
}

static int only_blank_from(const uint8_t *bytes, size_t size, size_t pos) {
  for (; pos < size; pos++)
    if (bytes[pos] != ' ' && bytes[pos] != '\t' && bytes[pos] != '\r' && bytes[pos] != '\n' && bytes[pos] != 0x1a)
      return 0;
  return 1;
}

static int push(dxf_groups *out, size_t *capacity, dxf_group g) {
  if (out->count == *capacity) {
    size_t grown = *capacity ? *capacity * 2 : 4096;
    dxf_group *groups = realloc(out->groups, grown * sizeof *groups);
    if (!groups) return 0;
    out->groups = groups;
    *capacity = grown;
  }
  out->groups[out->count++] = g;
  return 1;
}

char *scan_dxf_groups(const uint8_t *bytes, size_t size, dxf_groups *out) {
  memset(out, 0, sizeof *out);
  static const char binary_sentinel[] = "AutoCAD Binary DXF";
  if (size >= sizeof binary_sentinel - 1 && memcmp(bytes, binary_sentinel, sizeof binary_sentinel - 1) == 0)
    return copy_text("binary DXF is not supported");
  size_t pos = 0, capacity = 0, line = 1;
  if (size >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) pos = 3;
  {
    const uint8_t *nl = memchr(bytes + pos, '\n', size - pos);
    /* The first line ending alone sets this flag; line_at accepts both kinds on each line. */
    out->crlf = nl && nl > bytes + pos && nl[-1] == '\r';
  }
  while (pos < size) {
    /* Trailing blanks or a 0x1A byte end the scan instead of failing as a bad group code. */
    if (only_blank_from(bytes, size, pos)) break;
    size_t code_end, value_pos, value_end, next;
    line_at(bytes, size, pos, &code_end, &value_pos);
    dxf_group g = {0, (uint32_t)pos, (uint32_t)value_pos, 0, 0};
    if (!parse_code(bytes, pos, code_end, &g.code)) {
      free_dxf_groups(out);
      return error_at("group code expected", line);
    }
    /* A final "0" line with nothing after it puts value_pos at size and is refused here. */
    if (value_pos >= size) {
      free_dxf_groups(out);
      return error_at("file ends after a group code", line);
    }
    line_at(bytes, size, value_pos, &value_end, &next);
    g.value_size = (uint32_t)(value_end - value_pos);
    g.end = (uint32_t)next;
    if (!push(out, &capacity, g)) {
      free_dxf_groups(out);
      return copy_text("out of memory");
    }
    /* Counts both lines of the group, so the next error names the line of its own code. */
    line += 2;
    pos = next;
    /* The EOF group itself is kept, but whatever follows it is not read. */
    if (g.code == 0 && group_value_is(bytes, &g, "EOF")) break;
  }
  /* Nothing was pushed, so there is no array to free. */
  if (out->count == 0) return copy_text("Invalid DXF: the file holds no groups");
  return NULL;
}

void free_dxf_groups(dxf_groups *groups) {
  free(groups->groups);
  groups->groups = NULL;
  groups->count = 0;
}

int group_value_is(const uint8_t *bytes, const dxf_group *g, const char *text) {
  size_t n = strlen(text);
  return g->value_size == n && memcmp(bytes + g->value, text, n) == 0;
}

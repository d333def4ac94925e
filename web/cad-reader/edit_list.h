#ifndef CAD_READER_EDIT_LIST_H
#define CAD_READER_EDIT_LIST_H
#include <stddef.h>

typedef struct {
  char *text; /* UTF-8, may hold U+0000 */
  size_t size;
} edit_text;

/* Reads a JSON array of strings. Answers 0 (not such an array) or 1; free with free_edit_texts. */
int parse_edit_texts(const char *json, size_t size, edit_text **texts, size_t *count);
void free_edit_texts(edit_text *texts, size_t count);

#endif

/*
 * Parses a JSON array of strings into a heap array of UTF-8 texts. One cursor runs through the
 * whole input: the array loop passes it to the string reader, which passes it on to the escape and
 * hex readers, and on success each leaves it just past what it consumed. A syntax error or a
 * failed allocation ends the loop early, and a single exit then frees the texts read so far, so
 * the caller gets the full list or none.
 */
#include "edit_list.h"
#include "byte_buffer.h"
#include "text_encoding.h"
#include <stdint.h>
#include <stdlib.h>

typedef struct {
  const char *s;
  size_t size, pos;
} json_reader;

static void skip_blanks(json_reader *r) {
  while (r->pos < r->size && (r->s[r->pos] == ' ' || r->s[r->pos] == '\t' || r->s[r->pos] == '\n' || r->s[r->pos] == '\r'))
    r->pos++;
}

static int read_hex4(json_reader *r, uint32_t *v) {
  if (r->pos + 4 > r->size) return 0;
  *v = 0;
  for (int i = 0; i < 4; i++) {
    char c = r->s[r->pos++];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return 0;
    *v = *v << 4 | (uint32_t)d;
  }
  return 1;
}

/* Entered just past the backslash. `from` and `to` pair by index: 'n' is at index 5 in one, line
   feed at index 5 in the other. */
static int read_escape(json_reader *r, byte_buffer *out) {
  if (r->pos >= r->size) return 0;
  char c = r->s[r->pos++];
  static const char from[] = "\"\\/bfnrt", to[] = "\"\\/\b\f\n\r\t";
  for (int i = 0; from[i]; i++)
    if (c == from[i]) {
      buffer_put_char(out, to[i]);
      return 1;
    }
  uint32_t cp, low;
  if (c != 'u' || !read_hex4(r, &cp)) return 0;
  if (cp >= 0xD800 && cp <= 0xDBFF && r->pos + 6 <= r->size && r->s[r->pos] == '\\' && r->s[r->pos + 1] == 'u') {
    /* Unless the second escape is a low surrogate, the cursor returns here so that it is read
       again on its own, and the lone high one becomes U+FFFD. */
    size_t back = r->pos;
    r->pos += 2;
    if (read_hex4(r, &low) && low >= 0xDC00 && low <= 0xDFFF) cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    else r->pos = back;
  }
  put_utf8(out, cp >= 0xD800 && cp <= 0xDFFF ? 0xFFFD : cp);
  return 1;
}

static int read_string(json_reader *r, edit_text *t) {
  if (r->pos >= r->size || r->s[r->pos] != '"') return 0;
  r->pos++;
  byte_buffer out = {0};
  while (r->pos < r->size && r->s[r->pos] != '"') {
    char c = r->s[r->pos++];
    if ((unsigned char)c < 0x20 || (c == '\\' && !read_escape(r, &out))) {
      buffer_free(&out);
      return 0;
    }
    if (c != '\\') buffer_put_char(&out, c);
  }
  buffer_put_char(&out, 0); /* keeps an empty text allocated; not counted */
  if (r->pos >= r->size || out.failed) {
    buffer_free(&out);
    return 0;
  }
  r->pos++;
  t->text = out.data;
  t->size = out.size - 1;
  return 1;
}

int parse_edit_texts(const char *json, size_t size, edit_text **texts, size_t *count) {
  json_reader r = {json, size, 0};
  size_t capacity = 0;
  *texts = NULL;
  *count = 0;
  skip_blanks(&r);
  if (r.pos >= r.size || json[r.pos++] != '[') return 0;
  skip_blanks(&r);
  /* An empty array skips the loop and succeeds with NULL texts and a count of 0. */
  int closed = r.pos < r.size && json[r.pos] == ']';
  while (!closed) {
    if (*count == capacity) {
      capacity = capacity ? capacity * 2 : 16;
      edit_text *grown = realloc(*texts, capacity * sizeof *grown);
      if (!grown) break;
      *texts = grown;
    }
    skip_blanks(&r);
    if (!read_string(&r, &(*texts)[*count])) break;
    ++*count;
    skip_blanks(&r);
    /* A comma leaves `closed` at 0, so another string must follow and ["a",] fails in read_string. */
    if (r.pos < r.size && json[r.pos] == ',') r.pos++;
    else closed = r.pos < r.size && json[r.pos] == ']';
    if (!closed && (r.pos >= r.size || json[r.pos - 1] != ',')) break;
  }
  if (closed) {
    r.pos++;
    skip_blanks(&r);
  }
  if (!closed || r.pos != r.size) {
    free_edit_texts(*texts, *count);
    *texts = NULL;
    *count = 0;
    return 0;
  }
  return 1;
}

void free_edit_texts(edit_text *texts, size_t count) {
  for (size_t i = 0; i < count; i++) free(texts[i].text);
  free(texts);
}

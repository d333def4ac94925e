/*
 * Changes text values in a DXF drawing by replacing byte ranges, so that all other bytes stay as
 * they were. The edits come as a flat list of triples: handle, shown text, dimension override.
 * Each one is turned into splices whose offsets refer to the original bytes; settle() then drops
 * those overruled by a later edit and sorts the rest for one copying pass. The result is parsed
 * again and compared with the request before it is returned. It is all or nothing: one unknown
 * handle or one failed check yields an error and no drawing.
 */
#include "cad_reader.h"
#include "cad_result.h"
#include "edit_list.h"
#include "text_targets.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Counted in steps of next_code_point, not in bytes. */
#define MTEXT_CHUNK 250

/* A byte range of the original replaced by new bytes; `entity`, `role` and `edit` say which
   edit made it, so that a later edit of the same value replaces an earlier one. */
typedef struct {
  /* `to` is exclusive; equal values make a pure insertion. */
  uint32_t from, to;
  byte_buffer bytes;
  uint32_t entity;
  int role; /* 0: the shown value, 1: a dimension's override */
  /* Index of the edit's handle in the flat list, thus 0, 3, 6 and so on. */
  uint32_t edit;
} splice;

/* The last three fields are stamped on every splice added, so they must be set before add_splice
   is called. `failed` stays set and is checked once, at the end. */
typedef struct {
  splice *items;
  size_t count, capacity;
  int failed;
  uint32_t entity, edit;
  int role;
} splices;

static void add_splice(splices *list, uint32_t from, uint32_t to, byte_buffer *bytes) {
  /* Takes over the bytes in every case: they are moved into the list and the caller's buffer is
     emptied, or they are freed. When realloc fails the old array stays in the list, and
     free_splices still releases it. */
  if (list->count == list->capacity) {
    size_t grown = list->capacity ? list->capacity * 2 : 16;
    splice *items = realloc(list->items, grown * sizeof *items);
    if (!items) {
      list->failed = 1;
      buffer_free(bytes);
      return;
    }
    list->items = items;
    list->capacity = grown;
  }
  /* A buffer that ran out of memory may be cut short, so the whole list counts as failed. */
  if (bytes->failed) list->failed = 1;
  list->items[list->count++] = (splice){from, to, *bytes, list->entity, list->role, list->edit};
  *bytes = (byte_buffer){0};
}

/* The code line of `group` (with its line ending) with its last digit replaced. */
static void code_line_like(const dxf_drawing *d, uint32_t group, char digit, byte_buffer *out) {
  /* Copying the line keeps the file's own padding and line ending: "  3\r\n" with digit 1 becomes
     "  1\r\n". Only the last digit changes, so the copied code must have a single digit. */
  const dxf_group *g = &d->groups.groups[group];
  size_t start = out->size;
  buffer_put(out, d->bytes + g->start, g->value - g->start);
  for (size_t i = out->size; !out->failed && i > start; i--)
    if (out->data[i - 1] >= '0' && out->data[i - 1] <= '9') {
      out->data[i - 1] = digit;
      break;
    }
}

static void line_ending_of(const dxf_drawing *d, uint32_t group, byte_buffer *out) {
  const dxf_group *g = &d->groups.groups[group];
  buffer_put(out, d->bytes + g->value + g->value_size, g->end - g->value - g->value_size);
}

/* Where a chunk of at most MTEXT_CHUNK characters starting at `from` ends; a \U+XXXX escape
   is never split. */
static size_t chunk_end(const byte_buffer *text, size_t from) {
  size_t pos = from, count = 0;
  while (pos < text->size && count < MTEXT_CHUNK) {
    next_code_point(text->data, text->size, &pos);
    count++;
  }
  if (pos >= text->size) return text->size;
  /* The escape is 7 bytes long, so a cut inside it lies 1 to 6 bytes after the backslash. The end
     then moves back to the backslash, but not as far as `from`, since an empty chunk would make
     the caller loop forever. */
  for (size_t back = 1; back < 7 && pos - back > from; back++) {
    const char *p = text->data + pos - back;
    if (pos - back + 2 < text->size && p[0] == '\\' && p[1] == 'U' && p[2] == '+') return pos - back;
  }
  return pos;
}

static void patch_mtext(splices *list, const dxf_drawing *d, const dxf_entity *text, const byte_buffer *encoded) {
  uint32_t chunk_code = NO_GROUP, group;
  own_groups it = OWN_GROUPS(text);
  /* The old leading chunks (code 3) are deleted one by one; the new text goes in as a whole at the
     place of the closing value group. */
  while (next_own_group(d, &it, &group) && group < text->value) {
    if (d->groups.groups[group].code != 3) continue;
    if (chunk_code == NO_GROUP) chunk_code = group;
    byte_buffer nothing = {0};
    add_splice(list, d->groups.groups[group].start, d->groups.groups[group].end, &nothing);
  }
  byte_buffer groups = {0};
  size_t from = 0;
  /* 600 plain characters become two groups of 250 with code 3 and one of 100 with code 1. An empty
     text still writes one empty group with code 1. */
  for (;;) {
    size_t to = chunk_end(encoded, from);
    int last = to >= encoded->size;
    if (last) code_line_like(d, text->value, '1', &groups);
    else if (chunk_code != NO_GROUP) buffer_put(&groups, d->bytes + d->groups.groups[chunk_code].start, d->groups.groups[chunk_code].value - d->groups.groups[chunk_code].start);
    else code_line_like(d, text->value, '3', &groups);
    buffer_put(&groups, encoded->data + from, to - from);
    line_ending_of(d, text->value, &groups);
    if (last) break;
    from = to;
  }
  const dxf_group *value = &d->groups.groups[text->value];
  /* Replaces the code line too, because the new bytes bring their own. */
  add_splice(list, value->start, value->end, &groups);
}

static void patch_value(splices *list, const dxf_drawing *d, const dxf_entity *text, const edit_text *raw, int *missing) {
  /* Nothing to write into: counted as missing, which makes the whole request fail. */
  if (text->value == NO_GROUP) {
    ++*missing;
    return;
  }
  /* The key is the entity that holds the text, which may be another one than the edit's handle
     names. */
  list->entity = (uint32_t)(text - d->entities);
  list->role = 0;
  byte_buffer encoded = {0};
  encode_stored_text(&d->encoding, raw->text, raw->size, &encoded);
  if (text->kind == ENTITY_MTEXT) {
    patch_mtext(list, d, text, &encoded);
    /* patch_mtext only reads the encoded text, so it is freed here; below, add_splice takes it
       over. */
    buffer_free(&encoded);
    return;
  }
  const dxf_group *g = &d->groups.groups[text->value];
  add_splice(list, g->value, g->value + g->value_size, &encoded);
}

static void patch_override(splices *list, const dxf_drawing *d, const dxf_entity *dimension, const edit_text *override) {
  list->entity = (uint32_t)(dimension - d->entities);
  list->role = 1;
  byte_buffer bytes = {0};
  /* An existing override is replaced in place. Without one, a non-empty override becomes a new
     group right after the block name's group, and an empty one needs no change. */
  if (dimension->value != NO_GROUP) {
    const dxf_group *g = &d->groups.groups[dimension->value];
    encode_stored_text(&d->encoding, override->text, override->size, &bytes);
    add_splice(list, g->value, g->value + g->value_size, &bytes);
  } else if (override->size > 0 && dimension->block != NO_GROUP) {
    const dxf_group *block = &d->groups.groups[dimension->block];
    code_line_like(d, dimension->block, '1', &bytes);
    encode_stored_text(&d->encoding, override->text, override->size, &bytes);
    line_ending_of(d, dimension->block, &bytes);
    add_splice(list, block->end, block->end, &bytes);
  }
}

static int by_key_then_edit(const void *a, const void *b) {
  const splice *x = a, *y = b;
  /* Compared rather than subtracted, as the difference of two uint32_t values may not fit an int. */
  if (x->entity != y->entity) return x->entity < y->entity ? -1 : 1;
  if (x->role != y->role) return x->role - y->role;
  if (x->edit != y->edit) return x->edit < y->edit ? -1 : 1;
  return x->from < y->from ? -1 : x->from > y->from;
}

static int by_position(const void *a, const void *b) {
  const splice *x = a, *y = b;
  return x->from < y->from ? -1 : x->from > y->from;
}

/* Keeps only the splices of the last edit of each value, in file order. */
static void settle(splices *list) {
  /* After this sort the splices of one value stand together and its last edit comes at the end of
     the run. */
  qsort(list->items, list->count, sizeof *list->items, by_key_then_edit);
  size_t kept = 0;
  for (size_t i = 0; i < list->count; i++) {
    size_t j = i;
    while (j + 1 < list->count && list->items[j + 1].entity == list->items[i].entity && list->items[j + 1].role == list->items[i].role) j++;
    uint32_t last_edit = list->items[j].edit;
    /* An edit can own several splices, as MTEXT does, so all those of the last edit are kept.
       `kept` never passes k, so nothing unread is overwritten. */
    for (size_t k = i; k <= j; k++) {
      if (list->items[k].edit == last_edit) list->items[kept++] = list->items[k];
      else buffer_free(&list->items[k].bytes);
    }
    i = j;
  }
  list->count = kept;
  qsort(list->items, list->count, sizeof *list->items, by_position);
}

static void free_splices(splices *list) {
  for (size_t i = 0; i < list->count; i++) buffer_free(&list->items[i].bytes);
  free(list->items);
}

/* In DXF a line break ends the value, and the rest would be read as the next group code. */
static int holds_line_break(const edit_text *t) { return memchr(t->text, '\n', t->size) || memchr(t->text, '\r', t->size); }

static int decoded_equals(const dxf_drawing *d, const dxf_entity *text, uint32_t group, const edit_text *expected) {
  byte_buffer value = {0};
  if (text) decoded_value(d, text, &value);
  else decoded_group(d, group, &value);
  int same = !value.failed && value.size == expected->size && (value.size == 0 || memcmp(value.data, expected->text, value.size) == 0);
  buffer_free(&value);
  return same;
}

/* The written file reads back with the same entities and each edited target holding its new value. */
static int written_as_asked(const dxf_drawing *before, const uint8_t *bytes, size_t size, const edit_text *edits, size_t edit_count) {
  dxf_drawing after;
  char *error = read_dxf_drawing(bytes, size, &after);
  if (error) {
    free(error);
    return 0;
  }
  /* Text that upset the group structure would show up as a changed count. */
  int ok = after.entity_count == before->entity_count && after.group0_count == before->group0_count;
  for (size_t i = 0; ok && i < edit_count; i += 3) {
    uint64_t handle;
    parse_hex_handle((const uint8_t *)edits[i].text, edits[i].size, &handle);
    /* Only the last edit of a handle is checked, since the earlier ones were overruled and are not
       in the file. Handles are compared as numbers, not as text. */
    int later = 0;
    for (size_t j = i + 3; j < edit_count && !later; j += 3) {
      uint64_t other;
      later = parse_hex_handle((const uint8_t *)edits[j].text, edits[j].size, &other) && other == handle;
    }
    if (later) continue;
    const dxf_entity *target = text_target_by_handle(&after, handle);
    ok = target && decoded_equals(&after, shown_text_of(&after, target), NO_GROUP, &edits[i + 1]);
    if (ok && target->kind == ENTITY_DIMENSION) {
      /* A single zero byte stands for "no override" and is treated as empty text, just as when the
         edit was applied. */
      int none = edits[i + 2].size == 1 && edits[i + 2].text[0] == 0;
      edit_text empty = {"", 0};
      ok = decoded_equals(&after, NULL, target->value, none ? &empty : &edits[i + 2]);
    }
  }
  free_dxf_drawing(&after);
  return ok;
}

static cad_result apply_parsed(const dxf_drawing *d, const edit_text *edits, size_t count) {
  /* All edits are checked before the first splice is made, so these returns have nothing to free. */
  for (size_t i = 0; i < count; i += 3) {
    uint64_t handle;
    if (!parse_hex_handle((const uint8_t *)edits[i].text, edits[i].size, &handle)) return failure("bad handle");
    if (holds_line_break(&edits[i + 1]) || holds_line_break(&edits[i + 2])) return failure("bad edits: a text value holds a line break");
  }
  splices list = {0};
  int missing = 0;
  for (size_t i = 0; i < count; i += 3) {
    uint64_t handle;
    parse_hex_handle((const uint8_t *)edits[i].text, edits[i].size, &handle);
    const dxf_entity *target = text_target_by_handle(d, handle);
    if (!target) {
      /* Goes on after a miss so that the error can tell how many there were, as in "missing:2". */
      missing++;
      continue;
    }
    list.edit = (uint32_t)i;
    patch_value(&list, d, shown_text_of(d, target), &edits[i + 1], &missing);
    if (target->kind == ENTITY_DIMENSION) {
      int none = edits[i + 2].size == 1 && edits[i + 2].text[0] == 0;
      edit_text empty = {"", 0};
      patch_override(&list, d, target, none ? &empty : &edits[i + 2]);
    }
  }
  if (missing) {
    free_splices(&list);
    char text[32];
    snprintf(text, sizeof text, "missing:%d", missing);
    return failure(text);
  }
  settle(&list);
  byte_buffer out = {0};
  /* Copies the gap before each splice, then its new bytes, and skips the old range. With 10 bytes
     and 3 new ones for range 4 to 6, that is 4 + 3 + 4 = 11. The splices must be sorted and must
     not overlap, or from - pos would wrap around. */
  size_t pos = 0;
  for (size_t i = 0; i < list.count; i++) {
    buffer_put(&out, d->bytes + pos, list.items[i].from - pos);
    buffer_put(&out, list.items[i].bytes.data, list.items[i].bytes.size);
    pos = list.items[i].to;
  }
  buffer_put(&out, d->bytes + pos, d->size - pos);
  int failed = list.failed;
  free_splices(&list);
  if (failed || out.failed) {
    buffer_free(&out);
    return failure("out of memory");
  }
  if (!written_as_asked(d, (const uint8_t *)out.data, out.size, edits, count)) {
    buffer_free(&out);
    return failure("write check failed");
  }
  return success(&out);
}

cad_result cad_apply_text_edits(const uint8_t *bytes, size_t size, const char *json, size_t json_size) {
  if (size_failure(size)) return failure(size_failure(size));
  edit_text *edits;
  size_t count;
  if (!parse_edit_texts(json, json_size, &edits, &count)) return failure("bad edits");
  /* An incomplete triple would let the loops read past the end of the list. */
  if (count % 3 != 0) {
    free_edit_texts(edits, count);
    return failure("bad edits");
  }
  dxf_drawing d;
  char *error = read_dxf_drawing(bytes, size, &d);
  if (error) {
    free_edit_texts(edits, count);
    /* The message is handed on to the result, so it is not freed here. */
    return failure_owned(error);
  }
  cad_result r = apply_parsed(&d, edits, count);
  free_dxf_drawing(&d);
  free_edit_texts(edits, count);
  return r;
}

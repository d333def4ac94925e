/*
 * Lists a drawing's editable texts as a JSON array with one object per text. The drawing is parsed
 * once, its entities are walked in stored order, and those that pass is_text_target are written by
 * put_record. The fields after the handle go through put_key, which writes the leading comma, so
 * the handle has to come first. Missing number groups come out as 0 and missing text groups as an
 * empty string.
 */
#include "cad_reader.h"
#include "cad_result.h"
#include "json_writer.h"
#include "text_targets.h"
#include <stdlib.h>
#include <string.h>

/* The value is not NUL-terminated in the file, so at most 63 bytes are copied for strtod, which
   yields 0 when no number starts there. */
static double group_number(const dxf_drawing *d, uint32_t group) {
  if (group == NO_GROUP) return 0;
  const dxf_group *g = &d->groups.groups[group];
  char text[64];
  size_t n = g->value_size < sizeof text - 1 ? g->value_size : sizeof text - 1;
  memcpy(text, d->bytes + g->value, n);
  text[n] = 0;
  return strtod(text, NULL);
}

static void put_key(byte_buffer *out, const char *key) {
  buffer_put_char(out, ',');
  json_put_string(out, key, strlen(key));
  buffer_put_char(out, ':');
}

static void put_text_field(byte_buffer *out, const char *key, const char *text) {
  put_key(out, key);
  json_put_string(out, text, strlen(text));
}

static void put_decoded_field(byte_buffer *out, const char *key, const dxf_drawing *d, uint32_t group) {
  byte_buffer text = {0};
  decoded_group(d, group, &text);
  put_key(out, key);
  json_put_string(out, text.data, text.size);
  /* Without this, a failed allocation in the temporary buffer would pass for a short text in the
     output. */
  if (text.failed) out->failed = 1;
  buffer_free(&text);
}

static void put_handle(byte_buffer *out, uint64_t handle) {
  static const char hex[] = "0123456789ABCDEF";
  char text[17];
  size_t n = 0;
  /* Fills from the right: 0x2F puts F at index 16 and 2 at index 15, then 2 bytes are written from
     index 15. The body runs once even for handle 0, giving "0". */
  do text[16 - n++] = hex[handle & 15];
  while ((handle >>= 4) != 0);
  json_put_string(out, text + 17 - n, n);
}

static void put_handle_field(byte_buffer *out, const char *key, uint64_t handle) {
  put_key(out, key);
  put_handle(out, handle);
}

static void put_number_field(byte_buffer *out, const char *key, double value) {
  put_key(out, key);
  json_put_number(out, value);
}

static void put_space(byte_buffer *out, const dxf_drawing *d, const dxf_entity *e) {
  /* Without an owner name the entity's own paper flag decides; an owner that matches neither
     layout name is an ordinary block. */
  const char *space = e->owner_name == NO_GROUP          ? (e->paper ? "paper" : "model")
                      : name_is(d, e->owner_name, "*Model_Space", 0) ? "model"
                      : name_is(d, e->owner_name, "*Paper_Space", 1) ? "paper"
                                                                     : "block";
  put_text_field(out, "sp", space);
  if (space[0] == 'b') put_decoded_field(out, "blk", d, e->owner_name);
  else put_text_field(out, "blk", "");
}

static void put_record(byte_buffer *out, const dxf_drawing *d, const dxf_entity *e) {
  static const char *const kinds[] = {"", "text", "mtext", "", "attrib", "dim"};
  /* Not NULL here, since is_text_target has already turned away dimensions without a block text.
     The value comes from this entity, position and layer from `e`. */
  const dxf_entity *shown = shown_text_of(d, e);
  buffer_put_text(out, "{\"h\":");
  put_handle(out, e->handle);
  put_text_field(out, "k", kinds[e->kind]);
  byte_buffer value = {0};
  decoded_value(d, shown, &value);
  put_key(out, "v");
  json_put_string(out, value.data, value.size);
  if (value.failed) out->failed = 1;
  buffer_free(&value);
  put_number_field(out, "x", group_number(d, e->x));
  put_number_field(out, "y", group_number(d, e->y));
  put_number_field(out, "ht", e->kind == ENTITY_DIMENSION ? 0 : group_number(d, e->height));
  put_decoded_field(out, "layer", d, e->layer);
  put_space(out, d, e);
  if (e->kind == ENTITY_ATTRIB) {
    /* is_text_target admits an attribute only when it has an insert, so the index is usable. */
    const dxf_entity *insert = &d->entities[e->insert];
    put_decoded_field(out, "tag", d, e->tag);
    if (insert->has_handle) put_handle_field(out, "ins", insert->handle);
    else put_text_field(out, "ins", "");
  }
  if (e->kind == ENTITY_DIMENSION) {
    put_number_field(out, "m", group_number(d, e->measurement));
    put_decoded_field(out, "o", d, e->value);
  }
  buffer_put_char(out, '}');
}

cad_result cad_list_texts(const uint8_t *bytes, size_t size) {
  if (size_failure(size)) return failure(size_failure(size));
  dxf_drawing d;
  char *error = read_dxf_drawing(bytes, size, &d);
  if (error) return failure_owned(error);
  byte_buffer out = {0};
  buffer_put_char(&out, '[');
  int first = 1;
  for (size_t i = 0; i < d.entity_count; i++) {
    const dxf_entity *e = &d.entities[i];
    if (!is_text_target(&d, e)) continue;
    if (!first) buffer_put_char(&out, ',');
    first = 0;
    put_record(&out, &d, e);
  }
  buffer_put_char(&out, ']');
  free_dxf_drawing(&d);
  return success(&out);
}

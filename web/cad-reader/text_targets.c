/*
 * Decides which entities count as editable texts and reads their values as UTF-8. Lookup by handle
 * applies the same is_text_target test that callers can use while walking the entities, so both
 * agree on what is a target. The value readers append to the caller's buffer and add nothing for
 * NO_GROUP.
 */
#include "text_targets.h"

/* Can answer NULL for a dimension; is_text_target rules that case out, so test with it before
   using the result. */
const dxf_entity *shown_text_of(const dxf_drawing *d, const dxf_entity *target) {
  if (target->kind != ENTITY_DIMENSION) return target;
  return target->block == NO_GROUP ? NULL : first_text_of_block(d, target->block);
}

int is_text_target(const dxf_drawing *d, const dxf_entity *e) {
  if (!e->has_handle || e->in_dimension_block) return 0;
  switch (e->kind) {
    case ENTITY_TEXT:
    case ENTITY_MTEXT: return 1;
    case ENTITY_ATTRIB: return e->insert != NO_GROUP;
    case ENTITY_DIMENSION: return shown_text_of(d, e) != NULL;
    default: return 0;
  }
}

const dxf_entity *text_target_by_handle(const dxf_drawing *d, uint64_t handle) {
  const dxf_entity *e = entity_by_handle(d, handle);
  return e && is_text_target(d, e) ? e : NULL;
}

void decoded_group(const dxf_drawing *d, uint32_t group, byte_buffer *out) {
  if (group == NO_GROUP) return;
  const dxf_group *g = &d->groups.groups[group];
  decode_stored_text(&d->encoding, d->bytes + g->value, g->value_size, out);
}

void decoded_value(const dxf_drawing *d, const dxf_entity *text, byte_buffer *out) {
  if (text->kind != ENTITY_MTEXT || text->first_chunk == NO_GROUP) {
    decoded_group(d, text->value, out);
    return;
  }
  /* chunks may split a multi-byte character: join the bytes before decoding */
  byte_buffer joined = {0};
  own_groups it = OWN_GROUPS(text);
  uint32_t i;
  while (next_own_group(d, &it, &i)) {
    const dxf_group *g = &d->groups.groups[i];
    /* Code 3 chunks are joined in the order met, up to the code 1 chunk, which is added last and
       ends the loop. */
    if (g->code == 3 || g->code == 1) buffer_put(&joined, d->bytes + g->value, g->value_size);
    if (g->code == 1) break;
  }
  decode_stored_text(&d->encoding, (const uint8_t *)joined.data, joined.size, out);
  if (joined.failed) out->failed = 1;
  buffer_free(&joined);
}

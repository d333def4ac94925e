#ifndef CAD_READER_TEXT_TARGETS_H
#define CAD_READER_TEXT_TARGETS_H
#include "dxf_drawing.h"

/* The entities that carry an editable text: texts and multi-line texts, attributes of an
   insert, and dimensions whose block draws a text. Each needs a handle; texts drawn by a
   dimension's block belong to the dimension. */
int is_text_target(const dxf_drawing *d, const dxf_entity *e);
const dxf_entity *text_target_by_handle(const dxf_drawing *d, uint64_t handle);

/* The entity that holds the target's shown text: the dimension's block text, else itself. */
const dxf_entity *shown_text_of(const dxf_drawing *d, const dxf_entity *target);

/* The stored value as UTF-8 (multi-line texts: their chunks joined). */
void decoded_value(const dxf_drawing *d, const dxf_entity *text, byte_buffer *out);
void decoded_group(const dxf_drawing *d, uint32_t group, byte_buffer *out);

#endif

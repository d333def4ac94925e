#ifndef CAD_READER_DXF_DRAWING_H
#define CAD_READER_DXF_DRAWING_H
#include "dxf_scanner.h"
#include "text_encoding.h"
#include <stdint.h>

typedef enum { ENTITY_OTHER, ENTITY_TEXT, ENTITY_MTEXT, ENTITY_INSERT, ENTITY_ATTRIB, ENTITY_DIMENSION } entity_kind;

#define NO_GROUP UINT32_MAX

/* One entity of the ENTITIES or BLOCKS section: groups [first, end) with the entity's own
   fields (groups inside 102 brackets and after a 101 embedded object are not its own). */
typedef struct {
  entity_kind kind;
  uint32_t first, end;
  int has_handle;
  uint64_t handle;
  uint32_t owner_name;  /* group holding the owning block's name, NO_GROUP for model space */
  int paper;            /* owned by a paper layout when owner_name is NO_GROUP */
  int in_dimension_block;
  uint32_t insert;      /* attributes: the entity index of their insert, else NO_GROUP */
  uint32_t block;       /* inserts and dimensions: their group 2 (the block name) */
  uint32_t value;       /* group 1 */
  uint32_t first_chunk; /* multi-line texts: first group 3 */
  uint32_t layer, tag, x, y, height, measurement;
} dxf_entity;

typedef struct {
  const uint8_t *bytes;
  size_t size;
  dxf_groups groups;
  dxf_entity *entities;
  size_t entity_count;
  size_t group0_count; /* every entity-like record, all sections */
  text_encoding encoding;
  void *index; /* lookup tables, private to dxf_drawing.c */
} dxf_drawing;

/* Reads an ASCII DXF file (the bytes stay owned by the caller). NULL or an error text to free. */
char *read_dxf_drawing(const uint8_t *bytes, size_t size, dxf_drawing *out);
void free_dxf_drawing(dxf_drawing *d);

/* The first entity with this handle, or NULL. */
const dxf_entity *entity_by_handle(const dxf_drawing *d, uint64_t handle);
/* The first text or multi-line text of the named block, or NULL. */
const dxf_entity *first_text_of_block(const dxf_drawing *d, uint32_t name_group);
/* Block names compare without regard to ASCII letter case. */
int same_name(const dxf_drawing *d, uint32_t a, uint32_t b);
int name_is(const dxf_drawing *d, uint32_t group, const char *name, int prefix_only);

/* Walks the entity's own groups: not inside 102 brackets, not after a 101 embedded object. */
typedef struct {
  uint32_t next;
  int bracket, embedded;
} own_groups;
int next_own_group(const dxf_drawing *d, own_groups *it, uint32_t *group);
#define OWN_GROUPS(e) ((own_groups){(e)->first + 1, 0, 0})

int parse_hex_handle(const uint8_t *text, size_t size, uint64_t *handle);

#endif

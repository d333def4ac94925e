/*
 * Turns the groups of a DXF file into a table of entities that can be looked up by handle or by
 * block name. read_dxf_drawing scans the groups, walks them once to collect entities, block
 * records and block spans, then resolves owners, sorts the lookup tables and marks the entities of
 * dimension blocks. Entities refer to groups and to each other by index, so growing an array
 * breaks no link. The sorts must come before the binary searches that rely on them. Working data
 * is freed when the read ends, while the index lives until free_dxf_drawing.
 */
#include "dxf_drawing.h"
#include <stdlib.h>
#include <string.h>

/* Sorted by handle, these records lead from an entity's group 330 to the name group of the block
   that owns it. */
typedef struct {
  uint64_t handle;
  uint32_t name;
} block_record;

/* The entities of one block as the half-open range [first_entity, end_entity). The bytes pointer
   is repeated in each span because a qsort comparator receives nothing but the two items. */
typedef struct {
  const uint8_t *bytes;
  const dxf_group *name;
  uint32_t first_entity, end_entity;
} block_span;

typedef enum { SECTION_NONE, SECTION_HEADER, SECTION_TABLES, SECTION_BLOCKS, SECTION_ENTITIES, SECTION_OTHER } section_kind;

/* The parts of the reading that the finished drawing does not keep. */
typedef struct {
  block_record *records;
  size_t record_count;
  uint64_t *owner_handles; /* per entity; 0 for none */
  uint32_t *section_owner; /* per entity: the enclosing BLOCK's name group, or NO_GROUP */
} reading;

static char *copy_text(const char *text) {
  char *copy = malloc(strlen(text) + 1);
  if (copy) strcpy(copy, text);
  return copy;
}

/* Outer spaces and leading zeros are dropped, so " 00A1 " gives 161. The handle is written on
   success only, so a failed parse leaves the caller's value alone. */
int parse_hex_handle(const uint8_t *text, size_t size, uint64_t *handle) {
  while (size > 0 && text[0] == ' ') text++, size--;
  while (size > 0 && text[size - 1] == ' ') size--;
  while (size > 1 && text[0] == '0') text++, size--;
  /* Leading zeros are already gone, so the 16 digits allowed here are exactly what 64 bits can
     hold. */
  if (size == 0 || size > 16) return 0;
  uint64_t v = 0;
  for (size_t i = 0; i < size; i++) {
    uint8_t c = text[i];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return 0;
    v = v << 4 | (uint64_t)d;
  }
  *handle = v;
  return 1;
}

static int lower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

/* Orders names by their lower-cased bytes and then by length, so "Dim" comes before "DIM1". The
   block table is sorted and searched with this same order; changing it for one side alone would
   break find_block. */
static int compare_names(const uint8_t *bytes, const dxf_group *a, const dxf_group *b) {
  size_t n = a->value_size < b->value_size ? a->value_size : b->value_size;
  for (size_t i = 0; i < n; i++) {
    int d = lower(bytes[a->value + i]) - lower(bytes[b->value + i]);
    if (d) return d;
  }
  return (int)a->value_size - (int)b->value_size;
}

int same_name(const dxf_drawing *d, uint32_t a, uint32_t b) {
  return compare_names(d->bytes, &d->groups.groups[a], &d->groups.groups[b]) == 0;
}

/* With prefix_only set, the name has to match just the start of the value: "*D" accepts "*d12". */
int name_is(const dxf_drawing *d, uint32_t group, const char *name, int prefix_only) {
  const dxf_group *g = &d->groups.groups[group];
  size_t n = strlen(name);
  if (prefix_only ? g->value_size < n : g->value_size != n) return 0;
  for (size_t i = 0; i < n; i++)
    if (lower(d->bytes[g->value + i]) != lower(name[i])) return 0;
  return 1;
}

static entity_kind kind_of(const uint8_t *bytes, const dxf_group *g) {
  static const struct {
    const char *name;
    entity_kind kind;
  } kinds[] = {{"TEXT", ENTITY_TEXT},
               {"MTEXT", ENTITY_MTEXT},
               {"INSERT", ENTITY_INSERT},
               {"ATTRIB", ENTITY_ATTRIB},
               {"DIMENSION", ENTITY_DIMENSION}};
  for (size_t i = 0; i < sizeof kinds / sizeof kinds[0]; i++)
    if (group_value_is(bytes, g, kinds[i].name)) return kinds[i].kind;
  /* Other types still get an entity entry, so they can be found by handle and they end a run of
     attributes. */
  return ENTITY_OTHER;
}

static int group_is_one(const uint8_t *bytes, const dxf_group *g) {
  size_t i = 0;
  while (i < g->value_size && bytes[g->value + i] == ' ') i++;
  /* A blank or empty value leaves i at value_size, so the first test fails before a byte past the
     value is read. */
  return i + 1 == g->value_size && bytes[g->value + i] == '1';
}

/* The first occurrence of a field wins; a repeated group code later in the entity does not replace
   it. */
static void set_once(uint32_t *field, uint32_t group) {
  if (*field == NO_GROUP) *field = group;
}

/* Leaves it->next on the following 0 group, or at the group count, once it answers 0; read_entity
   takes that position as the entity's end. */
int next_own_group(const dxf_drawing *d, own_groups *it, uint32_t *group) {
  const dxf_group *groups = d->groups.groups;
  while (it->next < d->groups.count && groups[it->next].code != 0) {
    uint32_t i = it->next++;
    if (groups[i].code == 102) {
      /* A 102 value starting with "{" opens a bracket and any other 102 value closes it, so there
         is no nesting depth. */
      it->bracket = groups[i].value_size > 0 && d->bytes[groups[i].value] == '{';
      continue;
    }
    /* Nothing clears this flag, so the rest of the entity after a 101 group is skipped. */
    if (groups[i].code == 101) it->embedded = 1;
    if (it->bracket || it->embedded) continue;
    *group = i;
    return 1;
  }
  return 0;
}

/* Reads the fields of the entity whose 0 group is `first` and answers the next 0 group. */
static uint32_t read_entity(const dxf_drawing *d, uint32_t first, dxf_entity *e, uint64_t *owner) {
  const dxf_group *groups = d->groups.groups;
  memset(e, 0, sizeof *e);
  e->kind = kind_of(d->bytes, &groups[first]);
  e->first = first;
  /* Zero is a valid group index, so after the memset these fields need NO_GROUP to mean absent. */
  e->owner_name = e->insert = e->block = e->value = e->first_chunk = NO_GROUP;
  e->layer = e->tag = e->x = e->y = e->height = e->measurement = NO_GROUP;
  *owner = 0;
  int owner_seen = 0;
  own_groups it = {first + 1, 0, 0};
  uint32_t i;
  while (next_own_group(d, &it, &i)) {
    const dxf_group *g = &groups[i];
    switch (g->code) {
      case 5:
        /* An unreadable handle leaves has_handle at 0, so a later group 5 gets its chance. */
        if (!e->has_handle) e->has_handle = parse_hex_handle(d->bytes + g->value, g->value_size, &e->handle);
        break;
      case 330:
        /* The first readable owner handle counts. The 330 groups of reactor lists sit inside 102
           brackets and never reach this switch. */
        if (!owner_seen) owner_seen = parse_hex_handle(d->bytes + g->value, g->value_size, owner);
        break;
      case 8: set_once(&e->layer, i); break;
      case 67: e->paper = group_is_one(d->bytes, g); break;
      case 1: set_once(&e->value, i); break;
      case 2:
        /* Group 2 is the tag of an attribute, but the block name of an insert or a dimension. */
        if (e->kind == ENTITY_ATTRIB) set_once(&e->tag, i);
        else set_once(&e->block, i);
        break;
      case 3:
        /* Long multi-line texts put their leading pieces in 3 groups ahead of the final group 1,
           so the text begins here. */
        if (e->kind == ENTITY_MTEXT) set_once(&e->first_chunk, i);
        break;
      /* A dimension is placed by its text point in groups 11 and 21, the other kinds by groups 10
         and 20. */
      case 10: if (e->kind != ENTITY_DIMENSION) set_once(&e->x, i); break;
      case 20: if (e->kind != ENTITY_DIMENSION) set_once(&e->y, i); break;
      case 11: if (e->kind == ENTITY_DIMENSION) set_once(&e->x, i); break;
      case 21: if (e->kind == ENTITY_DIMENSION) set_once(&e->y, i); break;
      case 40: set_once(&e->height, i); break;
      case 42: if (e->kind == ENTITY_DIMENSION) set_once(&e->measurement, i); break;
    }
  }
  e->end = it.next;
  return it.next;
}

static section_kind section_named(const uint8_t *bytes, const dxf_group *g) {
  /* The name must directly follow the SECTION group; otherwise the section is treated as one of no
     interest. */
  if (g->code != 2) return SECTION_OTHER;
  if (group_value_is(bytes, g, "HEADER")) return SECTION_HEADER;
  if (group_value_is(bytes, g, "TABLES")) return SECTION_TABLES;
  if (group_value_is(bytes, g, "BLOCKS")) return SECTION_BLOCKS;
  if (group_value_is(bytes, g, "ENTITIES")) return SECTION_ENTITIES;
  return SECTION_OTHER;
}

static int compare_records(const void *a, const void *b) {
  uint64_t x = ((const block_record *)a)->handle, y = ((const block_record *)b)->handle;
  /* Compared rather than subtracted, because a 64-bit difference would not fit the int result. */
  return x < y ? -1 : x > y;
}

/* Makes room for one more item, going 256, 512, 1024 and so on. On failure the old array and
   capacity stay as they were, and the owner still has to free the array. */
static int grow(void **items, size_t *capacity, size_t count, size_t item_size) {
  if (count < *capacity) return 1;
  size_t grown = *capacity ? *capacity * 2 : 256;
  void *p = realloc(*items, grown * item_size);
  if (!p) return 0;
  *items = p;
  *capacity = grown;
  return 1;
}

/* State of the single pass over the groups. The blocks array belongs to the walk until
   read_dxf_drawing moves it into the index. */
typedef struct {
  dxf_drawing *d;
  reading *r;
  size_t entity_capacity, record_capacity, block_capacity;
  block_span *blocks;
  size_t block_count;
} walk;

static int add_entity(walk *w, uint32_t first, uint32_t *next, uint32_t block_name) {
  dxf_drawing *d = w->d;
  size_t capacity = w->entity_capacity;
  if (!grow((void **)&d->entities, &w->entity_capacity, d->entity_count, sizeof(dxf_entity))) return 0;
  /* The two owner arrays run parallel to the entities, so they must grow whenever the entity array
     does. */
  if (w->entity_capacity != capacity) {
    uint64_t *owners = realloc(w->r->owner_handles, w->entity_capacity * sizeof *owners);
    /* A successful realloc has already released the old array, so the new pointer is stored before
       failure is tested; the caller frees whatever the reading holds. */
    if (owners) w->r->owner_handles = owners;
    uint32_t *sections = realloc(w->r->section_owner, w->entity_capacity * sizeof *sections);
    if (sections) w->r->section_owner = sections;
    if (!owners || !sections) return 0;
  }
  size_t index = d->entity_count++;
  *next = read_entity(d, first, &d->entities[index], &w->r->owner_handles[index]);
  w->r->section_owner[index] = block_name;
  return 1;
}

static int add_block_record(walk *w, uint32_t first, uint32_t *next) {
  const dxf_drawing *d = w->d;
  block_record rec = {0, NO_GROUP};
  int has_handle = 0;
  uint32_t i = first + 1;
  for (; i < d->groups.count && d->groups.groups[i].code != 0; i++) {
    const dxf_group *g = &d->groups.groups[i];
    if (g->code == 5 && !has_handle) has_handle = parse_hex_handle(d->bytes + g->value, g->value_size, &rec.handle);
    if (g->code == 2 && rec.name == NO_GROUP) rec.name = i;
  }
  *next = i;
  /* A record lacking a handle or a name cannot link an owner, so it is skipped without an error; 0
     is returned for failed memory alone. */
  if (!has_handle || rec.name == NO_GROUP) return 1;
  if (!grow((void **)&w->r->records, &w->record_capacity, w->r->record_count, sizeof rec)) return 0;
  w->r->records[w->r->record_count++] = rec;
  return 1;
}

/* Stops at the next 0 group, so a record without the code does not borrow one from the record
   after it. */
static uint32_t group_in_record(const dxf_drawing *d, uint32_t first, int code) {
  for (uint32_t i = first + 1; i < d->groups.count && d->groups.groups[i].code != 0; i++)
    if (d->groups.groups[i].code == code) return i;
  return NO_GROUP;
}

static int walk_groups(walk *w) {
  dxf_drawing *d = w->d;
  const dxf_group *groups = d->groups.groups;
  section_kind section = SECTION_NONE;
  uint32_t block_name = NO_GROUP, acadver = NO_GROUP, codepage = NO_GROUP;
  uint32_t last_insert = NO_GROUP;
  uint32_t i = 0;
  while (i < d->groups.count) {
    const dxf_group *g = &groups[i];
    if (g->code != 0) {
      /* In the header a group 9 names a variable and the group after it holds the value, hence i +
         1 and the bounds check. */
      if (section == SECTION_HEADER && g->code == 9 && i + 1 < d->groups.count) {
        if (group_value_is(d->bytes, g, "$ACADVER")) acadver = i + 1;
        if (group_value_is(d->bytes, g, "$DWGCODEPAGE")) codepage = i + 1;
      }
      i++;
      continue;
    }
    /* Each 0 group is met here once, because the helpers that move i stop on the next one. */
    d->group0_count++;
    if (group_value_is(d->bytes, g, "SECTION")) {
      section = i + 1 < d->groups.count ? section_named(d->bytes, &groups[i + 1]) : SECTION_OTHER;
      i++;
    } else if (group_value_is(d->bytes, g, "ENDSEC")) {
      section = SECTION_NONE;
      i++;
    } else if (section == SECTION_TABLES && group_value_is(d->bytes, g, "BLOCK_RECORD")) {
      if (!add_block_record(w, i, &i)) return 0;
    } else if (section == SECTION_BLOCKS && group_value_is(d->bytes, g, "BLOCK")) {
      block_name = group_in_record(d, i, 2);
      if (block_name != NO_GROUP) {
        if (!grow((void **)&w->blocks, &w->block_capacity, w->block_count, sizeof(block_span))) return 0;
        /* The range starts empty and gets its real end at ENDBLK. The pointer into the groups
           stays valid because scanning has finished and that array no longer grows. */
        w->blocks[w->block_count++] = (block_span){d->bytes, &groups[block_name], (uint32_t)d->entity_count, (uint32_t)d->entity_count};
      }
      i++;
    } else if (section == SECTION_BLOCKS && group_value_is(d->bytes, g, "ENDBLK")) {
      /* Entities added since BLOCK belong to it: with 5 entities before it and 7 inside, the range
         is [5, 12). */
      if (block_name != NO_GROUP) w->blocks[w->block_count - 1].end_entity = (uint32_t)d->entity_count;
      block_name = NO_GROUP;
      /* Keeps an attribute in a later block from attaching to an insert of this one. */
      last_insert = NO_GROUP;
      i++;
    } else if (section == SECTION_BLOCKS || section == SECTION_ENTITIES) {
      if (!add_entity(w, i, &i, block_name)) return 0;
      /* Fetched after add_entity, which may have moved the array. */
      dxf_entity *e = &d->entities[d->entity_count - 1];
      /* Attributes follow their insert, so last_insert survives a run of them and any other
         entity, such as SEQEND, ends the run. */
      if (e->kind == ENTITY_INSERT) last_insert = (uint32_t)d->entity_count - 1;
      else if (e->kind == ENTITY_ATTRIB) e->insert = last_insert;
      else last_insert = NO_GROUP;
    } else {
      i++;
    }
  }
  int utf8 = bytes_are_utf8(d->bytes, d->size);
  const char *label = codepage == NO_GROUP ? NULL : codepage_label(d->bytes + groups[codepage].value, groups[codepage].value_size);
  d->encoding.read_utf8 = utf8;
  d->encoding.label = label ? label : "windows-1252";
  /* AC1021 is the first format version that stores text as UTF-8. The version strings sort in
     order, so AC1015 falls below it and AC1032 above, and an older drawing is not written as UTF-8
     even if its bytes read as such. */
  d->encoding.write_utf8 = utf8 && acadver != NO_GROUP && groups[acadver].value_size >= 6 &&
                           memcmp(d->bytes + groups[acadver].value, "AC1021", 6) >= 0;
  return 1;
}

static void resolve_owners(dxf_drawing *d, reading *r) {
  /* The bsearch below needs this order. */
  qsort(r->records, r->record_count, sizeof *r->records, compare_records);
  for (size_t i = 0; i < d->entity_count; i++) {
    dxf_entity *e = &d->entities[i];
    block_record key = {r->owner_handles[i], 0};
    const block_record *rec =
        r->owner_handles[i] ? bsearch(&key, r->records, r->record_count, sizeof key, compare_records) : NULL;
    /* Without a known owner handle, the block that encloses the entity in the file decides. */
    e->owner_name = rec ? rec->name : r->section_owner[i];
  }
  /* A second pass, so that the owner an attribute copies from its insert is already final. */
  for (size_t i = 0; i < d->entity_count; i++) {
    dxf_entity *e = &d->entities[i];
    if (e->kind == ENTITY_ATTRIB && e->insert != NO_GROUP) {
      e->owner_name = d->entities[e->insert].owner_name;
      e->paper = d->entities[e->insert].paper;
    }
  }
}

/* Lookup tables kept with the drawing: entities by handle, blocks by name. */
typedef struct {
  uint32_t *by_handle;
  size_t handle_count;
  block_span *blocks;
  size_t block_count;
} drawing_index;

/* A qsort comparator gets no context argument, so the drawing reaches it through this variable,
   which must be set before the handles are sorted. */
static const dxf_drawing *sort_context;
static void mark_dimension_blocks(dxf_drawing *d, const drawing_index *index);

static int compare_entity_handles(const void *a, const void *b) {
  const dxf_entity *x = &sort_context->entities[*(const uint32_t *)a], *y = &sort_context->entities[*(const uint32_t *)b];
  if (x->handle != y->handle) return x->handle < y->handle ? -1 : 1;
  /* Equal handles are ordered by entity index, which lets entity_by_handle answer the first one in
     the file. */
  return *(const uint32_t *)a < *(const uint32_t *)b ? -1 : 1;
}

static int compare_blocks(const void *a, const void *b) {
  const block_span *x = a, *y = b;
  int c = compare_names(x->bytes, x->name, y->name);
  if (c) return c;
  /* Blocks of the same name keep file order, so find_block lands on the earliest. */
  return x->first_entity < y->first_entity ? -1 : x->first_entity > y->first_entity;
}

char *read_dxf_drawing(const uint8_t *bytes, size_t size, dxf_drawing *out) {
  memset(out, 0, sizeof *out);
  out->bytes = bytes;
  out->size = size;
  char *error = scan_dxf_groups(bytes, size, &out->groups);
  /* The scanner has already released its groups when it reports an error, so nothing is left to
     free. */
  if (error) return error;
  reading r = {0};
  walk w = {out, &r, 0, 0, 0, NULL, 0};
  int ok = walk_groups(&w);
  if (ok) resolve_owners(out, &r);
  free(r.records);
  free(r.owner_handles);
  free(r.section_owner);
  drawing_index *index = calloc(1, sizeof *index);
  if (ok && index) {
    index->blocks = w.blocks;
    index->block_count = w.block_count;
    /* The index owns the spans now; clearing the pointer keeps the free below from releasing them. */
    w.blocks = NULL;
    qsort(index->blocks, index->block_count, sizeof *index->blocks, compare_blocks);
    /* The extra element avoids malloc(0), which may return NULL and would look like a failure for
       a drawing without entities. */
    index->by_handle = malloc((out->entity_count + 1) * sizeof *index->by_handle);
    ok = index->by_handle != NULL;
    for (size_t i = 0; ok && i < out->entity_count; i++)
      if (out->entities[i].has_handle) index->by_handle[index->handle_count++] = (uint32_t)i;
    sort_context = out;
    if (ok) qsort(index->by_handle, index->handle_count, sizeof(uint32_t), compare_entity_handles);
    if (ok) mark_dimension_blocks(out, index);
  }
  free(w.blocks);
  /* Stored before the failure check so that free_dxf_drawing releases the index too. */
  out->index = index;
  if (!ok || !index) {
    free_dxf_drawing(out);
    return copy_text("out of memory");
  }
  return NULL;
}

void free_dxf_drawing(dxf_drawing *d) {
  drawing_index *index = d->index;
  if (index) {
    free(index->by_handle);
    free(index->blocks);
    free(index);
  }
  free(d->entities);
  free_dxf_groups(&d->groups);
  /* Zeroing the drawing makes a second call harmless. */
  memset(d, 0, sizeof *d);
}

const dxf_entity *entity_by_handle(const dxf_drawing *d, uint64_t handle) {
  const drawing_index *index = d->index;
  size_t lo = 0, hi = index->handle_count;
  /* Finds the leftmost match: for 20 in the handles 10, 20, 20, 30, hi falls to 2 and then 1, lo
     rises to 1, and the first 20 is answered. */
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (d->entities[index->by_handle[mid]].handle < handle) lo = mid + 1;
    else hi = mid;
  }
  return lo < index->handle_count && d->entities[index->by_handle[lo]].handle == handle ? &d->entities[index->by_handle[lo]] : NULL;
}

static const block_span *find_block(const dxf_drawing *d, const drawing_index *index, uint32_t name_group) {
  const dxf_group *name = &d->groups.groups[name_group];
  size_t lo = 0, hi = index->block_count;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (compare_names(d->bytes, index->blocks[mid].name, name) < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo < index->block_count && compare_names(d->bytes, index->blocks[lo].name, name) == 0 ? &index->blocks[lo] : NULL;
}

const dxf_entity *first_text_of_block(const dxf_drawing *d, uint32_t name_group) {
  const block_span *block = find_block(d, d->index, name_group);
  /* An unknown block name skips the loop and gives NULL. */
  for (uint32_t i = block ? block->first_entity : 0; block && i < block->end_entity; i++)
    if (d->entities[i].kind == ENTITY_TEXT || d->entities[i].kind == ENTITY_MTEXT) return &d->entities[i];
  return NULL;
}

/* Texts of a dimension's block are edited through the dimension only. */
static void mark_dimension_blocks(dxf_drawing *d, const drawing_index *index) {
  for (size_t i = 0; i < d->entity_count; i++) {
    const dxf_entity *e = &d->entities[i];
    if (e->kind != ENTITY_DIMENSION || e->block == NO_GROUP) continue;
    const block_span *block = find_block(d, index, e->block);
    /* The whole range is marked, whatever the entity kind; dimensions sharing a block just set the
       flag again. */
    for (uint32_t j = block ? block->first_entity : 0; block && j < block->end_entity; j++) d->entities[j].in_dimension_block = 1;
  }
}

/* Value sets: the song numbers stored at each word of the index's trees. */
#ifndef VYNINDEX_TSTVALUESET_H
#define VYNINDEX_TSTVALUESET_H

#include <stdint.h>
#include <stdio.h>

#include "tstfile.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- value sets ----------------------------------------------------------
 * A set of 64-bit song numbers.  A set holding exactly one value is no
 * allocation at all: the pointer carries v * 2 + 1 (block addresses are
 * even).  Larger sets are one block, sorted ascending, free of duplicates.
 * A null pointer is no set (length 0). */
typedef struct tst_set tst_set_t;

/* Empty block with capacity n; null when memory runs out. */
tst_set_t *vyn__tst_make_set(uint32_t n);
/* Single form holding v.  A value beyond +-2^62 cannot be carried in a
 * pointer and gets a block of capacity 1 instead. */
tst_set_t *vyn__tst_make_set1(int64_t v);
void vyn__tst_set_free(tst_set_t *s);
/* The set holding v as well; possibly a new pointer (the old one is then
 * gone).  A null s gives the single form. */
tst_set_t *vyn__tst_set_insert(tst_set_t *s, int64_t v);
int vyn__tst_set_contains(const tst_set_t *s, int64_t v);
uint32_t vyn__tst_set_length(const tst_set_t *s);
/* Room of a block before it grows; 1 for the single form, 0 for null. */
uint32_t vyn__tst_set_capacity(const tst_set_t *s);
/* The i-th smallest value; 0 when i is beyond a block's count.  For the
 * single form i must be 0. */
int64_t vyn__tst_set_at(const tst_set_t *s, uint32_t i);
tst_set_t *vyn__tst_set_insert_set(tst_set_t *s, const tst_set_t *t);
tst_set_t *vyn__tst_set_union(const tst_set_t *a, const tst_set_t *b);
tst_set_t *vyn__tst_set_intersection(const tst_set_t *a, const tst_set_t *b);
int vyn__tst_is_set1(const tst_set_t *s);

/* Set value format of the search index: a 32-bit count, then that many
 * 64-bit values ascending (count 0 for a null set).  Reading checks the
 * count against what remains and the order of the values (22 when they are
 * not strictly ascending).  0, 5 or 22. */
int vyn__tst_set_save_to(FILE *stream, const tst_set_t *s);
int vyn__tst_set_load_from(tst_input_t *in, tst_set_t **s);
/* The same, typed as tree value writer, reader and free function. */
int vyn__tst_set_value_writer(FILE *stream, void *value);
int vyn__tst_set_value_reader(tst_input_t *in, void **value);
void vyn__tst_set_value_free(void *value);

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_TSTVALUESET_H */

/* Fixed-size bit sets of song numbers.
 *
 * The search keeps its candidates in these: intersecting two of them is a
 * word-by-word AND, far cheaper than merging sorted lists of thousands of
 * songs.  A set of power p holds the numbers 0 .. 2^p - 1; the search uses
 * p = 18. */
#ifndef VYNINDEX_NUMSET_H
#define VYNINDEX_NUMSET_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Set bits of every 4-bit value. */
extern const uint8_t vyn__bit_count[16];

/* Layout: 32-bit power p, 32-bit size 2^p, then the bit words (bit n is bit
 * n % 32 of word n / 32). */
typedef struct num_set num_set_t;

typedef void *(*num_set_fold_fn)(uint32_t n, void *acc);

/* Empty set of size 2^p (p at most 31); null when memory runs out. */
num_set_t *vyn__make_num_set(uint32_t p);
void vyn__num_set_free(num_set_t *s);
uint32_t vyn__num_set_size(const num_set_t *s);
/* 1, or 0 and no change when n is not below the size. */
int vyn__num_set_insert(num_set_t *s, uint64_t n);
void vyn__num_set_remove(num_set_t *s, uint64_t n);
int vyn__num_set_contains(const num_set_t *s, uint64_t n);
/* In place on a, word by word over the words both sets have; they return
 * a.  To copy b into a: vyn__num_set_clear(a), then vyn__num_set_union(a, b). */
num_set_t *vyn__num_set_union(num_set_t *a, const num_set_t *b);
num_set_t *vyn__num_set_intersection(num_set_t *a, const num_set_t *b);
num_set_t *vyn__num_set_difference(num_set_t *a, const num_set_t *b);
/* Number of members. */
uint32_t vyn__num_set_length(const num_set_t *s);
/* Writes the members ascending into out, at most max; returns how many. */
size_t vyn__num_set_to_list(const num_set_t *s, uint32_t *out, size_t max);
void vyn__num_set_clear(num_set_t *s);
/* acc = fn(n, acc) for each member n ascending; returns acc. */
void *vyn__num_set_fold(const num_set_t *s, void *acc, num_set_fold_fn fn);

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_NUMSET_H */

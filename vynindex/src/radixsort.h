/* Least-significant-digit radix sorts of plain integer keys.
 *
 * Searches sort up to a whole catalogue of keys on every call; a radix
 * sort does that in a few linear passes where a comparison sort would
 * spend most of the time budget of a search. */
#ifndef VYNINDEX_RADIXSORT_H
#define VYNINDEX_RADIXSORT_H

#include <stddef.h>
#include <stdint.h>

/* Sorts keys ascending; tmp holds n keys of scratch or is null.  Returns 0, or 12 when no
 * scratch was given and none could be allocated (keys then unchanged). */
int vyn__radix_sort_u64(uint64_t *keys, uint64_t *tmp, size_t n);

/* Sorts keys descending.  Returns 0, or 12 when memory runs out (keys then
 * unchanged). */
int vyn__radix_sort_u32_desc(uint32_t *keys, size_t n);

#endif /* VYNINDEX_RADIXSORT_H */

/* Radix sorts in 16-bit digits.  A pass whose digit is the same for every
 * key is skipped, so keys that use few bits cost few passes. */
#include "radixsort.h"
#include "vynresult.h"

#include <stdlib.h>
#include <string.h>

#define DIGIT_BITS 16
#define DIGIT_VALUES (1u << DIGIT_BITS)
/* Below this many keys an insertion sort runs, which allocates nothing and so cannot fail. */
#define SMALL_SORT 48

static void insertion_sort_u64(uint64_t *keys, size_t n)
{
    for (size_t i = 1; i < n; i++) {
        uint64_t key = keys[i];
        size_t j = i;
        while (j > 0 && keys[j - 1] > key) {
            keys[j] = keys[j - 1];
            j--;
        }
        keys[j] = key;
    }
}

int vyn__radix_sort_u64(uint64_t *keys, uint64_t *tmp, size_t n)
{
    if (n < SMALL_SORT) {
        insertion_sort_u64(keys, n);
        return 0;
    }
    uint64_t *own = NULL;
    if (!tmp) {
        own = tmp = malloc(n * sizeof *tmp);
        if (!tmp)
            return VYN_INDEX_E_NOMEM;
    }
    /* Each call allocates one count table of 65536 entries. The counts are 32-bit, so n must fit
       in 32 bits. */
    uint32_t *counts = malloc(DIGIT_VALUES * sizeof *counts);
    if (!counts) {
        free(own);
        return VYN_INDEX_E_NOMEM;
    }
    uint64_t *src = keys, *dst = tmp;
    for (unsigned shift = 0; shift < 64; shift += DIGIT_BITS) {
        memset(counts, 0, DIGIT_VALUES * sizeof *counts);
        for (size_t i = 0; i < n; i++)
            counts[(src[i] >> shift) & (DIGIT_VALUES - 1)]++;
        /* If the first key's digit accounts for all n keys, every key shares that digit, and the
           pass would move nothing. */
        if (counts[(src[0] >> shift) & (DIGIT_VALUES - 1)] == n)
            continue;
        /* Turns the counts into start offsets. The scatter then keeps keys with equal digits in
           their input order, which the later, higher-digit passes rely on. */
        uint32_t sum = 0;
        for (uint32_t d = 0; d < DIGIT_VALUES; d++) {
            uint32_t c = counts[d];
            counts[d] = sum;
            sum += c;
        }
        for (size_t i = 0; i < n; i++)
            dst[counts[(src[i] >> shift) & (DIGIT_VALUES - 1)]++] = src[i];
        uint64_t *swap = src;
        src = dst;
        dst = swap;
    }
    /* After an odd number of scatters, the sorted keys are in tmp. */
    if (src != keys)
        memcpy(keys, src, n * sizeof *keys);
    free(counts);
    free(own);
    return 0;
}

int vyn__radix_sort_u32_desc(uint32_t *keys, size_t n)
{
    /* Sorting the complements ascending gives the keys descending. */
    if (n == 0)
        return 0;
    /* The first half holds the complements and the second half is the scratch for
       vyn__radix_sort_u64. Because the complements' upper 32 bits are zero, the two upper digit
       passes are always skipped. */
    uint64_t *wide = malloc(2 * n * sizeof *wide);
    if (!wide)
        return VYN_INDEX_E_NOMEM;
    /* Keys 3 and 7 become 0xFFFFFFFC and 0xFFFFFFF8. Sorting these ascending yields 7 first, then
       3. */
    for (size_t i = 0; i < n; i++)
        wide[i] = (uint32_t)~keys[i];
    int rc = vyn__radix_sort_u64(wide, wide + n, n);
    if (rc == 0)
        for (size_t i = 0; i < n; i++)
            keys[i] = ~(uint32_t)wide[i];
    free(wide);
    return rc;
}

/* Fixed-size bit sets of song numbers.
 *
 * Candidate intersection in the search is a word-by-word AND over 8192
 * words; everything here works a 32-bit word at a time and skips empty
 * words when listing members. */
#include "numset.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

/* power and size are set once at creation. words holds (size + 31) / 32 bit words in the same
   allocation as the struct. */
struct num_set {
    uint32_t power;
    uint32_t size;
    uint32_t words[];
};

const uint8_t vyn__bit_count[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

/* Sets smaller than 32 still get one word. */
static uint32_t word_count(const num_set_t *s)
{
    /* For p = 0 the size is 1, which gives (1 + 31) / 32 = 1 word. */
    return (s->size + 31) / 32;
}

num_set_t *vyn__make_num_set(uint32_t p)
{
    /* With p at most 31 the shift stays inside 32 bits. p = 18 gives 262144 numbers in 8192 words
       (32 KiB), and calloc leaves them zeroed, so the set starts empty. */
    assert(p <= 31);
    uint32_t size = (uint32_t)1 << p;
    uint32_t words = (size + 31) / 32;
    num_set_t *s = calloc(1, sizeof *s + (size_t)words * sizeof s->words[0]);
    if (s) {
        s->power = p;
        s->size = size;
    }
    return s;
}

void vyn__num_set_free(num_set_t *s)
{
    free(s);
}

uint32_t vyn__num_set_size(const num_set_t *s)
{
    assert(s);
    return s->size;
}

int vyn__num_set_insert(num_set_t *s, uint64_t n)
{
    assert(s);
    /* The bound is the size, not the word count, so in a set of size 2 only bits 0 and 1 of its
       single word can ever be set. */
    if (n >= s->size)
        return 0;
    s->words[n / 32] |= (uint32_t)1 << (n % 32);
    return 1;
}

void vyn__num_set_remove(num_set_t *s, uint64_t n)
{
    assert(s);
    if (n < s->size)
        s->words[n / 32] &= ~((uint32_t)1 << (n % 32));
}

int vyn__num_set_contains(const num_set_t *s, uint64_t n)
{
    assert(s);
    return n < s->size && (s->words[n / 32] >> (n % 32) & 1u);
}

static uint32_t common_words(const num_set_t *a, const num_set_t *b)
{
    /* A set of power 3 and a set of power 18 share one word, so the operations below touch only
       a's first word. */
    uint32_t wa = word_count(a), wb = word_count(b);
    return wa < wb ? wa : wb;
}

num_set_t *vyn__num_set_union(num_set_t *a, const num_set_t *b)
{
    assert(a && b);
    uint32_t n = common_words(a, b);
    for (uint32_t i = 0; i < n; ++i)
        a->words[i] |= b->words[i];
    return a;
}

num_set_t *vyn__num_set_intersection(num_set_t *a, const num_set_t *b)
{
    assert(a && b);
    uint32_t n = common_words(a, b);
    for (uint32_t i = 0; i < n; ++i)
        a->words[i] &= b->words[i];
    return a;
}

num_set_t *vyn__num_set_difference(num_set_t *a, const num_set_t *b)
{
    assert(a && b);
    uint32_t n = common_words(a, b);
    for (uint32_t i = 0; i < n; ++i)
        a->words[i] &= ~b->words[i];
    return a;
}

static uint32_t word_bits(uint32_t w)
{
#if defined(__GNUC__) || defined(__clang__)
    return (uint32_t)__builtin_popcount(w);
#else
    /* Counts four bits at a time through vyn__bit_count; for example, 0xF0 gives 0 + 4 = 4. */
    uint32_t n = 0;
    for (; w; w >>= 4)
        n += vyn__bit_count[w & 0xF];
    return n;
#endif
}

uint32_t vyn__num_set_length(const num_set_t *s)
{
    assert(s);
    uint32_t total = 0, n = word_count(s);
    for (uint32_t i = 0; i < n; ++i)
        total += word_bits(s->words[i]);
    return total;
}

static uint32_t lowest_bit(uint32_t w)
{
#if defined(__GNUC__) || defined(__clang__)
    return (uint32_t)__builtin_ctz(w);
#else
    /* w must be nonzero or this loop never ends; every caller tests w before calling. */
    uint32_t b = 0;
    while (!(w & 1u)) {
        w >>= 1;
        ++b;
    }
    return b;
#endif
}

size_t vyn__num_set_to_list(const num_set_t *s, uint32_t *out, size_t max)
{
    assert(s && (out || max == 0));
    size_t written = 0;
    uint32_t n = word_count(s);
    for (uint32_t i = 0; i < n && written < max; ++i) {
        /* w &= w - 1 clears the lowest set bit, so w = 0b1100 in word 1 lists 34 and then 35.
           Stopping at max drops the later members, so a full list needs max of at least
           vyn__num_set_length. */
        for (uint32_t w = s->words[i]; w && written < max; w &= w - 1)
            out[written++] = i * 32 + lowest_bit(w);
    }
    return written;
}

void vyn__num_set_clear(num_set_t *s)
{
    assert(s);
    /* Only the bit words are zeroed; power and size stay as they were. */
    memset(s->words, 0, (size_t)word_count(s) * sizeof s->words[0]);
}

void *vyn__num_set_fold(const num_set_t *s, void *acc, num_set_fold_fn fn)
{
    assert(s && fn);
    uint32_t n = word_count(s);
    for (uint32_t i = 0; i < n; ++i) {
        /* Uses the same lowest-bit walk as vyn__num_set_to_list, with no limit on how many members
           it visits. */
        for (uint32_t w = s->words[i]; w; w &= w - 1)
            acc = fn(i * 32 + lowest_bit(w), acc);
    }
    return acc;
}

/* Value sets: the sorted song number sets stored at the words of the
 * index's trees, and their file format. */
#include "tstvalueset.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

/* ---- value sets ------------------------------------------------------------ */

struct tst_set {
    /* Number of values in use; they sit in items[0..count) in ascending order with no duplicates. */
    uint32_t count;
    /* Number of items the block has room for; grow_block doubles it when count reaches it. */
    uint32_t capacity;
    int64_t items[];
};

/* Values a pointer can carry as v * 2 + 1. */
#define SET1_MIN (INTPTR_MIN / 2)
/* Halving the pointer range leaves room for v * 2 + 1, so encoding a value in this range cannot
   overflow intptr_t. */
#define SET1_MAX (INTPTR_MAX / 2)

int vyn__tst_is_set1(const tst_set_t *s)
{
    return ((uintptr_t)s & 1u) != 0;
}

static int64_t set1_value(const tst_set_t *s)
{
    /* Arithmetic shift of the signed address bits undoes v * 2 + 1. */
    return (int64_t)((intptr_t)(uintptr_t)s >> 1);
}

/* The header plus capacity items in one allocation; capacity 0 gives a header only, and count
   always starts at 0. */
static tst_set_t *alloc_block(uint32_t capacity)
{
    tst_set_t *s = malloc(sizeof *s + (size_t)capacity * sizeof s->items[0]);
    if (s) {
        s->count = 0;
        s->capacity = capacity;
    }
    return s;
}

tst_set_t *vyn__tst_make_set(uint32_t n)
{
    return alloc_block(n);
}

tst_set_t *vyn__tst_make_set1(int64_t v)
{
    /* Out-of-range values still form a one-value set, but as a block of capacity 1, so is_set1 is
       false for them. */
    if (v < SET1_MIN || v > SET1_MAX) {
        tst_set_t *s = alloc_block(1);
        if (s)
            s->items[s->count++] = v;
        return s;
    }
    /* For example, v = 5 becomes pointer 11 and v = -3 becomes -5; both are odd, which is how
       is_set1 tells them from blocks. */
    return (tst_set_t *)((uintptr_t)(intptr_t)v * 2u + 1u);
}

void vyn__tst_set_free(tst_set_t *s)
{
    /* The single form owns no memory, and null is ignored. */
    if (s && !vyn__tst_is_set1(s))
        free(s);
}

/* Position of the first item not below v. */
static uint32_t lower_bound(const tst_set_t *s, int64_t v)
{
    /* Binary search over items; with items {2, 5, 9} and v = 6, lo moves to 2 and hi drops to 2,
       so 2 is returned, and count when every item is below v. */
    uint32_t lo = 0, hi = s->count;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (s->items[mid] < v)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

static tst_set_t *grow_block(tst_set_t *s)
{
    assert(s->capacity <= UINT32_MAX / 2);
    /* A zero capacity becomes 2, any other capacity doubles; a failed realloc returns null and
       leaves s valid. */
    uint32_t cap = s->capacity < 1 ? 2 : s->capacity * 2;
    tst_set_t *grown = realloc(s, sizeof *s + (size_t)cap * sizeof s->items[0]);
    if (grown)
        grown->capacity = cap;
    return grown;
}

tst_set_t *vyn__tst_set_insert(tst_set_t *s, int64_t v)
{
    if (!s)
        return vyn__tst_make_set1(v);
    if (vyn__tst_is_set1(s)) {
        int64_t old = set1_value(s);
        if (old == v)
            return s;
        tst_set_t *block = alloc_block(2);
        if (!block)
            return s; /* set memory is assumed; keep what we have */
        /* The smaller value goes first so the new block is sorted. */
        block->items[0] = old < v ? old : v;
        block->items[1] = old < v ? v : old;
        block->count = 2;
        return block;
    }
    /* Songs are indexed in number order, so a new value usually goes last. */
    uint32_t at;
    if (s->count == 0 || s->items[s->count - 1] < v) {
        at = s->count;
    } else if (s->items[s->count - 1] == v) {
        return s; /* the same song again */
    } else {
        /* Reached only when the last item exceeds v, so at is below count and items[at] is in
           range. */
        at = lower_bound(s, v);
        if (s->items[at] == v)
            return s;
    }
    if (s->count == s->capacity) {
        tst_set_t *grown = grow_block(s);
        /* When the block cannot grow, v is left out and the unchanged set is returned. */
        if (!grown)
            return s;
        s = grown;
    }
    /* Shifts the tail up one slot; when at equals count nothing moves. */
    memmove(&s->items[at + 1], &s->items[at], (size_t)(s->count - at) * sizeof s->items[0]);
    s->items[at] = v;
    ++s->count;
    return s;
}

int vyn__tst_set_contains(const tst_set_t *s, int64_t v)
{
    if (!s)
        return 0;
    if (vyn__tst_is_set1(s))
        return set1_value(s) == v;
    uint32_t at = lower_bound(s, v);
    return at < s->count && s->items[at] == v;
}

uint32_t vyn__tst_set_length(const tst_set_t *s)
{
    if (!s)
        return 0;
    return vyn__tst_is_set1(s) ? 1 : s->count;
}

uint32_t vyn__tst_set_capacity(const tst_set_t *s)
{
    if (!s)
        return 0;
    return vyn__tst_is_set1(s) ? 1 : s->capacity;
}

int64_t vyn__tst_set_at(const tst_set_t *s, uint32_t i)
{
    assert(s);
    if (vyn__tst_is_set1(s)) {
        assert(i == 0);
        return set1_value(s);
    }
    /* An index past count reads as 0, the same as a stored 0. */
    return i < s->count ? s->items[i] : 0;
}

tst_set_t *vyn__tst_set_insert_set(tst_set_t *s, const tst_set_t *t)
{
    uint32_t n = vyn__tst_set_length(t);
    for (uint32_t i = 0; i < n; ++i)
        s = vyn__tst_set_insert(s, vyn__tst_set_at(t, i));
    return s;
}

tst_set_t *vyn__tst_set_union(const tst_set_t *a, const tst_set_t *b)
{
    uint32_t na = vyn__tst_set_length(a), nb = vyn__tst_set_length(b);
    assert((uint64_t)na + nb <= UINT32_MAX);
    /* na + nb bounds the merged size; the result is always a block, even when empty or holding one
       value. */
    tst_set_t *u = alloc_block(na + nb);
    if (!u)
        return NULL;
    uint32_t i = 0, j = 0;
    while (i < na || j < nb) {
        int64_t v;
        if (j == nb || (i < na && vyn__tst_set_at(a, i) < vyn__tst_set_at(b, j))) {
            v = vyn__tst_set_at(a, i++);
        } else if (i == na || vyn__tst_set_at(b, j) < vyn__tst_set_at(a, i)) {
            v = vyn__tst_set_at(b, j++);
        } else {
            /* Equal values are taken once: a {1, 3} and b {3, 4} give {1, 3, 4} in a block of
               capacity 4. */
            v = vyn__tst_set_at(a, i++);
            ++j;
        }
        u->items[u->count++] = v;
    }
    return u;
}

tst_set_t *vyn__tst_set_intersection(const tst_set_t *a, const tst_set_t *b)
{
    uint32_t na = vyn__tst_set_length(a), nb = vyn__tst_set_length(b);
    /* The smaller length bounds the result, which is a block even when empty. */
    tst_set_t *x = alloc_block(na < nb ? na : nb);
    if (!x)
        return NULL;
    uint32_t i = 0, j = 0;
    while (i < na && j < nb) {
        int64_t va = vyn__tst_set_at(a, i), vb = vyn__tst_set_at(b, j);
        if (va < vb) {
            ++i;
        } else if (vb < va) {
            ++j;
        } else {
            x->items[x->count++] = va;
            ++i;
            ++j;
        }
    }
    return x;
}

int vyn__tst_set_save_to(FILE *stream, const tst_set_t *s)
{
    uint32_t n = vyn__tst_set_length(s);
    /* A null set writes count 0; the single form writes count 1 and its value. */
    int err = vyn__tst_write_u32(stream, n);
    for (uint32_t i = 0; !err && i < n; ++i)
        err = vyn__tst_write_u64(stream, (uint64_t)vyn__tst_set_at(s, i));
    return err;
}

int vyn__tst_set_load_from(tst_input_t *in, tst_set_t **s)
{
    uint32_t n;
    int err = vyn__tst_input_read_u32(in, &n);
    if (err)
        return err;
    /* Each value takes 8 bytes, so a count larger than the remaining input is rejected before
       anything is allocated; the 64-bit product cannot overflow. */
    if ((uint64_t)n * 8 > vyn__tst_input_remaining(in))
        return VYN_INDEX_E_IO;
    if (n == 0) {
        *s = NULL;
        return 0;
    }
    uint64_t raw;
    if ((err = vyn__tst_input_read_u64(in, &raw)) != 0)
        return err;
    if (n == 1) {
        /* A single stored value loads into the same form vyn__tst_make_set1 would give. */
        tst_set_t *one = vyn__tst_make_set1((int64_t)raw);
        if (!one)
            return VYN_INDEX_E_NOMEM;
        *s = one;
        return 0;
    }
    tst_set_t *block = alloc_block(n);
    if (!block)
        return VYN_INDEX_E_NOMEM;
    block->items[block->count++] = (int64_t)raw;
    for (uint32_t i = 1; i < n; ++i) {
        if ((err = vyn__tst_input_read_u64(in, &raw)) != 0)
            break;
        /* Values are compared as signed, the same order the set keeps in memory. */
        if ((int64_t)raw <= block->items[block->count - 1]) {
            err = VYN_INDEX_E_INVALID; /* a set is kept sorted and free of duplicates */
            break;
        }
        block->items[block->count++] = (int64_t)raw;
    }
    if (err) {
        /* On any failure the partial block is freed and *s is left untouched. */
        free(block);
        return err;
    }
    *s = block;
    return 0;
}

int vyn__tst_set_value_writer(FILE *stream, void *value)
{
    return vyn__tst_set_save_to(stream, value);
}

int vyn__tst_set_value_reader(tst_input_t *in, void **value)
{
    tst_set_t *s = NULL;
    int err = vyn__tst_set_load_from(in, &s);
    /* *value is written only when loading succeeds. */
    if (err == 0)
        *value = s;
    return err;
}

void vyn__tst_set_value_free(void *value)
{
    vyn__tst_set_free(value);
}

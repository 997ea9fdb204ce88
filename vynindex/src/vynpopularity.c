/* The popularity table (see vynpopularity.h for what it means).
 *
 * Each source is kept as the caller gave it, reduced to what the score
 * needs (the top list's numbers, the favourites' numbers once each, one
 * decayed weight per play); replacing a source recomputes the whole table
 * from the three.  A recomputation touches only the numbers some source
 * names, so its cost follows the sources, not the 2^18 numbers of the
 * table.  Every recomputation counts one generation, by which a handle
 * knows that its tie order (songorder.c) must be made again. */
#include "vynpopularity.h"

#include <assert.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "mediadb_internal.h"

/* Resolution of the score: a sum of s fresh plays is stored as
 * log2(1 + s) in steps of 1/4096, which keeps a single play a year old
 * apart from none and still leaves room for thousands of plays. */
#define SCORE_SCALE 4096.0

typedef struct played_song {
    int32_t num;
    double weight;
} played_song_t;

struct vyn_popularity {
    uint16_t *scores;
    /* Sum per number while recomputing, and the numbers that have one. */
    double *sums;
    uint32_t *touched;
    size_t touched_count;
    int32_t *top;
    size_t top_count;
    int32_t *favourites;
    size_t favourite_count;
    played_song_t *played;
    size_t played_count;
    uint64_t generation;
};

static int in_range(int32_t num)
{
    return num >= 0 && (uint32_t)num < VYN_INDEX_NUMBER_LIMIT;
}

vyn_popularity_t *vyn_popularity_new(void)
{
    vyn_popularity_t *p = calloc(1, sizeof *p);
    if (!p)
        return NULL;
    p->scores = calloc(VYN_INDEX_NUMBER_LIMIT, sizeof *p->scores);
    p->sums = calloc(VYN_INDEX_NUMBER_LIMIT, sizeof *p->sums);
    p->touched = malloc(VYN_INDEX_NUMBER_LIMIT * sizeof *p->touched);
    if (!p->scores || !p->sums || !p->touched) {
        vyn_popularity_free(p);
        return NULL;
    }
    return p;
}

void vyn_popularity_free(vyn_popularity_t *p)
{
    if (!p)
        return;
    free(p->scores);
    free(p->sums);
    free(p->touched);
    free(p->top);
    free(p->favourites);
    free(p->played);
    free(p);
}

/* While recomputing, a score of 1 marks a number as touched: a weight may
 * be 0 (a play too old to count), so the sum cannot tell, and a number
 * listed twice in touched would overrun it. */
static void add(vyn_popularity_t *p, int32_t num, double weight)
{
    if (p->scores[num] == 0) {
        p->scores[num] = 1;
        p->touched[p->touched_count++] = (uint32_t)num;
    }
    p->sums[num] += weight;
}

static void recompute(vyn_popularity_t *p)
{
    p->generation++;
    for (size_t i = 0; i < p->touched_count; i++) {
        p->scores[p->touched[i]] = 0;
        p->sums[p->touched[i]] = 0.0;
    }
    p->touched_count = 0;
    /* First place counts the full weight, each later one a step less, the
     * last one step.  The top list is short (a hundred songs), so a song
     * listed twice is found by looking back; it keeps its better place. */
    for (size_t i = 0; i < p->top_count; i++) {
        int32_t num = p->top[i];
        int earlier = 0;
        for (size_t j = 0; j < i && !earlier; j++)
            earlier = p->top[j] == num;
        if (!earlier)
            add(p, num,
                VYN_POPULARITY_TOP_WEIGHT * (double)(p->top_count - i) / (double)p->top_count);
    }
    for (size_t i = 0; i < p->favourite_count; i++)
        add(p, p->favourites[i], VYN_POPULARITY_FAVOURITE_WEIGHT);
    for (size_t i = 0; i < p->played_count; i++)
        add(p, p->played[i].num, p->played[i].weight);
    for (size_t i = 0; i < p->touched_count; i++) {
        uint32_t num = p->touched[i];
        double q = SCORE_SCALE * log2(1.0 + p->sums[num]);
        /* A weight too small to show still ranks the song above one
         * nobody sang. */
        if (p->sums[num] <= 0.0)
            p->scores[num] = 0;
        else if (q >= (double)VYN_POPULARITY_MAX)
            p->scores[num] = (uint16_t)VYN_POPULARITY_MAX;
        else if (q < 1.0)
            p->scores[num] = 1;
        else
            p->scores[num] = (uint16_t)lround(q);
    }
}

/* A copy of the numbers in range among the first limit; null only when
 * memory runs out. */
static int32_t *copy_numbers(const int32_t *numbers, size_t count, size_t limit, size_t *kept)
{
    if (count > limit)
        count = limit;
    int32_t *copy = malloc((count ? count : 1) * sizeof *copy);
    if (!copy)
        return NULL;
    size_t n = 0;
    for (size_t i = 0; i < count; i++)
        if (in_range(numbers[i]))
            copy[n++] = numbers[i];
    *kept = n;
    return copy;
}

int vyn_popularity_set_top_list(vyn_popularity_t *p, const int32_t *numbers, size_t count)
{
    assert(p && (numbers || count == 0));
    size_t kept = 0;
    int32_t *copy = copy_numbers(numbers, count, VYN_POPULARITY_TOP_LIMIT, &kept);
    if (!copy)
        return VYN_INDEX_E_NOMEM;
    free(p->top);
    p->top = copy;
    p->top_count = kept;
    recompute(p);
    return VYN_INDEX_OK;
}

static int compare_numbers(const void *a, const void *b)
{
    int32_t x = *(const int32_t *)a, y = *(const int32_t *)b;
    return (x > y) - (x < y);
}

int vyn_popularity_set_favourites(vyn_popularity_t *p, const int32_t *numbers, size_t count)
{
    assert(p && (numbers || count == 0));
    size_t kept = 0;
    int32_t *copy = copy_numbers(numbers, count, VYN_POPULARITY_FAVOURITE_LIMIT, &kept);
    if (!copy)
        return VYN_INDEX_E_NOMEM;
    /* Whether some list holds the song, not how many do: each number once. */
    qsort(copy, kept, sizeof *copy, compare_numbers);
    size_t unique = 0;
    for (size_t i = 0; i < kept; i++)
        if (unique == 0 || copy[unique - 1] != copy[i])
            copy[unique++] = copy[i];
    free(p->favourites);
    p->favourites = copy;
    p->favourite_count = unique;
    recompute(p);
    return VYN_INDEX_OK;
}

int vyn_popularity_set_plays(vyn_popularity_t *p, const vyn_popularity_play_t *plays, size_t count,
                             int64_t now)
{
    assert(p && (plays || count == 0));
    if (count > VYN_POPULARITY_PLAY_LIMIT)
        count = VYN_POPULARITY_PLAY_LIMIT;
    played_song_t *played = malloc((count ? count : 1) * sizeof *played);
    if (!played)
        return VYN_INDEX_E_NOMEM;
    size_t n = 0;
    for (size_t i = 0; i < count; i++) {
        if (!in_range(plays[i].num))
            continue;
        /* Ages in double: a date read from a damaged file may be anything,
         * and the difference of two such int64 values could overflow. */
        double age = (double)now - (double)plays[i].started;
        played[n].num = plays[i].num;
        played[n].weight = age <= 0.0 ? 1.0 : exp2(-age / (double)VYN_POPULARITY_HALF_LIFE);
        n++;
    }
    free(p->played);
    p->played = played;
    p->played_count = n;
    recompute(p);
    return VYN_INDEX_OK;
}

unsigned vyn_popularity_score(const vyn_popularity_t *p, int32_t num)
{
    assert(p);
    return in_range(num) ? p->scores[num] : 0;
}

uint64_t vyn__popularity_generation(const vyn_popularity_t *p)
{
    return p ? p->generation : 0;
}

void vyn_media_db_set_popularity(vyn_media_db_t *h, const vyn_popularity_t *p)
{
    assert(h);
    /* A table freed and another made may share an address and a
     * generation; an attachment is always taken for a new table. */
    vyn__song_tie_order_drop(h);
    h->popularity = p;
}

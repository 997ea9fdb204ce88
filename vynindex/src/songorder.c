/* Catalogue orders computed once per open.
 *
 * Without them every empty search would sort the whole catalogue, every
 * word search would sort its hits by title, and every song number typed
 * would compare the texts of the whole catalogue under the locale.  Each
 * order is made on first need and kept until the handle is closed; the
 * song set never changes while it is open. */
#define _POSIX_C_SOURCE 200809L
#include "songorder.h"

#include <locale.h>
#include <stdlib.h>
#include <string.h>

#include "radixsort.h"
#include "tstunicode.h"
#include "vynpopularity.h"
#include "vynsearch.h"

#define FNV_OFFSET 0xCBF29CE484222325ull
#define FNV_PRIME 0x100000001B3ull
#define XFRM_STACK_SIZE 1024

struct song_orders {
    song_filter_fields_t *listing;
    size_t listing_count;
    uint32_t *title_order;
    uint32_t *title_ranks;
    /* The tie order, and the table and generation it was made from. */
    uint32_t *tie_order;
    uint32_t *tie_ranks;
    const vyn_popularity_t *tie_table;
    uint64_t tie_generation;
    uint32_t *position_of_number; /* position + 1 per number, 0 absent */
    /* Songs grouped by a hash of their collation keys, and the locale the
     * keys were made under. */
    uint64_t *version_keys;
    uint32_t *version_order;
    char *collate_locale;
    /* 1 when every title and singer is well-formed UTF-8, -1 before the
     * check. */
    int plain_texts;
};

void vyn__song_orders_free(song_orders_t *orders)
{
    if (!orders)
        return;
    free(orders->listing);
    free(orders->title_order);
    free(orders->title_ranks);
    free(orders->tie_order);
    free(orders->tie_ranks);
    free(orders->position_of_number);
    free(orders->version_keys);
    free(orders->version_order);
    free(orders->collate_locale);
    free(orders);
}

static song_orders_t *orders_of(vyn_media_db_t *h)
{
    if (!h->orders) {
        h->orders = calloc(1, sizeof *h->orders);
        if (h->orders)
            h->orders->plain_texts = -1;
    }
    return h->orders;
}

/* Well-formed UTF-8: shortest forms, continuation bytes where due. */
static int is_well_formed(const char *text)
{
    const unsigned char *p = (const unsigned char *)text;
    while (*p) {
        unsigned c = *p++;
        if (c < 0x80)
            continue;
        int extra;
        unsigned min;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            min = 0x10000;
        } else {
            return 0;
        }
        unsigned cp = c & (0x3Fu >> extra);
        for (int i = 0; i < extra; i++, p++) {
            if ((*p & 0xC0) != 0x80)
                return 0;
            cp = (cp << 6) | (*p & 0x3Fu);
        }
        if (cp < min)
            return 0;
    }
    return 1;
}

/* For well-formed UTF-8, byte order is code-point order, and strcmp is
 * far cheaper than decoding; sorting the catalogue once takes that road
 * when every text allows it. */
static int texts_are_plain(vyn_media_db_t *h, song_orders_t *orders)
{
    if (orders->plain_texts < 0) {
        orders->plain_texts = 1;
        for (size_t i = 0; i < h->song_count && orders->plain_texts; i++) {
            const vyn_song_info_t *info = vyn__song_info_by_index(h, i);
            if (info && (!is_well_formed(info->title) || !is_well_formed(info->singer)))
                orders->plain_texts = 0;
        }
    }
    return orders->plain_texts;
}

/* ---- stable merge sort of positions with a context ---------------------- */

typedef int (*position_compare_t)(const void *context, uint32_t a, uint32_t b);

static void merge_sort(uint32_t *items, uint32_t *tmp, size_t n, position_compare_t compare,
                       const void *context)
{
    /* Bottom-up, so that no recursion depth depends on the catalogue. */
    uint32_t *src = items, *dst = tmp;
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            size_t mid = lo + width < n ? lo + width : n;
            size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                dst[k++] = compare(context, src[j], src[i]) < 0 ? src[j++] : src[i++];
            while (i < mid)
                dst[k++] = src[i++];
            while (j < hi)
                dst[k++] = src[j++];
        }
        uint32_t *swap = src;
        src = dst;
        dst = swap;
    }
    if (src != items)
        memcpy(items, src, n * sizeof *items);
}

static const char *title_at(const vyn_media_db_t *h, uint32_t position)
{
    const vyn_song_info_t *info = h->songs[position].info;
    return info ? info->title : "";
}

static const char *singer_at(const vyn_media_db_t *h, uint32_t position)
{
    const vyn_song_info_t *info = h->songs[position].info;
    return info ? info->singer : "";
}

static int compare_titles(const void *context, uint32_t a, uint32_t b)
{
    const vyn_media_db_t *h = context;
    return vyn__tst_utf8_strcmp(title_at(h, a), title_at(h, b));
}

static int compare_singers_titles(const void *context, uint32_t a, uint32_t b)
{
    const vyn_media_db_t *h = context;
    int c = vyn__tst_utf8_strcmp(singer_at(h, a), singer_at(h, b));
    return c ? c : compare_titles(context, a, b);
}

static int compare_plain_titles(const void *context, uint32_t a, uint32_t b)
{
    const vyn_media_db_t *h = context;
    return strcmp(title_at(h, a), title_at(h, b));
}

static int compare_plain_singers_titles(const void *context, uint32_t a, uint32_t b)
{
    const vyn_media_db_t *h = context;
    int c = strcmp(singer_at(h, a), singer_at(h, b));
    return c ? c : compare_plain_titles(context, a, b);
}

/* All positions, sorted; null when memory runs out. */
static uint32_t *sorted_positions(vyn_media_db_t *h, position_compare_t compare)
{
    size_t n = h->song_count;
    uint32_t *items = malloc((n ? n : 1) * sizeof *items);
    uint32_t *tmp = malloc((n ? n : 1) * sizeof *tmp);
    if (!items || !tmp) {
        free(items);
        free(tmp);
        return NULL;
    }
    for (size_t i = 0; i < n; i++) {
        /* Records are all loaded at open; fetch any the catalogue missed
         * so that they sort by their texts. */
        vyn__song_info_by_index(h, i);
        items[i] = (uint32_t)i;
    }
    merge_sort(items, tmp, n, compare, h);
    free(tmp);
    return items;
}

const song_filter_fields_t *vyn__song_listing(vyn_media_db_t *h, size_t *count)
{
    song_orders_t *orders = orders_of(h);
    if (!orders)
        return NULL;
    if (!orders->listing) {
        uint32_t *order = sorted_positions(
            h, texts_are_plain(h, orders) ? compare_plain_singers_titles : compare_singers_titles);
        song_filter_fields_t *listing =
            malloc((h->song_count ? h->song_count : 1) * sizeof *listing);
        if (!order || !listing) {
            free(order);
            free(listing);
            return NULL;
        }
        size_t n = 0;
        for (size_t i = 0; i < h->song_count; i++) {
            const vyn_song_info_t *info = h->songs[order[i]].info;
            if (!info)
                continue;
            listing[n].num = info->num;
            listing[n].type = info->type;
            listing[n].genre = info->genre;
            n++;
        }
        free(order);
        orders->listing = listing;
        orders->listing_count = n;
    }
    *count = orders->listing_count;
    return orders->listing;
}

const uint32_t *vyn__song_title_order(vyn_media_db_t *h, const uint32_t **ranks)
{
    song_orders_t *orders = orders_of(h);
    if (!orders)
        return NULL;
    if (!orders->title_order) {
        uint32_t *order =
            sorted_positions(h, texts_are_plain(h, orders) ? compare_plain_titles : compare_titles);
        uint32_t *r = malloc((h->song_count ? h->song_count : 1) * sizeof *r);
        if (!order || !r) {
            free(order);
            free(r);
            return NULL;
        }
        for (size_t i = 0; i < h->song_count; i++)
            r[order[i]] = (uint32_t)i;
        orders->title_order = order;
        orders->title_ranks = r;
    }
    if (ranks)
        *ranks = orders->title_ranks;
    return orders->title_order;
}

void vyn__song_tie_order_drop(vyn_media_db_t *h)
{
    if (!h->orders)
        return;
    free(h->orders->tie_order);
    free(h->orders->tie_ranks);
    h->orders->tie_order = NULL;
    h->orders->tie_ranks = NULL;
    h->orders->tie_table = NULL;
}

/* One radix sort of the whole catalogue, keyed by the score's complement
 * above the title rank: a few milliseconds for 60,000 songs, paid by the
 * first search after the history or the top list changed instead of by
 * every search. */
static int make_tie_order(vyn_media_db_t *h, song_orders_t *orders, const uint32_t *title_order,
                          const uint32_t *title_ranks)
{
    size_t n = h->song_count;
    uint64_t *keys = malloc(2 * (n ? n : 1) * sizeof *keys);
    uint32_t *order = malloc((n ? n : 1) * sizeof *order);
    uint32_t *ranks = malloc((n ? n : 1) * sizeof *ranks);
    if (!keys || !order || !ranks) {
        free(keys);
        free(order);
        free(ranks);
        return 0;
    }
    for (size_t i = 0; i < n; i++) {
        uint64_t score = vyn_popularity_score(h->popularity, h->songs[i].num);
        keys[i] = ((uint64_t)(VYN_POPULARITY_MAX - score) << 32) | title_ranks[i];
    }
    vyn__radix_sort_u64(keys, keys + n, n);
    for (size_t r = 0; r < n; r++) {
        uint32_t position = title_order[(uint32_t)keys[r]];
        order[r] = position;
        ranks[position] = (uint32_t)r;
    }
    free(keys);
    free(orders->tie_order);
    free(orders->tie_ranks);
    orders->tie_order = order;
    orders->tie_ranks = ranks;
    orders->tie_table = h->popularity;
    orders->tie_generation = vyn__popularity_generation(h->popularity);
    return 1;
}

const uint32_t *vyn__song_tie_order(vyn_media_db_t *h, const uint32_t **ranks)
{
    const uint32_t *title_ranks = NULL;
    const uint32_t *title_order = vyn__song_title_order(h, &title_ranks);
    if (!title_order)
        return NULL;
    if (!h->popularity) {
        if (ranks)
            *ranks = title_ranks;
        return title_order;
    }
    song_orders_t *orders = h->orders;
    if (!orders->tie_order || orders->tie_table != h->popularity ||
        orders->tie_generation != vyn__popularity_generation(h->popularity)) {
        if (!make_tie_order(h, orders, title_order, title_ranks))
            return NULL;
    }
    if (ranks)
        *ranks = orders->tie_ranks;
    return orders->tie_order;
}

uint32_t vyn__song_position_of_number(vyn_media_db_t *h, uint32_t number)
{
    if (number >= VYN_INDEX_NUMBER_LIMIT)
        return SONG_POSITION_NONE;
    song_orders_t *orders = orders_of(h);
    if (!orders)
        return SONG_POSITION_NONE;
    if (!orders->position_of_number) {
        uint32_t *table = calloc(VYN_INDEX_NUMBER_LIMIT, sizeof *table);
        if (!table)
            return SONG_POSITION_NONE;
        for (size_t i = 0; i < h->song_count; i++) {
            int32_t n = h->songs[i].num;
            if (n >= 0 && (uint32_t)n < VYN_INDEX_NUMBER_LIMIT)
                table[n] = (uint32_t)i + 1;
        }
        orders->position_of_number = table;
    }
    uint32_t entry = orders->position_of_number[number];
    return entry ? entry - 1 : SONG_POSITION_NONE;
}

/* ---- versions ------------------------------------------------------------
 * strcoll(a, b) == 0 exactly when the strxfrm forms of a and b are equal,
 * so songs that collate equal share a hash of their strxfrm forms.  The
 * hash only narrows the search; equality is still decided by strcoll. */

static uint64_t hash_bytes(uint64_t hash, const char *bytes, size_t length)
{
    for (size_t i = 0; i < length; i++) {
        hash ^= (unsigned char)bytes[i];
        hash *= FNV_PRIME;
    }
    return hash;
}

/* Hash of the collation key of text; 0 and *ok cleared on failure. */
static uint64_t hash_collation_key(uint64_t hash, const char *text, int *ok)
{
    char stack[XFRM_STACK_SIZE];
    size_t length = strxfrm(stack, text, sizeof stack);
    if (length < sizeof stack)
        return hash_bytes(hash, stack, length);
    char *heap = malloc(length + 1);
    if (!heap) {
        *ok = 0;
        return 0;
    }
    strxfrm(heap, text, length + 1);
    hash = hash_bytes(hash, heap, length);
    free(heap);
    return hash;
}

static int compare_version_keys(const void *context, uint32_t a, uint32_t b)
{
    const uint64_t *keys = context;
    return (keys[a] > keys[b]) - (keys[a] < keys[b]);
}

static void drop_version_groups(song_orders_t *orders)
{
    free(orders->version_keys);
    free(orders->version_order);
    free(orders->collate_locale);
    orders->version_keys = NULL;
    orders->version_order = NULL;
    orders->collate_locale = NULL;
}

static int make_version_groups(vyn_media_db_t *h, song_orders_t *orders, const char *locale)
{
    size_t n = h->song_count ? h->song_count : 1;
    uint64_t *keys = malloc(n * sizeof *keys);
    uint32_t *order = malloc(n * sizeof *order);
    uint32_t *tmp = malloc(n * sizeof *tmp);
    char *name = strdup(locale);
    int ok = keys && order && tmp && name;
    for (size_t i = 0; ok && i < h->song_count; i++) {
        const vyn_song_info_t *info = vyn__song_info_by_index(h, i);
        uint64_t hash = FNV_OFFSET;
        if (info) {
            hash = hash_collation_key(hash, info->title, &ok);
            hash = hash_bytes(hash, "", 1);
            hash = hash_collation_key(hash, info->singer, &ok);
        }
        keys[i] = hash;
        order[i] = (uint32_t)i;
    }
    if (ok)
        merge_sort(order, tmp, h->song_count, compare_version_keys, keys);
    free(tmp);
    if (!ok) {
        free(keys);
        free(order);
        free(name);
        return 0;
    }
    orders->version_keys = keys;
    orders->version_order = order;
    orders->collate_locale = name;
    return 1;
}

size_t vyn__song_versions(vyn_media_db_t *h, size_t position, int64_t *out, size_t max)
{
    song_orders_t *orders = orders_of(h);
    const char *locale = setlocale(LC_COLLATE, NULL);
    if (!orders || !locale)
        return (size_t)-1;
    if (orders->collate_locale && strcmp(orders->collate_locale, locale) != 0)
        drop_version_groups(orders);
    if (!orders->version_keys && !make_version_groups(h, orders, locale))
        return (size_t)-1;

    const vyn_song_info_t *song = vyn__song_info_by_index(h, position);
    if (!song)
        return 0;
    /* The group's first member, by bisection over the hash order; within
     * the group positions ascend, which is number order. */
    uint64_t key = orders->version_keys[position];
    size_t lo = 0, hi = h->song_count;
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (orders->version_keys[orders->version_order[mid]] < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    size_t found = 0;
    for (size_t i = lo; i < h->song_count && found < max; i++) {
        uint32_t other = orders->version_order[i];
        if (orders->version_keys[other] != key)
            break;
        const vyn_song_info_t *info = vyn__song_info_by_index(h, other);
        if (info && strcoll(info->title, song->title) == 0 &&
            strcoll(info->singer, song->singer) == 0)
            out[found++] = info->num;
    }
    return found;
}

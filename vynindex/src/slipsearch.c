/* The slip search: an edit distance automaton walked over the word tree.
 *
 * The walk is depth first and iterative (a damaged cache may hold any
 * shape of tree).  Row k of the table belongs to the path of k characters
 * that leads to the node being looked at; siblings of a node (its lo and hi
 * links) share the same parent row, so the rows live in one array indexed
 * by depth, and a node's eq subtree is finished before its siblings are
 * taken from the stack and overwrite the row below. */
#include "slipsearch.h"

#include <stdlib.h>
#include <string.h>

#include "tstunicode.h"

typedef struct slip_item {
    const tst_node_t *node;
    uint32_t depth;
} slip_item_t;

typedef struct slip_walk {
    slip_item_t *items;
    size_t count;
    size_t capacity;
} slip_walk_t;

static int slip_push(slip_walk_t *w, const tst_node_t *node, uint32_t depth)
{
    if (w->count == w->capacity) {
        size_t cap = w->capacity ? w->capacity * 2 : 256;
        slip_item_t *grown = realloc(w->items, cap * sizeof *grown);
        if (!grown)
            return VYN_INDEX_E_NOMEM;
        w->items = grown;
        w->capacity = cap;
    }
    w->items[w->count].node = node;
    w->items[w->count].depth = depth;
    ++w->count;
    return 0;
}

static uint8_t min3(uint8_t a, uint8_t b, uint8_t c)
{
    uint8_t m = a < b ? a : b;
    return m < c ? m : c;
}

int vyn__slip_search(const tst_t *tree, const char *key, int distance, void *context,
                     tst_search_callback_t callback)
{
    if (distance < 1 || distance > 2)
        return VYN_INDEX_E_INVALID;
    int32_t q[SLIP_MAX_WORD];
    size_t n = 0;
    const char *cursor = key;
    int32_t c;
    while ((c = vyn__tst_utf8_getc(&cursor)) != 0) {
        if (n == SLIP_MAX_WORD)
            return VYN_INDEX_E_INVALID;
        q[n++] = c;
    }
    if (n == 0)
        return VYN_INDEX_E_INVALID;
    if (!tree->root)
        return 0;

    /* A word longer than the key by more than the distance cannot be
     * within it, so the walk never goes deeper than that. */
    const size_t max_depth = n + (size_t)distance;
    const size_t width = n + 1;
    uint8_t rows[(SLIP_MAX_WORD + 3) * (SLIP_MAX_WORD + 1)];
    int32_t chars[SLIP_MAX_WORD + 3];
    for (size_t j = 0; j <= n; ++j)
        rows[j] = (uint8_t)j;
    chars[0] = 0;

    slip_walk_t walk = {NULL, 0, 0};
    int err = slip_push(&walk, tree->root, 0);
    while (!err && walk.count > 0) {
        slip_item_t item = walk.items[--walk.count];
        const tst_node_t *node = item.node;
        size_t k = item.depth;
        if (node->lo)
            err = slip_push(&walk, node->lo, (uint32_t)k);
        if (!err && node->hi)
            err = slip_push(&walk, node->hi, (uint32_t)k);
        if (err)
            break;
        const uint8_t *parent = rows + k * width;
        if (node->ch == 0) {
            if (parent[n] <= distance && callback)
                callback(context, node->value);
            continue;
        }
        if (k + 1 > max_depth || !node->eq)
            continue;
        uint8_t *row = rows + (k + 1) * width;
        const uint8_t *grand = k > 0 ? rows + (k - 1) * width : NULL;
        int32_t ch = node->ch;
        row[0] = (uint8_t)(k + 1);
        uint8_t best = row[0];
        for (size_t j = 1; j <= n; ++j) {
            uint8_t cost = q[j - 1] == ch ? 0 : 1;
            uint8_t v = min3((uint8_t)(parent[j] + 1), (uint8_t)(row[j - 1] + 1),
                             (uint8_t)(parent[j - 1] + cost));
            /* Two neighbours typed the other way round. */
            if (grand && j > 1 && ch == q[j - 2] && chars[k] == q[j - 1] && grand[j - 2] + 1 < v)
                v = (uint8_t)(grand[j - 2] + 1);
            row[j] = v;
            if (v < best)
                best = v;
        }
        chars[k + 1] = ch;
        if (best <= distance)
            err = slip_push(&walk, node->eq, (uint32_t)(k + 1));
    }
    free(walk.items);
    return err;
}

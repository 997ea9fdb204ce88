/* Ternary search tree over code points: its nodes, insert and searches.
 *
 * A word is a path of eq steps through its characters ending in a terminal
 * node (character 0) whose eq field holds the word's value.  Nodes come from
 * 4094-node chunks, so building the index over a whole catalogue costs a few
 * hundred allocations instead of millions, and freeing it is one pass over
 * the chunks.
 *
 * No walk here recurses: words are arbitrary catalogue text, and the tree is
 * read back from a cache file that may be damaged, so the depth of a walk is
 * whatever the data says.  Walks that need to come back keep their own stack
 * on the heap (a small one on the C stack covers ordinary trees). */
#include "tsttree.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "tsttree_internal.h"
#include "tstunicode.h"

struct tst_chunk {
    tst_chunk_t *next;
    size_t capacity; /* bytes of node space */
    size_t used;     /* bytes of node space handed out */
    tst_node_t nodes[];
};

_Static_assert(sizeof(tst_node_t) == 32 || sizeof(void *) != 8, "tree nodes are 32 bytes");
_Static_assert(TST_CHUNK_NODES * 32 + 24 <= TST_CHUNK_BYTES, "chunk size");

/* ---- walk stacks ---------------------------------------------------------- */

void vyn__tst_walk_init(walk_stack_t *s)
{
    s->items = s->inline_items;
    s->count = 0;
    s->capacity = WALK_INLINE_ITEMS;
}

void vyn__tst_walk_done(walk_stack_t *s)
{
    if (s->items != s->inline_items)
        free(s->items);
}

int vyn__tst_walk_push(walk_stack_t *s, walk_item_t item)
{
    if (s->count == s->capacity) {
        size_t cap = s->capacity * 2;
        walk_item_t *grown;
        if (s->items == s->inline_items) {
            grown = malloc(cap * sizeof *grown);
            if (grown)
                memcpy(grown, s->items, s->count * sizeof *grown);
        } else {
            grown = realloc(s->items, cap * sizeof *grown);
        }
        if (!grown)
            return VYN_INDEX_E_NOMEM;
        s->items = grown;
        s->capacity = cap;
    }
    s->items[s->count++] = item;
    return 0;
}

walk_item_t vyn__tst_walk_item(tst_node_t *node, int phase)
{
    walk_item_t item = {node, NULL, 0, 0, phase};
    return item;
}

/* ---- nodes ---------------------------------------------------------------- */

static tst_node_t *chunk_allocator(tst_t *tree)
{
    tst_chunk_t *chunk = tree->chunks;
    if (!chunk || chunk->used + sizeof(tst_node_t) > chunk->capacity) {
        chunk = malloc(TST_CHUNK_BYTES);
        if (!chunk)
            return NULL;
        chunk->next = tree->chunks;
        chunk->capacity = TST_CHUNK_NODES * sizeof(tst_node_t);
        chunk->used = 0;
        tree->chunks = chunk;
    }
    tst_node_t *node = &chunk->nodes[chunk->used / sizeof(tst_node_t)];
    chunk->used += sizeof(tst_node_t);
    ++tree->node_count;
    return node;
}

tst_node_t *vyn__tst_new_node(tst_t *tree, int32_t ch)
{
    tst_node_t *node = tree->allocator(tree);
    if (node) {
        node->ch = ch;
        node->eq = NULL;
        node->lo = NULL;
        node->hi = NULL;
    }
    return node;
}

/* ---- insert cache -----------------------------------------------------------
 * Building the index inserts every word of every lyric; most are words met
 * many times before, and a walk down the tree for each of them is a chain
 * of cache misses.  A direct-mapped table from a word's bytes to its
 * terminal node turns a repeated word into one lookup.  The terminal of a
 * given key never changes (nodes are never freed or moved), so the tree
 * ends up exactly as without the table. */

/* A tree past one chunk gets the small table, a tree past 2^18 nodes the
 * large one (the lyrics of a whole catalogue): 2 MB and 8 MB. */
#define INSERT_CACHE_SMALL 32768u
#define INSERT_CACHE_LARGE 131072u
#define INSERT_CACHE_LARGE_FROM 262144u
#define INSERT_CACHE_KEY 52

typedef struct cache_slot {
    tst_node_t *terminal;
    uint32_t hash;
    uint32_t len;
    char key[INSERT_CACHE_KEY];
} cache_slot_t;

struct tst_insert_cache {
    uint32_t slot_count;
    cache_slot_t slots[];
};

/* Makes sure a tree of this size has its table; a lost allocation only
 * means no table. */
static void cache_prepare(tst_t *tree)
{
    struct tst_insert_cache *cache = tree->insert_cache;
    uint32_t want = tree->node_count > INSERT_CACHE_LARGE_FROM ? INSERT_CACHE_LARGE
                    : tree->node_count > TST_CHUNK_NODES       ? INSERT_CACHE_SMALL
                                                               : 0;
    if (want == 0 || (cache && cache->slot_count >= want))
        return;
    struct tst_insert_cache *grown = calloc(1, sizeof *grown + want * sizeof grown->slots[0]);
    if (!grown)
        return;
    grown->slot_count = want;
    free(cache);
    tree->insert_cache = grown;
}

/* FNV-1a over the key's bytes; also gives the byte length. */
static uint32_t key_hash(const char *key, size_t *len)
{
    uint32_t h = 2166136261u;
    const unsigned char *p = (const unsigned char *)key;
    for (; *p; ++p)
        h = (h ^ *p) * 16777619u;
    *len = (size_t)(p - (const unsigned char *)key);
    return h;
}

static cache_slot_t *cache_slot(const tst_t *tree, uint32_t hash)
{
    struct tst_insert_cache *cache = tree->insert_cache;
    return &cache->slots[hash & (cache->slot_count - 1)];
}

static tst_node_t *cache_find(const tst_t *tree, const char *key, uint32_t hash, size_t len)
{
    const cache_slot_t *slot = cache_slot(tree, hash);
    if (slot->terminal && slot->hash == hash && slot->len == len &&
        memcmp(slot->key, key, len) == 0)
        return slot->terminal;
    return NULL;
}

static void cache_store(tst_t *tree, const char *key, uint32_t hash, size_t len,
                        tst_node_t *terminal)
{
    cache_slot_t *slot = cache_slot(tree, hash);
    slot->terminal = terminal;
    slot->hash = hash;
    slot->len = (uint32_t)len;
    memcpy(slot->key, key, len);
}

void vyn__tst_release_insert_cache(tst_t *tree)
{
    assert(tree);
    free(tree->insert_cache);
    tree->insert_cache = NULL;
}

/* The character at *cursor without consuming it. */
static int32_t peek_char(const tst_t *tree, const char *cursor)
{
    return tree->getc_fn(&cursor);
}

/* ---- tree ----------------------------------------------------------------- */

tst_t *vyn__tst_make(uint32_t options)
{
    tst_t *tree = calloc(1, sizeof *tree);
    if (!tree)
        return NULL;
    tree->options = options;
    if (options & TST_OPTION_UTF8) {
        tree->strlen_fn = vyn__tst_utf8_strlen;
        tree->getc_fn = vyn__tst_utf8_getc;
    } else {
        tree->strlen_fn = vyn__tst_local_strlen;
        tree->getc_fn = vyn__tst_local_getc;
    }
    tree->allocator = chunk_allocator;
    return tree;
}

void vyn__tst_free(tst_t *tree, tst_value_free_t value_free)
{
    if (!tree)
        return;
    if (!value_free)
        value_free = free;
    tst_chunk_t *chunk = tree->chunks;
    while (chunk) {
        tst_chunk_t *next = chunk->next;
        size_t n = chunk->used / sizeof(tst_node_t);
        for (size_t i = 0; i < n; ++i) {
            tst_node_t *node = &chunk->nodes[i];
            if (node->ch == 0 && node->value)
                value_free(node->value);
        }
        free(chunk);
        chunk = next;
    }
    free(tree->insert_cache);
    free(tree);
}

uint32_t vyn__tst_options(const tst_t *tree)
{
    assert(tree);
    return tree->options;
}

/* Walks from the root to key's terminal node, adding what is missing;
 * null when node memory runs out. */
static tst_node_t *insert_walk(tst_t *tree, const char *key)
{
    tst_node_t **link = &tree->root;
    const char *cursor = key;
    for (;;) {
        const char *next = cursor;
        int32_t c = tree->getc_fn(&next);
        tst_node_t *node = *link;
        if (!node) {
            node = vyn__tst_new_node(tree, c);
            if (!node)
                return NULL;
            *link = node;
        }
        if (c < node->ch) {
            link = &node->lo;
        } else if (c > node->ch) {
            link = &node->hi;
        } else if (c != 0) {
            cursor = next;
            link = &node->eq;
        } else {
            return node;
        }
    }
}

int vyn__tst_insert(tst_t *tree, const char *key, void *value, tst_combine_t combine)
{
    assert(tree && key);
    cache_prepare(tree);
    size_t len = 0;
    uint32_t hash = 0;
    int cacheable = 0;
    tst_node_t *terminal = NULL;
    if (tree->insert_cache) {
        hash = key_hash(key, &len);
        cacheable = len <= INSERT_CACHE_KEY;
        if (cacheable)
            terminal = cache_find(tree, key, hash, len);
    }
    if (!terminal) {
        terminal = insert_walk(tree, key);
        /* Node memory is assumed to be there; without it the word cannot
         * be stored, and the tree keeps what it had. */
        if (!terminal)
            return 1;
        if (cacheable)
            cache_store(tree, key, hash, len, terminal);
    }
    tree->latest_terminal = terminal;
    terminal->value = combine ? combine(terminal->value, value) : value;
    return 1;
}

static void report(tst_t *tree, void *value)
{
    if (tree->search_callback)
        tree->search_callback(tree->search_context, value);
}

static int exact_search(tst_t *tree, const char *key)
{
    tst_node_t *node = tree->root;
    int32_t c = tree->getc_fn(&key);
    while (node) {
        if (c < node->ch) {
            node = node->lo;
        } else if (c > node->ch) {
            node = node->hi;
        } else if (c == 0) {
            report(tree, node->value);
            return 1;
        } else {
            c = tree->getc_fn(&key);
            node = node->eq;
        }
    }
    return 0;
}

/* In order: lo subtree, then the eq subtree (or the value of a terminal
 * node), then hi subtree; this gives the words in code-point order. */
/* Reports every word below root in order, but for the terminal skip. */
static void visit_in_order(tst_t *tree, tst_node_t *root, const tst_node_t *skip)
{
    walk_stack_t stack;
    vyn__tst_walk_init(&stack);
    if (vyn__tst_walk_push(&stack, vyn__tst_walk_item(root, 0)) != 0)
        return;
    while (stack.count > 0) {
        walk_item_t item = stack.items[--stack.count];
        tst_node_t *node = item.node;
        if (item.phase == 0) {
            /* Pushed in reverse: lo comes off first. */
            if ((node->hi && vyn__tst_walk_push(&stack, vyn__tst_walk_item(node->hi, 0)) != 0) ||
                vyn__tst_walk_push(&stack, vyn__tst_walk_item(node, 1)) != 0 ||
                (node->lo && vyn__tst_walk_push(&stack, vyn__tst_walk_item(node->lo, 0)) != 0))
                break;
        } else if (node->ch == 0) {
            if (node != skip)
                report(tree, node->value);
        } else if (node->eq && vyn__tst_walk_push(&stack, vyn__tst_walk_item(node->eq, 0)) != 0) {
            break;
        }
    }
    vyn__tst_walk_done(&stack);
}

static int prefix_search(tst_t *tree, const char *key, int longer_only)
{
    size_t key_len = tree->strlen_fn(key);
    size_t matched = 0;
    tst_node_t *rest = NULL;
    tst_node_t *node = tree->root;
    int32_t c = tree->getc_fn(&key);
    while (node) {
        if (c < node->ch) {
            node = node->lo;
        } else if (c > node->ch) {
            node = node->hi;
        } else {
            ++matched;
            if (c == 0)
                break;
            rest = node->eq;
            c = tree->getc_fn(&key);
            node = node->eq;
        }
    }
    /* A walk that matched the terminator stopped on the key's own word. */
    const tst_node_t *own = node && c == 0 ? node : NULL;
    if (rest && matched >= key_len)
        visit_in_order(tree, rest, longer_only ? own : NULL);
    return matched > 0;
}

/* Every word that differs from key in at most d positions, a missing
 * character on either side counting as a difference.  At each node: lo,
 * then hi, then the node itself, as the recursive form would do it. */
static void near_search(tst_t *tree, const char *key, int32_t d)
{
    uint32_t key_len = (uint32_t)tree->strlen_fn(key);
    walk_stack_t stack;
    vyn__tst_walk_init(&stack);
    walk_item_t first = {tree->root, key, 0, d, 0};
    if (!tree->root || vyn__tst_walk_push(&stack, first) != 0)
        return;
    while (stack.count > 0) {
        walk_item_t item = stack.items[--stack.count];
        tst_node_t *node = item.node;
        int32_t c = peek_char(tree, item.key);
        if (item.phase == 0) {
            walk_item_t self = item;
            self.phase = 1;
            if (vyn__tst_walk_push(&stack, self) != 0)
                break;
            if ((item.d > 0 || c > node->ch) && node->hi) {
                walk_item_t hi = item;
                hi.node = node->hi;
                if (vyn__tst_walk_push(&stack, hi) != 0)
                    break;
            }
            if ((item.d > 0 || c < node->ch) && node->lo) {
                walk_item_t lo = item;
                lo.node = node->lo;
                if (vyn__tst_walk_push(&stack, lo) != 0)
                    break;
            }
        } else if (node->ch == 0) {
            if ((int64_t)key_len - item.consumed <= item.d)
                report(tree, node->value);
        } else {
            walk_item_t eq = item;
            eq.phase = 0;
            eq.node = node->eq;
            if (c != 0) {
                tree->getc_fn(&eq.key);
                ++eq.consumed;
            }
            if (c != node->ch)
                --eq.d;
            if (eq.node && eq.d >= 0 && vyn__tst_walk_push(&stack, eq) != 0)
                break;
        }
    }
    vyn__tst_walk_done(&stack);
}

int vyn__tst_search(tst_t *tree, const char *key, int mode, void *context,
                    tst_search_callback_t callback)
{
    assert(tree && key);
    tree->search_context = context;
    tree->search_callback = callback;
    int result = 0;
    if (mode & TST_SEARCH_EXACT)
        result = exact_search(tree, key);
    else if (mode & TST_SEARCH_PREFIX)
        result = prefix_search(tree, key, (mode & TST_SEARCH_LONGER) != 0);
    else if (mode & TST_SEARCH_NEAR)
        near_search(tree, key, mode & TST_SEARCH_DISTANCE_MASK);
    tree->search_context = NULL;
    tree->search_callback = NULL;
    return result;
}

/* Ternary search tree over code points, and its file format.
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
#include "tstset.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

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

/* One pending step of a walk: a node and what is left to do with it.  The
 * near search also carries the key position and the distance left. */
typedef struct walk_item {
    tst_node_t *node;
    const char *key;
    uint32_t consumed;
    int32_t d;
    int phase;
} walk_item_t;

#define WALK_INLINE_ITEMS 256

typedef struct walk_stack {
    walk_item_t *items;
    size_t count;
    size_t capacity;
    walk_item_t inline_items[WALK_INLINE_ITEMS];
} walk_stack_t;

static void walk_init(walk_stack_t *s)
{
    s->items = s->inline_items;
    s->count = 0;
    s->capacity = WALK_INLINE_ITEMS;
}

static void walk_done(walk_stack_t *s)
{
    if (s->items != s->inline_items)
        free(s->items);
}

/* 0, or 12 when the stack cannot grow. */
static int walk_push(walk_stack_t *s, walk_item_t item)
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
            return 12;
        s->items = grown;
        s->capacity = cap;
    }
    s->items[s->count++] = item;
    return 0;
}

static walk_item_t walk_item(tst_node_t *node, int phase)
{
    walk_item_t item = { node, NULL, 0, 0, phase };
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

static tst_node_t *new_node(tst_t *tree, int32_t ch)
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
    if (slot->terminal && slot->hash == hash && slot->len == len && memcmp(slot->key, key, len) == 0)
        return slot->terminal;
    return NULL;
}

static void cache_store(tst_t *tree, const char *key, uint32_t hash, size_t len, tst_node_t *terminal)
{
    cache_slot_t *slot = cache_slot(tree, hash);
    slot->terminal = terminal;
    slot->hash = hash;
    slot->len = (uint32_t)len;
    memcpy(slot->key, key, len);
}

void tst_release_insert_cache(tst_t *tree)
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

tst_t *tst_make(uint32_t options)
{
    tst_t *tree = calloc(1, sizeof *tree);
    if (!tree)
        return NULL;
    tree->options = options;
    if (options & TST_OPTION_UTF8) {
        tree->strlen_fn = tst_utf8_strlen;
        tree->getc_fn = tst_utf8_getc;
    } else {
        tree->strlen_fn = tst_local_strlen;
        tree->getc_fn = tst_local_getc;
    }
    tree->allocator = chunk_allocator;
    return tree;
}

void tst_free(tst_t *tree, tst_value_free_t value_free)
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

uint32_t tst_options(const tst_t *tree)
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
            node = new_node(tree, c);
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

int tst_insert(tst_t *tree, const char *key, void *value, tst_combine_t combine)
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
    walk_init(&stack);
    if (walk_push(&stack, walk_item(root, 0)) != 0)
        return;
    while (stack.count > 0) {
        walk_item_t item = stack.items[--stack.count];
        tst_node_t *node = item.node;
        if (item.phase == 0) {
            /* Pushed in reverse: lo comes off first. */
            if ((node->hi && walk_push(&stack, walk_item(node->hi, 0)) != 0)
                || walk_push(&stack, walk_item(node, 1)) != 0
                || (node->lo && walk_push(&stack, walk_item(node->lo, 0)) != 0))
                break;
        } else if (node->ch == 0) {
            if (node != skip)
                report(tree, node->value);
        } else if (node->eq && walk_push(&stack, walk_item(node->eq, 0)) != 0) {
            break;
        }
    }
    walk_done(&stack);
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
    walk_init(&stack);
    walk_item_t first = { tree->root, key, 0, d, 0 };
    if (!tree->root || walk_push(&stack, first) != 0)
        return;
    while (stack.count > 0) {
        walk_item_t item = stack.items[--stack.count];
        tst_node_t *node = item.node;
        int32_t c = peek_char(tree, item.key);
        if (item.phase == 0) {
            walk_item_t self = item;
            self.phase = 1;
            if (walk_push(&stack, self) != 0)
                break;
            if ((item.d > 0 || c > node->ch) && node->hi) {
                walk_item_t hi = item;
                hi.node = node->hi;
                if (walk_push(&stack, hi) != 0)
                    break;
            }
            if ((item.d > 0 || c < node->ch) && node->lo) {
                walk_item_t lo = item;
                lo.node = node->lo;
                if (walk_push(&stack, lo) != 0)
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
            if (eq.node && eq.d >= 0 && walk_push(&stack, eq) != 0)
                break;
        }
    }
    walk_done(&stack);
}

int tst_search(tst_t *tree, const char *key, int mode, void *context,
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

/* ---- bounded input and little-endian fields --------------------------------- */

void tst_input_from_stream(tst_input_t *in, FILE *stream, uint64_t limit)
{
    in->stream = stream;
    in->data = NULL;
    in->remaining = limit;
}

void tst_input_from_buffer(tst_input_t *in, const void *data, size_t size)
{
    in->stream = NULL;
    in->data = data;
    in->remaining = size;
}

uint64_t tst_input_remaining(const tst_input_t *in)
{
    return in->remaining;
}

int tst_input_read(tst_input_t *in, void *dst, size_t n)
{
    if (n > in->remaining) {
        in->remaining = 0;
        return 5;
    }
    if (n == 0)
        return 0;
    if (in->stream) {
        if (fread(dst, 1, n, in->stream) != n) {
            in->remaining = 0;
            return 5;
        }
    } else {
        memcpy(dst, in->data, n);
        in->data += n;
    }
    in->remaining -= n;
    return 0;
}

static uint32_t get_u32(const unsigned char *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static uint64_t get_u64(const unsigned char *p)
{
    return (uint64_t)get_u32(p) | (uint64_t)get_u32(p + 4) << 32;
}

static void put_u32(unsigned char *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (unsigned char)(v >> (8 * i));
}

static void put_u64(unsigned char *p, uint64_t v)
{
    put_u32(p, (uint32_t)v);
    put_u32(p + 4, (uint32_t)(v >> 32));
}

int tst_input_read_u32(tst_input_t *in, uint32_t *value)
{
    unsigned char b[4];
    int err = tst_input_read(in, b, sizeof b);
    if (err == 0)
        *value = get_u32(b);
    return err;
}

int tst_input_read_u64(tst_input_t *in, uint64_t *value)
{
    unsigned char b[8];
    int err = tst_input_read(in, b, sizeof b);
    if (err == 0)
        *value = get_u64(b);
    return err;
}

static int write_bytes(FILE *stream, const void *data, size_t n)
{
    return fwrite(data, 1, n, stream) == n ? 0 : 5;
}

int tst_write_u32(FILE *stream, uint32_t value)
{
    unsigned char b[4];
    put_u32(b, value);
    return write_bytes(stream, b, sizeof b);
}

int tst_write_u64(FILE *stream, uint64_t value)
{
    unsigned char b[8];
    put_u64(b, value);
    return write_bytes(stream, b, sizeof b);
}

/* ---- tree file ------------------------------------------------------------ */

/* Links are written as 1 or 0 rather than as addresses: the reader only
 * tests them against zero, and the same tree then always gives the same
 * bytes (and no heap addresses end up on disk). */
static int write_node(FILE *stream, const tst_node_t *node)
{
    unsigned char b[TST_FILE_NODE_SIZE] = { 0 };
    put_u32(b, (uint32_t)node->ch);
    put_u64(b + 8, node->ch != 0 && node->eq != NULL);
    put_u64(b + 16, node->lo != NULL);
    put_u64(b + 24, node->hi != NULL);
    return write_bytes(stream, b, sizeof b);
}

int tst_save_to(const tst_t *tree, FILE *stream, tst_value_writer_t value_writer)
{
    assert(tree && stream && value_writer);
    unsigned char header[TST_FILE_HEADER_SIZE];
    memcpy(header, TST_FILE_MAGIC, 4);
    put_u32(header + 4, tree->options);
    put_u32(header + 8, tree->root ? (uint32_t)tree->node_count : 0);
    int err = write_bytes(stream, header, sizeof header);
    if (err || !tree->root)
        return err;

    /* Pre-order: the node, its lo subtree, its value or eq subtree, its hi
     * subtree.  Phase 0 writes a node, phase 1 writes a terminal value. */
    walk_stack_t stack;
    walk_init(&stack);
    err = walk_push(&stack, walk_item(tree->root, 0));
    while (!err && stack.count > 0) {
        walk_item_t item = stack.items[--stack.count];
        tst_node_t *node = item.node;
        if (item.phase == 1) {
            err = value_writer(stream, node->value);
            continue;
        }
        err = write_node(stream, node);
        if (!err && node->hi)
            err = walk_push(&stack, walk_item(node->hi, 0));
        if (!err && node->ch == 0)
            err = walk_push(&stack, walk_item(node, 1));
        else if (!err && node->eq)
            err = walk_push(&stack, walk_item(node->eq, 0));
        if (!err && node->lo)
            err = walk_push(&stack, walk_item(node->lo, 0));
    }
    walk_done(&stack);
    return err;
}

/* One pending read of the loader: a node record that goes into *link, or
 * (value_of set) the value of that terminal node. */
typedef struct load_item {
    tst_node_t **link;
    tst_node_t *value_of;
} load_item_t;

typedef struct load_stack {
    load_item_t *items;
    size_t count;
    size_t capacity;
} load_stack_t;

static int load_push(load_stack_t *s, tst_node_t **link, tst_node_t *value_of)
{
    if (s->count == s->capacity) {
        size_t cap = s->capacity ? s->capacity * 2 : 64;
        load_item_t *grown = realloc(s->items, cap * sizeof *grown);
        if (!grown)
            return 12;
        s->items = grown;
        s->capacity = cap;
    }
    s->items[s->count].link = link;
    s->items[s->count].value_of = value_of;
    ++s->count;
    return 0;
}

/* Reads the nodes of a tree whose header announced count nodes.  Every
 * record read is one node, and a record costs 32 bytes of input, so what is
 * allocated stays in proportion to the input however the links are set.
 * The stack only holds reads still owed, at most three per node read. */
static int load_nodes(tst_t *tree, tst_input_t *in, uint32_t count,
                      tst_value_reader_t value_reader)
{
    load_stack_t stack = { NULL, 0, 0 };
    uint64_t read = 0;
    int err = load_push(&stack, &tree->root, NULL);
    while (!err && stack.count > 0) {
        load_item_t item = stack.items[--stack.count];
        if (item.value_of) {
            err = value_reader(in, &item.value_of->value);
            continue;
        }
        if (read == count) {
            err = 22; /* more nodes linked than the header announced */
            break;
        }
        unsigned char b[TST_FILE_NODE_SIZE];
        err = tst_input_read(in, b, sizeof b);
        if (err)
            break;
        tst_node_t *node = new_node(tree, (int32_t)get_u32(b));
        if (!node) {
            err = 12;
            break;
        }
        ++read;
        *item.link = node;
        int has_eq = get_u64(b + 8) != 0;
        int has_lo = get_u64(b + 16) != 0;
        int has_hi = get_u64(b + 24) != 0;
        if (has_hi)
            err = load_push(&stack, &node->hi, NULL);
        if (!err && node->ch == 0)
            err = load_push(&stack, NULL, node);
        else if (!err && has_eq)
            err = load_push(&stack, &node->eq, NULL);
        if (!err && has_lo)
            err = load_push(&stack, &node->lo, NULL);
    }
    free(stack.items);
    if (!err && read != count)
        err = 22;
    return err;
}

int tst_load_from(tst_t **tree, tst_input_t *in, tst_value_reader_t value_reader,
                  tst_value_free_t value_free)
{
    assert(tree && in && value_reader);
    unsigned char header[TST_FILE_HEADER_SIZE];
    int err = tst_input_read(in, header, sizeof header);
    if (err)
        return err;
    if (memcmp(header, TST_FILE_MAGIC, 4) != 0)
        return 22;
    uint32_t count = get_u32(header + 8);
    if ((uint64_t)count * TST_FILE_NODE_SIZE > tst_input_remaining(in))
        return 5;
    tst_t *loaded = tst_make(get_u32(header + 4));
    if (!loaded)
        return 12;
    if (count > 0)
        err = load_nodes(loaded, in, count, value_reader);
    if (err) {
        tst_free(loaded, value_free);
        return err;
    }
    *tree = loaded;
    return 0;
}

/* ---- value sets ------------------------------------------------------------ */

struct tst_set {
    uint32_t count;
    uint32_t capacity;
    int64_t items[];
};

/* Values a pointer can carry as v * 2 + 1. */
#define SET1_MIN (INTPTR_MIN / 2)
#define SET1_MAX (INTPTR_MAX / 2)

int tst_is_set1(const tst_set_t *s)
{
    return ((uintptr_t)s & 1u) != 0;
}

static int64_t set1_value(const tst_set_t *s)
{
    /* Arithmetic shift of the signed address bits undoes v * 2 + 1. */
    return (int64_t)((intptr_t)(uintptr_t)s >> 1);
}

static tst_set_t *alloc_block(uint32_t capacity)
{
    tst_set_t *s = malloc(sizeof *s + (size_t)capacity * sizeof s->items[0]);
    if (s) {
        s->count = 0;
        s->capacity = capacity;
    }
    return s;
}

tst_set_t *tst_make_set(uint32_t n)
{
    return alloc_block(n);
}

tst_set_t *tst_make_set1(int64_t v)
{
    if (v < SET1_MIN || v > SET1_MAX) {
        tst_set_t *s = alloc_block(1);
        if (s)
            s->items[s->count++] = v;
        return s;
    }
    return (tst_set_t *)((uintptr_t)(intptr_t)v * 2u + 1u);
}

void tst_set_free(tst_set_t *s)
{
    if (s && !tst_is_set1(s))
        free(s);
}

/* Position of the first item not below v. */
static uint32_t lower_bound(const tst_set_t *s, int64_t v)
{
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
    uint32_t cap = s->capacity < 1 ? 2 : s->capacity * 2;
    tst_set_t *grown = realloc(s, sizeof *s + (size_t)cap * sizeof s->items[0]);
    if (grown)
        grown->capacity = cap;
    return grown;
}

tst_set_t *tst_set_insert(tst_set_t *s, int64_t v)
{
    if (!s)
        return tst_make_set1(v);
    if (tst_is_set1(s)) {
        int64_t old = set1_value(s);
        if (old == v)
            return s;
        tst_set_t *block = alloc_block(2);
        if (!block)
            return s; /* set memory is assumed; keep what we have */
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
        at = lower_bound(s, v);
        if (s->items[at] == v)
            return s;
    }
    if (s->count == s->capacity) {
        tst_set_t *grown = grow_block(s);
        if (!grown)
            return s;
        s = grown;
    }
    memmove(&s->items[at + 1], &s->items[at], (size_t)(s->count - at) * sizeof s->items[0]);
    s->items[at] = v;
    ++s->count;
    return s;
}

int tst_set_contains(const tst_set_t *s, int64_t v)
{
    if (!s)
        return 0;
    if (tst_is_set1(s))
        return set1_value(s) == v;
    uint32_t at = lower_bound(s, v);
    return at < s->count && s->items[at] == v;
}

uint32_t tst_set_length(const tst_set_t *s)
{
    if (!s)
        return 0;
    return tst_is_set1(s) ? 1 : s->count;
}

uint32_t tst_set_capacity(const tst_set_t *s)
{
    if (!s)
        return 0;
    return tst_is_set1(s) ? 1 : s->capacity;
}

int64_t tst_set_at(const tst_set_t *s, uint32_t i)
{
    assert(s);
    if (tst_is_set1(s)) {
        assert(i==0);
        return set1_value(s);
    }
    return i < s->count ? s->items[i] : 0;
}

tst_set_t *tst_set_insert_set(tst_set_t *s, const tst_set_t *t)
{
    uint32_t n = tst_set_length(t);
    for (uint32_t i = 0; i < n; ++i)
        s = tst_set_insert(s, tst_set_at(t, i));
    return s;
}

tst_set_t *tst_set_union(const tst_set_t *a, const tst_set_t *b)
{
    uint32_t na = tst_set_length(a), nb = tst_set_length(b);
    assert((uint64_t)na + nb <= UINT32_MAX);
    tst_set_t *u = alloc_block(na + nb);
    if (!u)
        return NULL;
    uint32_t i = 0, j = 0;
    while (i < na || j < nb) {
        int64_t v;
        if (j == nb || (i < na && tst_set_at(a, i) < tst_set_at(b, j))) {
            v = tst_set_at(a, i++);
        } else if (i == na || tst_set_at(b, j) < tst_set_at(a, i)) {
            v = tst_set_at(b, j++);
        } else {
            v = tst_set_at(a, i++);
            ++j;
        }
        u->items[u->count++] = v;
    }
    return u;
}

tst_set_t *tst_set_intersection(const tst_set_t *a, const tst_set_t *b)
{
    uint32_t na = tst_set_length(a), nb = tst_set_length(b);
    tst_set_t *x = alloc_block(na < nb ? na : nb);
    if (!x)
        return NULL;
    uint32_t i = 0, j = 0;
    while (i < na && j < nb) {
        int64_t va = tst_set_at(a, i), vb = tst_set_at(b, j);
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

int tst_set_save_to(FILE *stream, const tst_set_t *s)
{
    uint32_t n = tst_set_length(s);
    int err = tst_write_u32(stream, n);
    for (uint32_t i = 0; !err && i < n; ++i)
        err = tst_write_u64(stream, (uint64_t)tst_set_at(s, i));
    return err;
}

int tst_set_load_from(tst_input_t *in, tst_set_t **s)
{
    uint32_t n;
    int err = tst_input_read_u32(in, &n);
    if (err)
        return err;
    if ((uint64_t)n * 8 > tst_input_remaining(in))
        return 5;
    if (n == 0) {
        *s = NULL;
        return 0;
    }
    uint64_t raw;
    if ((err = tst_input_read_u64(in, &raw)) != 0)
        return err;
    if (n == 1) {
        tst_set_t *one = tst_make_set1((int64_t)raw);
        if (!one)
            return 12;
        *s = one;
        return 0;
    }
    tst_set_t *block = alloc_block(n);
    if (!block)
        return 12;
    block->items[block->count++] = (int64_t)raw;
    for (uint32_t i = 1; i < n; ++i) {
        if ((err = tst_input_read_u64(in, &raw)) != 0)
            break;
        if ((int64_t)raw <= block->items[block->count - 1]) {
            err = 22; /* a set is kept sorted and free of duplicates */
            break;
        }
        block->items[block->count++] = (int64_t)raw;
    }
    if (err) {
        free(block);
        return err;
    }
    *s = block;
    return 0;
}

int tst_set_value_writer(FILE *stream, void *value)
{
    return tst_set_save_to(stream, value);
}

int tst_set_value_reader(tst_input_t *in, void **value)
{
    tst_set_t *s = NULL;
    int err = tst_set_load_from(in, &s);
    if (err == 0)
        *value = s;
    return err;
}

void tst_set_value_free(void *value)
{
    tst_set_free(value);
}

/* Ternary search tree over code points.
 *
 * The search index keeps one tree per tag; every word of the tag is a path of
 * eq steps through its characters and ends in a terminal node (character 0)
 * whose eq field holds the word's value, a set of song numbers.  The singer
 * alternatives use the same tree with string lists as values.
 *
 * Nodes are carved from large chunks and never freed one by one; the whole
 * tree goes at once.  Every walk over the tree (insert, the three searches,
 * saving, loading) is iterative, so a very long word cannot exhaust the
 * stack. */
#ifndef VYNINDEX_TSTTREE_H
#define VYNINDEX_TSTTREE_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "vynresult.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Option bit: keys are UTF-8 and characters are code points. */
#define TST_OPTION_UTF8 0x80

/* Search modes; the first matching bit wins in this order. */
#define TST_SEARCH_EXACT 0x40
#define TST_SEARCH_PREFIX 0x20
#define TST_SEARCH_NEAR 0x10
#define TST_SEARCH_DISTANCE_MASK 0x0F
/* With prefix: only words longer than the key. */
#define TST_SEARCH_LONGER 0x100

/* Size of a node chunk as allocated: header and room for 4094 nodes. */
#define TST_CHUNK_BYTES 131040
#define TST_CHUNK_NODES 4094

typedef struct tst_node tst_node_t;

/* 32 bytes.  A terminal node (ch == 0) keeps the word's value in place of
 * the eq link. */
struct tst_node {
    int32_t ch;
    union {
        tst_node_t *eq;
        void *value;
    };
    tst_node_t *lo;
    tst_node_t *hi;
};

typedef struct tst tst_t;
typedef struct tst_chunk tst_chunk_t;

typedef void (*tst_search_callback_t)(void *context, void *value);
/* Gives the value to store for a word: old_value is null for a new word. */
typedef void *(*tst_combine_t)(void *old_value, void *value);
typedef void (*tst_value_free_t)(void *value);
typedef tst_node_t *(*tst_allocator_t)(tst_t *tree);

struct tst {
    tst_node_t *root;
    tst_node_t *latest_terminal;
    uint32_t options;
    size_t (*strlen_fn)(const char *s);
    int32_t (*getc_fn)(const char **cursor);
    void *search_context;
    tst_search_callback_t search_callback;
    tst_allocator_t allocator;
    tst_chunk_t *chunks;
    uint64_t node_count;
    /* Private: recently inserted words and their terminal nodes, so that
     * a word met again while building skips the walk.  Only trees grown
     * beyond one chunk get one. */
    struct tst_insert_cache *insert_cache;
};

/* ---- tree --------------------------------------------------------------- */

/* New empty tree, null when memory runs out; UTF-8 mode when options has
 * TST_OPTION_UTF8. */
tst_t *vyn__tst_make(uint32_t options);
/* Calls value_free (free when null) on the value of every terminal node
 * that holds one, then frees the chunks and the tree.  A null tree is
 * ignored. */
void vyn__tst_free(tst_t *tree, tst_value_free_t value_free);
uint32_t vyn__tst_options(const tst_t *tree);
/* Stores key.  Its value becomes combine(old value, value) when combine is
 * given, else value.  Returns 1. */
int vyn__tst_insert(tst_t *tree, const char *key, void *value, tst_combine_t combine);
/* Frees the table that speeds up inserting words met before; call it when
 * a tree is complete.  Inserting later still works (and may build a new
 * table). */
void vyn__tst_release_insert_cache(tst_t *tree);
/* One search in the given mode; callback(context, value) for each matching
 * word, a null callback doing nothing.  Exact: 1 when found.  Prefix: 1 when
 * the key matched for one character or more.  Near: 0. */
int vyn__tst_search(tst_t *tree, const char *key, int mode, void *context,
                    tst_search_callback_t callback);
#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_TSTTREE_H */

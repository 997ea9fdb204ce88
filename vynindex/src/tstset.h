/* Ternary search tree over code points, its value sets and its file format.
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
#ifndef VYNINDEX_TSTSET_H
#define VYNINDEX_TSTSET_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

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

/* Magic of a saved tree: "TST" and a zero byte. */
#define TST_FILE_MAGIC "TST"
#define TST_FILE_HEADER_SIZE 12
#define TST_FILE_NODE_SIZE 32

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

/* ---- bounded input ------------------------------------------------------
 * Saved trees are read back from disk, where files get damaged.  Every read
 * goes through a tst_input_t that knows how many bytes may still be read, so
 * that a loader can check a count against what remains before it allocates
 * anything for it. */
typedef struct tst_input {
    FILE *stream;               /* read from here when not null ... */
    const unsigned char *data;  /* ... otherwise from this buffer */
    uint64_t remaining;         /* bytes that may still be read */
} tst_input_t;

/* Reads from stream, at most limit bytes (pass what remains of the file). */
void tst_input_from_stream(tst_input_t *in, FILE *stream, uint64_t limit);
void tst_input_from_buffer(tst_input_t *in, const void *data, size_t size);
uint64_t tst_input_remaining(const tst_input_t *in);
/* 0, or 5 when fewer than n bytes remain or the stream ends early (what
 * remains is then taken as 0). */
int tst_input_read(tst_input_t *in, void *dst, size_t n);
int tst_input_read_u32(tst_input_t *in, uint32_t *value);
int tst_input_read_u64(tst_input_t *in, uint64_t *value);

/* Little-endian writers: 0, or 5 on a short write. */
int tst_write_u32(FILE *stream, uint32_t value);
int tst_write_u64(FILE *stream, uint64_t value);

/* Writes one terminal value; 0 or an error code. */
typedef int (*tst_value_writer_t)(FILE *stream, void *value);
/* Reads one terminal value into *value; 0 or an error code, passed through
 * by the loader.  It must check its own counts against
 * tst_input_remaining before allocating. */
typedef int (*tst_value_reader_t)(tst_input_t *in, void **value);

/* ---- tree --------------------------------------------------------------- */

/* New empty tree, null when memory runs out; UTF-8 mode when options has
 * TST_OPTION_UTF8. */
tst_t *tst_make(uint32_t options);
/* Calls value_free (free when null) on the value of every terminal node
 * that holds one, then frees the chunks and the tree.  A null tree is
 * ignored. */
void tst_free(tst_t *tree, tst_value_free_t value_free);
uint32_t tst_options(const tst_t *tree);
/* Stores key.  Its value becomes combine(old value, value) when combine is
 * given, else value.  Returns 1. */
int tst_insert(tst_t *tree, const char *key, void *value, tst_combine_t combine);
/* Frees the table that speeds up inserting words met before; call it when
 * a tree is complete.  Inserting later still works (and may build a new
 * table). */
void tst_release_insert_cache(tst_t *tree);
/* One search in the given mode; callback(context, value) for each matching
 * word, a null callback doing nothing.  Exact: 1 when found.  Prefix: 1 when
 * the key matched for one character or more.  Near: 0. */
int tst_search(tst_t *tree, const char *key, int mode, void *context,
               tst_search_callback_t callback);
/* Writes the tree; 0, 5 on a short write, or the value writer's error. */
int tst_save_to(const tst_t *tree, FILE *stream, tst_value_writer_t value_writer);
/* Reads a tree from in.  *tree is set only on success.  Returns 0, 5 for a
 * short input, 22 for invalid data, 12 when memory runs out, or the value
 * reader's error.  A failed load releases what it built, values read so far
 * included (through value_free, free when null). */
int tst_load_from(tst_t **tree, tst_input_t *in, tst_value_reader_t value_reader,
                  tst_value_free_t value_free);

/* ---- value sets ----------------------------------------------------------
 * A set of 64-bit song numbers.  A set holding exactly one value is no
 * allocation at all: the pointer carries v * 2 + 1 (block addresses are
 * even).  Larger sets are one block, sorted ascending, free of duplicates.
 * A null pointer is no set (length 0). */
typedef struct tst_set tst_set_t;

/* Empty block with capacity n; null when memory runs out. */
tst_set_t *tst_make_set(uint32_t n);
/* Single form holding v.  A value beyond +-2^62 cannot be carried in a
 * pointer and gets a block of capacity 1 instead. */
tst_set_t *tst_make_set1(int64_t v);
void tst_set_free(tst_set_t *s);
/* The set holding v as well; possibly a new pointer (the old one is then
 * gone).  A null s gives the single form. */
tst_set_t *tst_set_insert(tst_set_t *s, int64_t v);
int tst_set_contains(const tst_set_t *s, int64_t v);
uint32_t tst_set_length(const tst_set_t *s);
/* Room of a block before it grows; 1 for the single form, 0 for null. */
uint32_t tst_set_capacity(const tst_set_t *s);
/* The i-th smallest value; 0 when i is beyond a block's count.  For the
 * single form i must be 0. */
int64_t tst_set_at(const tst_set_t *s, uint32_t i);
tst_set_t *tst_set_insert_set(tst_set_t *s, const tst_set_t *t);
tst_set_t *tst_set_union(const tst_set_t *a, const tst_set_t *b);
tst_set_t *tst_set_intersection(const tst_set_t *a, const tst_set_t *b);
int tst_is_set1(const tst_set_t *s);

/* Set value format of the search index: a 32-bit count, then that many
 * 64-bit values ascending (count 0 for a null set).  Reading checks the
 * count against what remains and the order of the values (22 when they are
 * not strictly ascending).  0, 5 or 22. */
int tst_set_save_to(FILE *stream, const tst_set_t *s);
int tst_set_load_from(tst_input_t *in, tst_set_t **s);
/* The same, typed as tree value writer, reader and free function. */
int tst_set_value_writer(FILE *stream, void *value);
int tst_set_value_reader(tst_input_t *in, void **value);
void tst_set_value_free(void *value);

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_TSTSET_H */

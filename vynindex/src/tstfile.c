/* The file format of a tree, and the bounded reader it is read back with.
 *
 * Saved trees come back from disk, where files get damaged: every read goes
 * through a tst_input_t that knows how many bytes may still be read, so that
 * a count is checked against what remains before anything is allocated for
 * it. */
#include "tstfile.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "tsttree_internal.h"

/* ---- bounded input and little-endian fields --------------------------------- */

void vyn__tst_input_from_stream(tst_input_t *in, FILE *stream, uint64_t limit)
{
    in->stream = stream;
    in->data = NULL;
    in->remaining = limit;
}

void vyn__tst_input_from_buffer(tst_input_t *in, const void *data, size_t size)
{
    in->stream = NULL;
    in->data = data;
    in->remaining = size;
}

uint64_t vyn__tst_input_remaining(const tst_input_t *in)
{
    return in->remaining;
}

int vyn__tst_input_read(tst_input_t *in, void *dst, size_t n)
{
    if (n > in->remaining) {
        in->remaining = 0;
        return VYN_INDEX_E_IO;
    }
    if (n == 0)
        return 0;
    if (in->stream) {
        if (fread(dst, 1, n, in->stream) != n) {
            in->remaining = 0;
            return VYN_INDEX_E_IO;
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

int vyn__tst_input_read_u32(tst_input_t *in, uint32_t *value)
{
    unsigned char b[4];
    int err = vyn__tst_input_read(in, b, sizeof b);
    if (err == 0)
        *value = get_u32(b);
    return err;
}

int vyn__tst_input_read_u64(tst_input_t *in, uint64_t *value)
{
    unsigned char b[8];
    int err = vyn__tst_input_read(in, b, sizeof b);
    if (err == 0)
        *value = get_u64(b);
    return err;
}

static int write_bytes(FILE *stream, const void *data, size_t n)
{
    return fwrite(data, 1, n, stream) == n ? VYN_INDEX_OK : VYN_INDEX_E_IO;
}

int vyn__tst_write_u32(FILE *stream, uint32_t value)
{
    unsigned char b[4];
    put_u32(b, value);
    return write_bytes(stream, b, sizeof b);
}

int vyn__tst_write_u64(FILE *stream, uint64_t value)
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
    unsigned char b[TST_FILE_NODE_SIZE] = {0};
    put_u32(b, (uint32_t)node->ch);
    put_u64(b + 8, node->ch != 0 && node->eq != NULL);
    put_u64(b + 16, node->lo != NULL);
    put_u64(b + 24, node->hi != NULL);
    return write_bytes(stream, b, sizeof b);
}

int vyn__tst_save_to(const tst_t *tree, FILE *stream, tst_value_writer_t value_writer)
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
    vyn__tst_walk_init(&stack);
    err = vyn__tst_walk_push(&stack, vyn__tst_walk_item(tree->root, 0));
    while (!err && stack.count > 0) {
        walk_item_t item = stack.items[--stack.count];
        tst_node_t *node = item.node;
        if (item.phase == 1) {
            err = value_writer(stream, node->value);
            continue;
        }
        err = write_node(stream, node);
        if (!err && node->hi)
            err = vyn__tst_walk_push(&stack, vyn__tst_walk_item(node->hi, 0));
        if (!err && node->ch == 0)
            err = vyn__tst_walk_push(&stack, vyn__tst_walk_item(node, 1));
        else if (!err && node->eq)
            err = vyn__tst_walk_push(&stack, vyn__tst_walk_item(node->eq, 0));
        if (!err && node->lo)
            err = vyn__tst_walk_push(&stack, vyn__tst_walk_item(node->lo, 0));
    }
    vyn__tst_walk_done(&stack);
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
            return VYN_INDEX_E_NOMEM;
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
static int load_nodes(tst_t *tree, tst_input_t *in, uint32_t count, tst_value_reader_t value_reader)
{
    load_stack_t stack = {NULL, 0, 0};
    uint64_t read = 0;
    int err = load_push(&stack, &tree->root, NULL);
    while (!err && stack.count > 0) {
        load_item_t item = stack.items[--stack.count];
        if (item.value_of) {
            err = value_reader(in, &item.value_of->value);
            continue;
        }
        if (read == count) {
            err = VYN_INDEX_E_INVALID; /* more nodes linked than the header announced */
            break;
        }
        unsigned char b[TST_FILE_NODE_SIZE];
        err = vyn__tst_input_read(in, b, sizeof b);
        if (err)
            break;
        tst_node_t *node = vyn__tst_new_node(tree, (int32_t)get_u32(b));
        if (!node) {
            err = VYN_INDEX_E_NOMEM;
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
        err = VYN_INDEX_E_INVALID;
    return err;
}

int vyn__tst_load_from(tst_t **tree, tst_input_t *in, tst_value_reader_t value_reader,
                       tst_value_free_t value_free)
{
    assert(tree && in && value_reader);
    unsigned char header[TST_FILE_HEADER_SIZE];
    int err = vyn__tst_input_read(in, header, sizeof header);
    if (err)
        return err;
    if (memcmp(header, TST_FILE_MAGIC, 4) != 0)
        return VYN_INDEX_E_INVALID;
    uint32_t count = get_u32(header + 8);
    if ((uint64_t)count * TST_FILE_NODE_SIZE > vyn__tst_input_remaining(in))
        return VYN_INDEX_E_IO;
    tst_t *loaded = vyn__tst_make(get_u32(header + 4));
    if (!loaded)
        return VYN_INDEX_E_NOMEM;
    if (count > 0)
        err = load_nodes(loaded, in, count, value_reader);
    if (err) {
        vyn__tst_free(loaded, value_free);
        return err;
    }
    *tree = loaded;
    return 0;
}

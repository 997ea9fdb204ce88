/* What the tree's own files share: the explicit stack of a walk over the
 * tree (no walk recurses, as the depth is whatever the data says) and the
 * node allocator.  Not part of the library's interface. */
#ifndef VYNINDEX_TSTTREE_INTERNAL_H
#define VYNINDEX_TSTTREE_INTERNAL_H

#include "tsttree.h"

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

void vyn__tst_walk_init(walk_stack_t *s);
void vyn__tst_walk_done(walk_stack_t *s);
/* 0, or 12 when the stack cannot grow. */
int vyn__tst_walk_push(walk_stack_t *s, walk_item_t item);
walk_item_t vyn__tst_walk_item(tst_node_t *node, int phase);

/* A node from the tree's chunks, with null links; null when memory runs
 * out. */
tst_node_t *vyn__tst_new_node(tst_t *tree, int32_t ch);

#endif /* VYNINDEX_TSTTREE_INTERNAL_H */

/* Singer alternatives ("alternate.txt"): each line names a key word and the
 * other spellings under which songs of a singer with that word should be
 * found.  Only the index build reads them. */
#ifndef VYNINDEX_ALTERNATIVES_H
#define VYNINDEX_ALTERNATIVES_H

#include <stddef.h>

#include "tsttree.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Key word to a string list of its alternatives, newest first. */
typedef struct vyn_alternatives {
    tst_t *tree;
} vyn_alternatives_t;

/* Reads the file at path into a new holder in *holder.  0, the errno of a
 * failed open, or 12 when memory runs out.  A file without a line of two
 * words gives an empty holder. */
int vyn__alternatives_load(const char *path, vyn_alternatives_t **holder);
/* The same from text in memory, size bytes (lines end at line feeds). */
int vyn__alternatives_load_buffer(const char *data, size_t size, vyn_alternatives_t **holder);
/* New null-terminated array of the alternatives of word in file order (the
 * caller frees the array, not the texts), or null when the word has none or
 * holder is null. */
char **vyn__alternatives_find(const vyn_alternatives_t *holder, const char *word);
/* Frees tree, lists and texts and sets *holder to null. */
void vyn__alternatives_free(vyn_alternatives_t **holder);

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_ALTERNATIVES_H */

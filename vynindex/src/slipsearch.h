/* Finding the words of a tree that are one slip of the fingers away from a
 * query word: a letter left out, one inserted, two neighbours swapped or one
 * replaced (the optimal string alignment form of the Damerau distance).
 *
 * The words are not stored again anywhere for this: the search walks the
 * word tree itself, carrying one row of the edit distance table per depth,
 * and leaves a branch as soon as every cell of its row exceeds the allowed
 * distance.  A deletion neighbourhood would answer with a few hash lookups
 * but costs about one entry per letter of every word (the lyrics tree of a
 * catalogue holds most of the index's memory, and all of it would have to go
 * into the cache file too).  The walk costs nothing to keep, and its work is
 * bounded by the query, not the vocabulary: only paths within the distance
 * of a prefix of the query are entered, and after a slip only the query's
 * own letters (and the few the remaining distance allows) lead on, so a walk
 * for distance 1 visits about (word length) x (letters at a branch) x 2
 * nodes however many words the tree holds. */
#ifndef VYNINDEX_SLIPSEARCH_H
#define VYNINDEX_SLIPSEARCH_H

#include "tsttree.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Longest query word, in code points, that the walk takes; longer words get
 * no slip search. */
#define SLIP_MAX_WORD 48

/* Calls callback(context, value) once for every word of tree (a UTF-8 tree)
 * within distance 1 or 2 of key.  Returns VYN_INDEX_OK, VYN_INDEX_E_INVALID
 * for a distance out of range or a key that is empty or too long,
 * VYN_INDEX_E_NOMEM when memory runs out. */
int vyn__slip_search(const tst_t *tree, const char *key, int distance, void *context,
                     tst_search_callback_t callback);

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_SLIPSEARCH_H */

/* The forgiving reading of a query: what people really type at a karaoke
 * evening, on a shared laptop, in two scripts.
 *
 * After the word index has ranked a query as it always has, each word that
 * no asked tag holds as typed is looked up again in them in three more
 * ways: with one slip of the fingers forgiven (words of five letters or
 * more, slipsearch.h), as a transliteration into the other script (title and
 * artist, translit.h), and every blank-separated part of the query that
 * finds no exact hits is read as typed on the other keyboard layout
 * (keyboardlayout.h), which replaces it when that reading finds exact hits.
 *
 * What this adds never disturbs what the plain query already answers: when
 * every word of the query took part in its result, that result keeps its
 * songs and their order, and the songs found only by forgiving come after
 * all of them.  When the plain result lost its last word (nothing matched
 * it) or was empty, the forgiving reading replaces it.  Forgiven hits carry
 * their own weights, below every near hit: 0x80000 in title or artist,
 * 0x40000 in the lyrics. */
#ifndef VYNINDEX_FORGIVING_H
#define VYNINDEX_FORGIVING_H

#include <stddef.h>

#include "vynsearch.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Word lengths, in code points, from which slips are forgiven, and from
 * which two of them are (0: never).  Two slips in a typed word of eight
 * letters or more cost no more time than one and find the song three times
 * as often when there are two (measured on a catalogue of 60,000 songs);
 * below eight letters they reach too many other words. */
#define FORGIVING_SLIP_FROM 5
#define FORGIVING_TWO_SLIPS_FROM 8

typedef struct forgiving forgiving_t;
struct translit;

void vyn__forgiving_free(forgiving_t *f);

/* The transliterator the index's queries use, for building its keys too
 * (opening one costs more than many keys); null when memory runs out. */
struct translit *vyn__forgiving_translit(vyn_index_t *index);

/* Hooks of the query (vynsearch.c), in this order:
 * keeps the songs word k of the query matched; */
void vyn__forgiving_keep_matches(vyn_index_t *index, size_t k, const num_set_t *matches);
/* then, once the plain candidates are known, reads the query text again
 * (words are the plain query's words, null-terminated); */
void vyn__forgiving_extend(vyn_index_t *index, const char *text, char *const *words,
                           unsigned tag_bits);
/* and after the plain candidates were listed as count entries, adds the
 * forgiven weights and songs; returns the new count. */
size_t vyn__forgiving_finish(vyn_index_t *index, size_t count);

/* The entries of the most recent query that rank on their own before the
 * rest (those the plain query found), when forgiving added songs after
 * them; the whole count otherwise. */
size_t vyn_index_result_primary(const vyn_index_t *index);

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_FORGIVING_H */

/* The word index: one ternary tree per tag ("title", "artist", "lyrics"),
 * each word carrying the set of songs whose texts of that tag hold it, and
 * the ranked query over them.
 *
 * A result entry is a 32-bit value: the song number in bits 0..17 and its
 * weight above.  Flags 0x40000 and 0x80000 (a forgiven hit in the lyrics,
 * in title or artist: see forgiving.h), 0x100000 (near or prefix hit in
 * the lyrics), 0x200000 (near or prefix hit in title or artist) and
 * 0x400000 (exact hit in the lyrics); from bit 23 up a counter of exact
 * hits in title or artist.
 * Larger entries rank first. */
#ifndef VYNINDEX_VYNSEARCH_H
#define VYNINDEX_VYNSEARCH_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "numset.h"
#include "tstvalueset.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VYN_INDEX_TEXT_SIZE 65536
#define VYN_INDEX_TAG_NAME_SIZE 32
/* Number sets of the query hold the numbers 0 .. 2^18 - 1. */
#define VYN_INDEX_NUMBER_POWER 18
#define VYN_INDEX_NUMBER_LIMIT (1u << VYN_INDEX_NUMBER_POWER)

/* Tag bits of vyn_index_query. */
#define VYN_INDEX_TAG_TITLE 1
#define VYN_INDEX_TAG_ARTIST 2
#define VYN_INDEX_TAG_LYRICS 4

/* Hit weights. */
#define VYN_WEIGHT_FORGIVEN_LYRICS 0x40000u
#define VYN_WEIGHT_FORGIVEN_TITLE 0x80000u
#define VYN_WEIGHT_NEAR_LYRICS 0x100000u
#define VYN_WEIGHT_NEAR_TITLE 0x200000u
#define VYN_WEIGHT_EXACT_LYRICS 0x400000u
#define VYN_WEIGHT_EXACT_TITLE 0x800000u
#define VYN_WEIGHT_FLAGS 0x700000u
#define VYN_ENTRY_NUMBER_MASK 0x3FFFFu
#define VYN_ENTRY_WEIGHT_SHIFT 18

typedef struct vyn_index_tag_record {
    char name[VYN_INDEX_TAG_NAME_SIZE];
    tst_t *tree;
    struct vyn_index_tag_record *next;
} vyn_index_tag_t;

typedef struct vyn_index {
    char text[VYN_INDEX_TEXT_SIZE];
    num_set_t *candidates;
    num_set_t *matches;
    num_set_t *saved;
    vyn_index_tag_t *tags;
    /* Entries of the most recent query; the array only grows. */
    uint32_t result_count;
    uint32_t result_capacity;
    uint32_t *results;
    /* Weight per song number of the running query (numbers beyond the
     * number sets are never candidates, so they need none), and the numbers
     * whose weight is set, so that the next query clears only those. */
    uint32_t *weights;
    uint32_t *touched;
    uint32_t touched_count;
    /* The upper-cased form of the text being added or searched, grown to
     * hold the whole of it (lyrics included). */
    char *folded;
    size_t folded_capacity;
    /* The forgiving reading of queries (forgiving.h), made on first use. */
    struct forgiving *forgiving;
} vyn_index_t;

/* New empty index, null when memory runs out. */
vyn_index_t *vyn__make_vyn_index(void);
/* Frees the index with its tags, trees and sets; a null index is ignored. */
void vyn__free_vyn_index(vyn_index_t *index);

/* The tag of that name, created empty at the front of the list when
 * missing (name cut to 31 bytes); null when memory runs out. */
vyn_index_tag_t *vyn_index_tag(vyn_index_t *index, const char *name);
/* Adds every word of text to the tag's tree with song number; returns the
 * number of words.  Texts and queries are upper-cased alike (ICU's full
 * mapping: a stored STRAßE is found by STRASSE and by straße). */
size_t vyn_index_add(vyn_index_t *index, vyn_index_tag_t *tag, int64_t number, const char *text);

/* Ranks the songs for the first nine words of text in the tags given by
 * tag_bits; returns the number of results, ordered largest entry first
 * among the first vyn_index_result_primary (forgiving.h) and among the
 * rest, which come after them.  The last word is taken as one still being
 * typed: it also matches as a prefix when it is a whole word, those hits
 * ranking below exact ones. */
size_t vyn_index_query(vyn_index_t *index, const char *text, unsigned tag_bits);
/* The same, leaving the entries in ascending number order. */
size_t vyn__index_query_unsorted(vyn_index_t *index, const char *text, unsigned tag_bits);
/* Entry i of the most recent query, or 0xFFFFFFFF when i is out of range. */
uint32_t vyn_index_result_at(const vyn_index_t *index, size_t i);

/* Near search distance of a word: 0 up to three code points, then a
 * quarter of the length, at most 3. */
int vyn__fuzzy_distance(const char *word);

/* The index file format: "VYNTREE", the value 3, then per tag "TAG", its
 * 32-byte name and its tree.  Saving returns 0, 5 on a short write, 22 for
 * a null index, or the errno of a failed open. */
int vyn_index_save_to(const vyn_index_t *index, FILE *stream);
int vyn_index_save(const vyn_index_t *index, const char *path);
/* Loading sets *index only on success; 1 for a wrong header, 5 for a short
 * input, 22 for invalid data, 12 when memory runs out.  The path variant
 * fails with 22 when *index already holds an index. */
int vyn_index_load_from(vyn_index_t **index, FILE *stream);
int vyn_index_load(vyn_index_t **index, const char *path);
/* Loads from a bounded input, reading no more than it holds. */
int vyn__index_load_input(vyn_index_t **index, tst_input_t *in);

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_VYNSEARCH_H */

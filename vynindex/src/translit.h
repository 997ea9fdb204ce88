/* Latin spellings of Cyrillic words, and the other way round.
 *
 * Singers and titles are typed in Latin letters as often as in Cyrillic
 * ones, each in one of several common transliterations (ZH or J for Ж, KH or
 * H for Х, TS or C for Ц, SHCH or SCH for Щ, YU or IU, YA or IA, YO or E,
 * Й and Ы as Y or I, the soft and hard signs left out).  Every word is
 * brought to one key that all of these spellings share: a Cyrillic word is
 * first spelt in Latin letters by ICU's Russian-Latin/BGN and Latin-ASCII
 * transliterators, then the key folds each group of variants to one letter.
 *
 * The index keeps, per tag, two key trees: the keys of its Cyrillic words
 * (where a Latin query word looks) and those of its Latin words (where a
 * Cyrillic one looks), each key holding the songs of all words with that
 * key.  They are built once after the index and saved with it. */
#ifndef VYNINDEX_TRANSLIT_H
#define VYNINDEX_TRANSLIT_H

#include <stddef.h>

#include "vynsearch.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Longest key, terminator included. */
#define TRANSLIT_KEY_SIZE 96

/* Script of a word as far as keys go. */
typedef enum translit_script {
    TRANSLIT_NONE = 0, /* digits, other scripts, mixed: no key */
    TRANSLIT_LATIN = 1,
    TRANSLIT_CYRILLIC = 2
} translit_script_t;

/* The ICU transliterator of Cyrillic words, opened on first need. */
typedef struct translit translit_t;

translit_t *vyn__translit_make(void);
void vyn__translit_free(translit_t *t);

/* Writes the key of the upper-case UTF-8 word into key (TRANSLIT_KEY_SIZE
 * bytes) and returns the word's script; TRANSLIT_NONE and an empty key when
 * the word has none (or the transliterator cannot be opened). */
translit_script_t vyn__translit_key(translit_t *t, const char *word, char *key);

/* Name of the key tree of tag for words of script: "title:cyrillic" and so
 * on, in name (VYN_INDEX_TAG_NAME_SIZE bytes). */
void vyn__translit_tag_name(const char *tag, translit_script_t script, char *name);

/* Builds the key trees of the "title" and "artist" tags, replacing any
 * held.  VYN_INDEX_OK or VYN_INDEX_E_NOMEM. */
int vyn__translit_build_keys(vyn_index_t *index, translit_t *t);

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_TRANSLIT_H */

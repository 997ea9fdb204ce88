/* Cutting catalogue texts and search texts into words.
 *
 * A text is first filtered (quotes, apostrophes and sentence marks dropped,
 * a few Cyrillic capitals folded onto their look-alikes) and then split at
 * blanks, line ends, parentheses, commas, hyphens and slashes.  Every
 * function takes the destination's size, terminator included; a text whose
 * filtered form does not fit loses its tail at a character boundary. */
#ifndef VYNINDEX_TOKENIZER_H
#define VYNINDEX_TOKENIZER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Words taken from one text by vyn__search_tokenize_lines. */
#define SEARCH_MAX_LINE_WORDS 9

/* Filters src into dst and returns the byte length written (terminator not
 * counted). */
size_t vyn__search_filter(char *dst, size_t size, const char *src);

/* The same as vyn__search_filter, returning dst. */
char *vyn__search_text_filter(char *dst, size_t size, const char *src);

/* Filters src into dst and overwrites every separator with a NUL byte.
 * Returns the number of words; *length, when not null, receives the byte
 * length of the filtered text, so that the words can be walked. */
size_t vyn__search_tokenize_buffer(char *dst, size_t size, const char *src, size_t *length);

/* vyn__search_tokenize_buffer, then the first nine words at most in words,
 * the caller's array of SEARCH_MAX_LINE_WORDS + 1 entries, null-terminated;
 * returns words.  The caller owns both arrays, so that threads (a catalogue
 * open, an index build, searches) never share them. */
char **vyn__search_tokenize_lines(char *dst, size_t size, const char *src, char **words);

/* The next word of a tokenized buffer at or after *cursor and before end,
 * or null when none is left; *cursor moves past the word. */
const char *vyn__search_next_word(const char **cursor, const char *end);

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_TOKENIZER_H */

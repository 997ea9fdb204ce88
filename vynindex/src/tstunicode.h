/* UTF-8 primitives of the catalogue library.
 *
 * Keys of the word trees are read one character at a time through
 * vyn__tst_utf8_getc (or vyn__tst_local_getc for byte trees).  Reading is lenient on
 * purpose: catalogue texts come from the device and are not validated, so a
 * malformed sequence still yields some character and never moves the cursor
 * past the terminator. */
#ifndef VYNINDEX_TSTUNICODE_H
#define VYNINDEX_TSTUNICODE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads one code point at *cursor and advances past it.  The lead byte sets
 * the length: below 0xC0 one byte (a stray continuation byte is its own
 * value), 0xC0..0xDF two, 0xE0..0xEF three, 0xF0..0xF7 four, 0xF8..0xFF one
 * byte again.  Continuation bytes are not validated.  A sequence cut short by
 * the terminator ends there, giving the bits read so far.  At the terminator
 * the result is 0 and the cursor stays put; a sequence that would decode to
 * 0 (an overlong NUL) gives U+FFFD, so 0 always means the end of the text. */
int32_t vyn__tst_utf8_getc(const char **cursor);

/* Byte-wise reading for trees that are not in UTF-8 mode. */
int32_t vyn__tst_local_getc(const char **cursor);

/* Writes code_point (at most 0x1FFFFF) as 1 to 4 bytes at *cursor, advances
 * the cursor and returns the byte count.  No terminator is written. */
int vyn__tst_utf8_putc(char **cursor, int32_t code_point);

/* Code points before the terminator, counted as vyn__tst_utf8_getc reads them. */
size_t vyn__tst_utf8_strlen(const char *s);

/* Bytes before the terminator. */
size_t vyn__tst_local_strlen(const char *s);

/* -1, 0 or 1 by code points; a proper prefix sorts first.  This is plain
 * code-point order, the same under every locale. */
int vyn__tst_utf8_strcmp(const char *a, const char *b);

/* Full Unicode upper-casing of the UTF-8 text src into dst, which holds size
 * bytes (size > 0).  One character may become several (sharp s gives SS).  A
 * result that does not fit loses its tail at a character boundary; dst is
 * always terminated and nothing is written beyond it.  Should the case
 * mapping itself fail, src is copied unchanged under the same rule.  Returns
 * the byte length of the text in dst. */
size_t vyn__utf8_to_upper_case(const char *src, char *dst, size_t size);

/* The same upper-casing of the whole of src into *buffer, which is grown
 * (and *capacity with it) until the result fits.  Returns the text, or null
 * when memory runs out (the buffer then stays as it was). */
char *vyn__utf8_to_upper_case_whole(const char *src, char **buffer, size_t *capacity);

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_TSTUNICODE_H */

/* The other keyboard layout: a text typed with the keyboard left on the
 * Latin layout while the user meant Russian ("GHBDTN" for ПРИВЕТ), or the
 * reverse ("РУДДЩ" for HELLO).
 *
 * This is the physical table of the two standard layouts (US QWERTY and
 * Russian ЙЦУКЕН) key by key; no library carries it.  Keys that give a
 * Cyrillic letter on one side may give punctuation on the other (Ж is the
 * key of ';', Б of ',', Ю of '.'), so a Latin text is read as Cyrillic
 * before it is cut into words. */
#ifndef VYNINDEX_KEYBOARDLAYOUT_H
#define VYNINDEX_KEYBOARDLAYOUT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the UTF-8 text src (one word as typed, no blanks) as typed on the
 * other layout and writes it, in capitals, to dst of size bytes.  Returns
 * the byte length written, or 0 when src is not such a text: empty, mixing
 * scripts, holding a character without a key on the other side, or (typed
 * on the Russian layout) giving anything but Latin letters. */
size_t vyn__keyboard_other_layout(const char *src, char *dst, size_t size);

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_KEYBOARDLAYOUT_H */

/* The key-by-key table of the Latin and the Russian keyboard layout. */
#include "keyboardlayout.h"

#include <stdint.h>
#include <string.h>

#include "tstunicode.h"

/* Each key: what it types on the US layout (unshifted, shifted) and the
 * capital Cyrillic letter it types on the Russian layout. */
typedef struct layout_key {
    /* The unshifted US character of the key; key_of_latin matches a typed character against it or
       against shifted, so both cases of a letter reach the same key. */
    char latin;
    char shifted;
    int32_t cyrillic;
} layout_key_t;

/* Every Cyrillic value here is a capital, so key_of_cyrillic folds its input through
   cyrillic_capital before it compares. */
static const layout_key_t keys[] = {
    {'q', 'Q', 0x0419}, {'w', 'W', 0x0426}, {'e', 'E', 0x0423},  {'r', 'R', 0x041A},
    {'t', 'T', 0x0415}, {'y', 'Y', 0x041D}, {'u', 'U', 0x0413},  {'i', 'I', 0x0428},
    {'o', 'O', 0x0429}, {'p', 'P', 0x0417}, {'[', '{', 0x0425},  {']', '}', 0x042A},
    {'a', 'A', 0x0424}, {'s', 'S', 0x042B}, {'d', 'D', 0x0412},  {'f', 'F', 0x0410},
    {'g', 'G', 0x041F}, {'h', 'H', 0x0420}, {'j', 'J', 0x041E},  {'k', 'K', 0x041B},
    {'l', 'L', 0x0414}, {';', ':', 0x0416}, {'\'', '"', 0x042D}, {'z', 'Z', 0x042F},
    {'x', 'X', 0x0427}, {'c', 'C', 0x0421}, {'v', 'V', 0x041C},  {'b', 'B', 0x0418},
    {'n', 'N', 0x0422}, {'m', 'M', 0x042C}, {',', '<', 0x0411},  {'.', '>', 0x042E},
    {'`', '~', 0x0401},
};

#define KEY_COUNT (sizeof keys / sizeof keys[0])

/* Folds a small Cyrillic letter onto its capital. The block 0x0430 to 0x044F sits 0x20 above the
   capitals, and 0x0451 is the one small letter outside it. Any other value comes back unchanged. */
static int32_t cyrillic_capital(int32_t c)
{
    if (c >= 0x0430 && c <= 0x044F)
        return c - 0x20;
    if (c == 0x0451)
        return 0x0401;
    return c;
}

static const layout_key_t *key_of_latin(int32_t c)
{
    for (size_t i = 0; i < KEY_COUNT; ++i)
        if (keys[i].latin == c || keys[i].shifted == c)
            return &keys[i];
    return NULL;
}

static const layout_key_t *key_of_cyrillic(int32_t c)
{
    c = cyrillic_capital(c);
    for (size_t i = 0; i < KEY_COUNT; ++i)
        if (keys[i].cyrillic == c)
            return &keys[i];
    return NULL;
}

/* The whole Cyrillic block counts, so a digit or a Latin letter inside a Cyrillic word fails the
   script test below. */
static int is_cyrillic(int32_t c)
{
    return c >= 0x0400 && c <= 0x04FF;
}

size_t vyn__keyboard_other_layout(const char *src, char *dst, size_t size)
{
    if (size == 0)
        return 0;
    const char *cursor = src;
    int32_t first = vyn__tst_utf8_getc(&cursor);
    if (first == 0)
        return 0;
    /* The first character fixes the direction, and decoding then starts again from the beginning. */
    int from_cyrillic = is_cyrillic(first);
    cursor = src;
    char *out = dst;
    int32_t c;
    while ((c = vyn__tst_utf8_getc(&cursor)) != 0) {
        if (is_cyrillic(c) != from_cyrillic)
            return 0;
        int32_t other;
        if (from_cyrillic) {
            const layout_key_t *key = key_of_cyrillic(c);
            /* A Latin word is letters only. */
            if (!key || key->shifted < 'A' || key->shifted > 'Z')
                return 0;
            other = key->shifted;
        } else {
            const layout_key_t *key = key_of_latin(c);
            if (!key)
                return 0;
            other = key->cyrillic;
        }
        /* Room for the longest UTF-8 sequence and the closing zero is checked before each write.
           With size 8, a third Cyrillic letter fails because 4 + 4 is not below 8. */
        if ((size_t)(out - dst) + 4 >= size)
            return 0;
        vyn__tst_utf8_putc(&out, other);
    }
    *out = 0;
    return (size_t)(out - dst);
}

/* Word cutting for the search index and for search texts.
 *
 * Filtering and splitting run in one pass: the separators are all ASCII and
 * none of them is dropped or replaced, so splitting after filtering and
 * splitting while filtering give the same bytes.  Code points are decoded
 * the way the tree reads its keys and written back in standard form, so
 * valid UTF-8 passes through unchanged. */
#include "tokenizer.h"

#include "tstunicode.h"

#include <assert.h>
#include <stdint.h>
#include <string.h>

/* Reads one code point as vyn__tst_utf8_getc does.  Well-formed sequences of
 * up to three bytes, nearly all of catalogue text, are decoded here; the
 * rest goes to the tree's own reader. */
static uint32_t decode_char(const char **cursor)
{
    const unsigned char *p = (const unsigned char *)*cursor;
    uint32_t b0 = p[0];
    if (b0 < 0x80) {
        *cursor += 1;
        return b0;
    }
    if (b0 >= 0xC2 && b0 <= 0xDF && (p[1] & 0xC0) == 0x80) {
        *cursor += 2;
        return ((b0 & 0x1F) << 6) | (p[1] & 0x3Fu);
    }
    if ((b0 & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
        uint32_t cp = ((b0 & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        if (cp != 0) {
            *cursor += 3;
            return cp;
        }
    }
    return (uint32_t)vyn__tst_utf8_getc(cursor);
}

static size_t encoded_length(uint32_t cp)
{
    if (cp < 0x80)
        return 1;
    if (cp < 0x800)
        return 2;
    if (cp < 0x10000)
        return 3;
    return 4;
}

static void encode_char(unsigned char *out, uint32_t cp, size_t length)
{
    switch (length) {
    case 1:
        out[0] = (unsigned char)cp;
        break;
    case 2:
        out[0] = (unsigned char)(0xC0 | (cp >> 6));
        out[1] = (unsigned char)(0x80 | (cp & 0x3F));
        break;
    case 3:
        out[0] = (unsigned char)(0xE0 | (cp >> 12));
        out[1] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
        out[2] = (unsigned char)(0x80 | (cp & 0x3F));
        break;
    default:
        out[0] = (unsigned char)(0xF0 | (cp >> 18));
        out[1] = (unsigned char)(0x80 | ((cp >> 12) & 0x3F));
        out[2] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
        out[3] = (unsigned char)(0x80 | (cp & 0x3F));
        break;
    }
}

/* The filtered form of one code point: 0 to drop it. */
static uint32_t filter_char(uint32_t cp)
{
    switch (cp) {
    case 0x21:
    case 0x22:
    case 0x27:
    case 0x2E:
    case 0x3F:
    case 0xAB:
    case 0xBB:
    case 0x2BC:
    case 0x2019:
    case 0x275C:
        return 0;
    case 0x401:
        return 0x415;
    case 0x406:
    case 0x407:
        return 0x49;
    case 0x419:
        return 0x418;
    case 0x42A:
        return 0x42C;
    default:
        return cp;
    }
}

static int is_separator(uint32_t cp)
{
    switch (cp) {
    case 0x09:
    case 0x0A:
    case 0x0D:
    case 0x20:
    case 0x28:
    case 0x29:
    case 0x2C:
    case 0x2D:
    case 0x2F:
        return 1;
    default:
        return 0;
    }
}

/* The one pass behind every function here.  With split set, separators
 * become NUL bytes and words are counted. */
static size_t filter_text(char *dst, size_t size, const char *src, int split, size_t *words)
{
    const char *in = src;
    unsigned char *out = (unsigned char *)dst;
    size_t room = size - 1, used = 0, count = 0;
    int in_word = 0;
    while (*in) {
        uint32_t cp = decode_char(&in);
        cp = filter_char(cp);
        if (cp == 0)
            continue;
        size_t length = encoded_length(cp);
        if (length > room - used)
            break;
        if (split && is_separator(cp)) {
            out[used++] = 0;
            in_word = 0;
            continue;
        }
        if (!in_word) {
            count++;
            in_word = 1;
        }
        if (length == 1)
            out[used] = (unsigned char)cp;
        else
            encode_char(out + used, cp, length);
        used += length;
    }
    out[used] = 0;
    if (words)
        *words = count;
    return used;
}

size_t vyn__search_filter(char *dst, size_t size, const char *src)
{
    assert(dst && size > 0 && src);
    return filter_text(dst, size, src, 0, NULL);
}

char *vyn__search_text_filter(char *dst, size_t size, const char *src)
{
    vyn__search_filter(dst, size, src);
    return dst;
}

size_t vyn__search_tokenize_buffer(char *dst, size_t size, const char *src, size_t *length)
{
    assert(dst && size > 0 && src);
    size_t words = 0;
    size_t used = filter_text(dst, size, src, 1, &words);
    if (length)
        *length = used;
    return words;
}

char **vyn__search_tokenize_lines(char *dst, size_t size, const char *src, char **words)
{
    assert(words);
    size_t length = 0, n = 0;
    vyn__search_tokenize_buffer(dst, size, src, &length);
    const char *cursor = dst, *end = dst + length;
    const char *word;
    while (n < SEARCH_MAX_LINE_WORDS && (word = vyn__search_next_word(&cursor, end)) != NULL)
        words[n++] = (char *)word;
    words[n] = NULL;
    return words;
}

const char *vyn__search_next_word(const char **cursor, const char *end)
{
    const char *p = *cursor;
    while (p < end && *p == 0)
        p++;
    if (p >= end)
        return NULL;
    const char *word = p;
    p += strlen(p);
    *cursor = p;
    return word;
}

/* UTF-8 reading, writing, comparing and upper-casing.
 *
 * Reading never validates: catalogue texts are the device's, and a word with
 * a broken byte must still be indexed and found the same way every time.
 * Upper-casing is ICU's full mapping, so that one character may grow into
 * several (sharp s into SS) exactly as the device's own search expects. */
#include "tstunicode.h"
#include "vynresult.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include <unicode/ucasemap.h>
#include <unicode/utypes.h>

#define REPLACEMENT_CHARACTER 0xFFFD

int32_t vyn__tst_utf8_getc(const char **cursor)
{
    const unsigned char *p = (const unsigned char *)*cursor;
    unsigned lead = p[0];
    if (lead == 0)
        return 0;
    int extra;
    uint32_t cp;
    if (lead < 0xC0 || lead >= 0xF8) {
        *cursor = (const char *)(p + 1);
        return (int32_t)lead;
    } else if (lead < 0xE0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if (lead < 0xF0) {
        extra = 2;
        cp = lead & 0x0F;
    } else {
        extra = 3;
        cp = lead & 0x07;
    }
    ++p;
    /* A terminator inside the sequence ends it: never read past the end. */
    for (int i = 0; i < extra && *p != 0; ++i, ++p)
        cp = (cp << 6) | (*p & 0x3Fu);
    *cursor = (const char *)p;
    return cp == 0 ? REPLACEMENT_CHARACTER : (int32_t)cp;
}

int32_t vyn__tst_local_getc(const char **cursor)
{
    unsigned char c = (unsigned char)**cursor;
    if (c != 0)
        ++*cursor;
    return c;
}

int vyn__tst_utf8_putc(char **cursor, int32_t code_point)
{
    uint32_t cp = (uint32_t)code_point;
    assert(cp <= 0x1FFFFF && "utf8 char too long");
    unsigned char *p = (unsigned char *)*cursor;
    int n;
    if (cp < 0x80) {
        p[0] = (unsigned char)cp;
        n = 1;
    } else if (cp < 0x800) {
        p[0] = (unsigned char)(0xC0 | (cp >> 6));
        p[1] = (unsigned char)(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp < 0x10000) {
        p[0] = (unsigned char)(0xE0 | (cp >> 12));
        p[1] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
        p[2] = (unsigned char)(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        p[0] = (unsigned char)(0xF0 | (cp >> 18));
        p[1] = (unsigned char)(0x80 | ((cp >> 12) & 0x3F));
        p[2] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
        p[3] = (unsigned char)(0x80 | (cp & 0x3F));
        n = 4;
    }
    *cursor = (char *)(p + n);
    return n;
}

size_t vyn__tst_utf8_strlen(const char *s)
{
    size_t n = 0;
    while (vyn__tst_utf8_getc(&s) != 0)
        ++n;
    return n;
}

size_t vyn__tst_local_strlen(const char *s)
{
    return strlen(s);
}

int vyn__tst_utf8_strcmp(const char *a, const char *b)
{
    for (;;) {
        int32_t ca = vyn__tst_utf8_getc(&a);
        int32_t cb = vyn__tst_utf8_getc(&b);
        if (ca == 0)
            return cb == 0 ? 0 : -1;
        if (cb == 0)
            return 1;
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
}

/* Length of the longest prefix of text[0..len) that is no longer than limit
 * and does not end inside a multi-byte sequence. */
static size_t boundary_within(const char *text, size_t len, size_t limit)
{
    if (len <= limit)
        return len;
    size_t cut = limit;
    /* Back up over continuation bytes; at most three belong to the
     * character that straddles the limit. */
    for (int i = 0; i < 3 && cut > 0 && ((unsigned char)text[cut] & 0xC0) == 0x80; ++i)
        --cut;
    return cut;
}

static size_t copy_cut(const char *text, size_t len, char *dst, size_t size)
{
    size_t n = boundary_within(text, len, size - 1);
    memmove(dst, text, n);
    dst[n] = '\0';
    return n;
}

/* One case map for the process: opening one costs a locale lookup, and the
 * index build upper-cases two texts per song.  The library is used from one
 * thread only. */
static UCaseMap *root_case_map(void)
{
    static UCaseMap *map;
    if (!map) {
        UErrorCode err = U_ZERO_ERROR;
        map = ucasemap_open("", 0, &err);
        if (U_FAILURE(err)) {
            ucasemap_close(map);
            map = NULL;
        }
    }
    return map;
}

size_t vyn__utf8_to_upper_case(const char *src, char *dst, size_t size)
{
    assert(src && dst && size > 0);
    size_t src_len = strlen(src);
    UCaseMap *map = root_case_map();
    if (!map || src_len > INT32_MAX)
        return copy_cut(src, src_len, dst, size);

    int32_t room = size - 1 > INT32_MAX ? INT32_MAX : (int32_t)(size - 1);
    UErrorCode err = U_ZERO_ERROR;
    int32_t len = ucasemap_utf8ToUpper(map, dst, room, src, (int32_t)src_len, &err);
    if (U_SUCCESS(err) && len <= room) {
        dst[len] = '\0';
        return (size_t)len;
    }
    if (err != U_BUFFER_OVERFLOW_ERROR || len < 0)
        return copy_cut(src, src_len, dst, size);

    /* Too long for dst: map into a scratch buffer of the full length and
     * keep what fits, ending on a character boundary. */
    char *full = malloc((size_t)len + 1);
    if (!full)
        return copy_cut(src, src_len, dst, size);
    err = U_ZERO_ERROR;
    int32_t full_len = ucasemap_utf8ToUpper(map, full, len + 1, src, (int32_t)src_len, &err);
    size_t n;
    if (U_SUCCESS(err) && full_len <= len)
        n = copy_cut(full, (size_t)full_len, dst, size);
    else
        n = copy_cut(src, src_len, dst, size);
    free(full);
    return n;
}

/* Makes *buffer hold at least size bytes; 0 or 12. */
static int reserve_buffer(char **buffer, size_t *capacity, size_t size)
{
    if (*buffer && *capacity >= size)
        return 0;
    char *grown = realloc(*buffer, size);
    if (!grown)
        return VYN_INDEX_E_NOMEM;
    *buffer = grown;
    *capacity = size;
    return 0;
}

char *vyn__utf8_to_upper_case_whole(const char *src, char **buffer, size_t *capacity)
{
    assert(src && buffer && capacity);
    size_t src_len = strlen(src);
    /* Upper-casing rarely grows a text; a little room spares a second run. */
    if (src_len > (SIZE_MAX - 64) / 2 ||
        reserve_buffer(buffer, capacity, src_len + src_len / 8 + 64) != 0)
        return NULL;
    UCaseMap *map = root_case_map();
    if (map && src_len <= INT32_MAX - 1) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            int32_t room = *capacity - 1 > INT32_MAX ? INT32_MAX : (int32_t)(*capacity - 1);
            UErrorCode err = U_ZERO_ERROR;
            int32_t len = ucasemap_utf8ToUpper(map, *buffer, room, src, (int32_t)src_len, &err);
            if (U_SUCCESS(err) && len <= room) {
                (*buffer)[len] = '\0';
                return *buffer;
            }
            if (err != U_BUFFER_OVERFLOW_ERROR || len < 0 || len == INT32_MAX ||
                reserve_buffer(buffer, capacity, (size_t)len + 1) != 0)
                break;
        }
    }
    /* Without a case map the text is taken as it is. */
    if (reserve_buffer(buffer, capacity, src_len + 1) != 0)
        return NULL;
    memcpy(*buffer, src, src_len + 1);
    return *buffer;
}

/* Transliteration keys and the key trees of the index. */
#include "translit.h"

#include <stdlib.h>
#include <string.h>

#include <unicode/ustring.h>
#include <unicode/utrans.h>

#include "tstunicode.h"

/* The Latin spelling that most Russian names get in print; Latin-ASCII then
 * drops its diacritics (Ë to E) and primes become plain apostrophes, which
 * the key leaves out with every other non-letter. */
#define CYRILLIC_TO_LATIN "Russian-Latin/BGN; Latin-ASCII; Any-Upper"
#define MAX_WORD_UNITS 128
#define MAX_DEPTH 64

struct translit {
    UTransliterator *trans;
    int failed;
};

translit_t *vyn__translit_make(void)
{
    return calloc(1, sizeof(translit_t));
}

void vyn__translit_free(translit_t *t)
{
    if (!t)
        return;
    if (t->trans)
        utrans_close(t->trans);
    free(t);
}

/* Opening compiles the rules (some milliseconds), so it waits for the
 * first word that needs it. */
static UTransliterator *transliterator(translit_t *t)
{
    if (t->trans || t->failed)
        return t->trans;
    UChar id[64];
    UErrorCode status = U_ZERO_ERROR;
    u_uastrcpy(id, CYRILLIC_TO_LATIN);
    UParseError pe;
    t->trans = utrans_openU(id, -1, UTRANS_FORWARD, NULL, 0, &pe, &status);
    if (U_FAILURE(status)) {
        t->trans = NULL;
        t->failed = 1;
    }
    return t->trans;
}

/* Each group of spellings of one Cyrillic letter (or letter pair) becomes
 * one character of the key; the longest spelling is tried first. */
static const struct {
    const char *spelling;
    char key;
} folds[] = {
    {"SHCH", '3'}, {"SCH", '3'}, {"IYU", '5'}, {"IYA", '6'}, {"ZH", '4'}, {"KH", 'H'},
    {"TS", 'C'},   {"CH", '1'},  {"SH", '2'},  {"YU", '5'},  {"IU", '5'}, {"YA", '6'},
    {"IA", '6'},   {"YO", 'E'},  {"YE", 'E'},  {"J", '4'},   {"Y", 'I'},
};

/* Folds upper-case ASCII letters (other bytes are skipped) into key; a
 * doubled key letter counts once, as names are often spelt (ALLA, ALA). */
static void fold_latin(const char *latin, char *key)
{
    char letters[TRANSLIT_KEY_SIZE];
    size_t n = 0;
    for (const char *p = latin; *p && n + 1 < sizeof letters; ++p)
        if (*p >= 'A' && *p <= 'Z')
            letters[n++] = *p;
    letters[n] = 0;
    size_t out = 0;
    for (size_t i = 0; i < n && out + 1 < TRANSLIT_KEY_SIZE;) {
        char k = letters[i];
        size_t used = 1;
        for (size_t f = 0; f < sizeof folds / sizeof folds[0]; ++f) {
            size_t len = strlen(folds[f].spelling);
            if (strncmp(letters + i, folds[f].spelling, len) == 0) {
                k = folds[f].key;
                used = len;
                break;
            }
        }
        i += used;
        if (out == 0 || key[out - 1] != k)
            key[out++] = k;
    }
    key[out] = 0;
}

static translit_script_t script_of(const char *word)
{
    const char *cursor = word;
    int32_t c;
    int latin = 0, cyrillic = 0, other = 0;
    while ((c = vyn__tst_utf8_getc(&cursor)) != 0) {
        if (c >= 'A' && c <= 'Z')
            latin = 1;
        else if (c >= 0x0400 && c <= 0x04FF)
            cyrillic = 1;
        else
            other = 1;
    }
    if (other || latin == cyrillic)
        return TRANSLIT_NONE;
    return latin ? TRANSLIT_LATIN : TRANSLIT_CYRILLIC;
}

translit_script_t vyn__translit_key(translit_t *t, const char *word, char *key)
{
    key[0] = 0;
    translit_script_t script = script_of(word);
    if (script == TRANSLIT_LATIN) {
        fold_latin(word, key);
        return key[0] ? script : TRANSLIT_NONE;
    }
    if (script != TRANSLIT_CYRILLIC)
        return TRANSLIT_NONE;
    UTransliterator *trans = transliterator(t);
    if (!trans)
        return TRANSLIT_NONE;
    UChar text[MAX_WORD_UNITS];
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    /* Leave room: the Latin spelling is longer than the word. */
    u_strFromUTF8WithSub(text, MAX_WORD_UNITS / 3, &length, word, -1, 0xFFFD, NULL, &status);
    if (U_FAILURE(status) || length >= MAX_WORD_UNITS / 3)
        return TRANSLIT_NONE;
    int32_t limit = length;
    utrans_transUChars(trans, text, &length, MAX_WORD_UNITS, 0, &limit, &status);
    if (U_FAILURE(status) || length >= MAX_WORD_UNITS)
        return TRANSLIT_NONE;
    char latin[MAX_WORD_UNITS + 1];
    size_t n = 0;
    for (int32_t i = 0; i < length; ++i)
        if (text[i] < 0x80)
            latin[n++] = (char)text[i];
    latin[n] = 0;
    fold_latin(latin, key);
    return key[0] ? script : TRANSLIT_NONE;
}

void vyn__translit_tag_name(const char *tag, translit_script_t script, char *name)
{
    memset(name, 0, VYN_INDEX_TAG_NAME_SIZE);
    const char *suffix = script == TRANSLIT_CYRILLIC ? ":cyrillic" : ":latin";
    size_t a = strlen(tag), b = strlen(suffix);
    if (a + b >= VYN_INDEX_TAG_NAME_SIZE)
        a = VYN_INDEX_TAG_NAME_SIZE - 1 - b;
    memcpy(name, tag, a);
    memcpy(name + a, suffix, b);
}

/* A key's value is the union of the song sets of its words (a copy: every
 * tree owns its sets). */
static void *unite_sets(void *old_value, void *value)
{
    return vyn__tst_set_insert_set(old_value, value);
}

/* A fresh, empty key tree under that name. */
static tst_t *empty_key_tree(vyn_index_t *index, const char *tag, translit_script_t script)
{
    char name[VYN_INDEX_TAG_NAME_SIZE];
    vyn__translit_tag_name(tag, script, name);
    vyn_index_tag_t *key_tag = vyn_index_tag(index, name);
    if (!key_tag)
        return NULL;
    tst_t *fresh = vyn__tst_make(TST_OPTION_UTF8);
    if (!fresh)
        return NULL;
    vyn__tst_free(key_tag->tree, vyn__tst_set_value_free);
    key_tag->tree = fresh;
    return fresh;
}

typedef struct key_item {
    const tst_node_t *node;
    uint32_t depth;
} key_item_t;

/* Every word of the tag's tree, walked depth first with the path so far;
 * words deeper than MAX_DEPTH are no names and get no key. */
static int build_tag_keys(vyn_index_t *index, translit_t *t, const char *tag)
{
    vyn_index_tag_t *source = vyn_index_tag(index, tag);
    tst_t *latin = empty_key_tree(index, tag, TRANSLIT_LATIN);
    tst_t *cyrillic = empty_key_tree(index, tag, TRANSLIT_CYRILLIC);
    if (!source || !latin || !cyrillic)
        return VYN_INDEX_E_NOMEM;
    if (!source->tree->root)
        return 0;
    size_t capacity = 256, count = 0;
    key_item_t *stack = malloc(capacity * sizeof *stack);
    if (!stack)
        return VYN_INDEX_E_NOMEM;
    int32_t path[MAX_DEPTH];
    char word[MAX_DEPTH * 4 + 1];
    char key[TRANSLIT_KEY_SIZE];
    stack[count++] = (key_item_t){source->tree->root, 0};
    int err = 0;
    while (count > 0) {
        key_item_t item = stack[--count];
        const tst_node_t *node = item.node;
        if (count + 3 > capacity) {
            key_item_t *grown = realloc(stack, 2 * capacity * sizeof *stack);
            if (!grown) {
                err = VYN_INDEX_E_NOMEM;
                break;
            }
            stack = grown;
            capacity *= 2;
        }
        if (node->lo)
            stack[count++] = (key_item_t){node->lo, item.depth};
        if (node->hi)
            stack[count++] = (key_item_t){node->hi, item.depth};
        if (node->ch != 0) {
            if (node->eq && item.depth < MAX_DEPTH) {
                path[item.depth] = node->ch;
                stack[count++] = (key_item_t){node->eq, item.depth + 1};
            }
            continue;
        }
        char *out = word;
        for (uint32_t i = 0; i < item.depth; ++i)
            vyn__tst_utf8_putc(&out, path[i] > 0x1FFFFF || path[i] < 0 ? 0xFFFD : path[i]);
        *out = 0;
        translit_script_t script = vyn__translit_key(t, word, key);
        if (script == TRANSLIT_NONE || !node->value)
            continue;
        vyn__tst_insert(script == TRANSLIT_LATIN ? latin : cyrillic, key, node->value, unite_sets);
    }
    free(stack);
    vyn__tst_release_insert_cache(latin);
    vyn__tst_release_insert_cache(cyrillic);
    return err;
}

int vyn__translit_build_keys(vyn_index_t *index, translit_t *t)
{
    int err = build_tag_keys(index, t, "title");
    if (err == 0)
        err = build_tag_keys(index, t, "artist");
    return err;
}

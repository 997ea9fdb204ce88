/* Fuzz target of the word tree loader.
 *
 * The search index cache is read back from disk, so any byte string must
 * either be refused with an error code or give a tree that can be searched,
 * extended, saved and freed.  A tree that loads must also save to bytes that
 * load back and save again to the very same bytes. */
#define _POSIX_C_SOURCE 200809L

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tstvalueset.h"

static void count_hits(void *context, void *value)
{
    *(uint64_t *)context += vyn__tst_set_length(value);
}

static void *add_number(void *old_value, void *value)
{
    return vyn__tst_set_insert(old_value, (int64_t)(intptr_t)value);
}

static char *save_to_memory(const tst_t *tree, size_t *len)
{
    char *buf = NULL;
    FILE *out = open_memstream(&buf, len);
    if (!out)
        abort();
    if (vyn__tst_save_to(tree, out, vyn__tst_set_value_writer) != 0)
        abort();
    fclose(out);
    return buf;
}

static tst_t *load_from_memory(const void *data, size_t size, int *err)
{
    tst_input_t in;
    tst_t *tree = NULL;
    vyn__tst_input_from_buffer(&in, data, size);
    *err = vyn__tst_load_from(&tree, &in, vyn__tst_set_value_reader, vyn__tst_set_value_free);
    if ((*err == 0) != (tree != NULL))
        abort();
    return tree;
}

static void exercise(tst_t *tree)
{
    static const char *const keys[] = {"", "A", "AB", "LOVE", "ABCD", "\xD0\x9B\xD0\x95", "\xFF"};
    uint64_t hits = 0;
    for (size_t k = 0; k < sizeof keys / sizeof keys[0]; ++k) {
        vyn__tst_search(tree, keys[k], TST_SEARCH_EXACT, &hits, count_hits);
        vyn__tst_search(tree, keys[k], TST_SEARCH_PREFIX, &hits, count_hits);
        for (int d = 0; d <= 3; ++d)
            vyn__tst_search(tree, keys[k], TST_SEARCH_NEAR | d, &hits, count_hits);
    }
    vyn__tst_insert(tree, "LOVE", (void *)(intptr_t)42, add_number);
    vyn__tst_insert(tree, "ABCDE", (void *)(intptr_t)7, add_number);
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int err;
    tst_t *tree = load_from_memory(data, size, &err);
    if (!tree) {
        if (err != 5 && err != 22 && err != 12)
            abort();
        return 0;
    }

    size_t len1, len2;
    char *first = save_to_memory(tree, &len1);
    tst_t *again = load_from_memory(first, len1, &err);
    if (!again)
        abort();
    char *second = save_to_memory(again, &len2);
    if (len1 != len2 || memcmp(first, second, len1) != 0)
        abort();
    free(first);
    free(second);

    exercise(tree);
    exercise(again);
    vyn__tst_free(tree, vyn__tst_set_value_free);
    vyn__tst_free(again, vyn__tst_set_value_free);
    return 0;
}

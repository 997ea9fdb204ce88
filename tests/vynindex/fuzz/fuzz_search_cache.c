/* Fuzz target of the search index cache loader.
 *
 * "search.index" is read back from disk, where files get damaged.  Any byte
 * string must either be refused with an error code or give an index that
 * answers queries, saves to bytes that load back to the same bytes, and
 * frees cleanly. */
#define _POSIX_C_SOURCE 200809L

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "searchcache.h"
#include "vynsearch.h"

static const char *const queries[] = {
    "LOVE STORY",
    "A",
    "ABC",
    "ABCDEFGH",
    "ABCDEFGHIJKLMNOP",
    "ПЕСНЯ О ДРУГЕ",
    "1 2 3 4 5 6 7 8 9 10",
    /* forgiven: slips, the other layout both ways, transliterations */
    "LVOE STROY",
    "ABDCEFGH",
    "GTCYZ J LHEUT",
    "ФИСВУ",
    "PESNYA O DRUGE",
    "ЛАВ СТОРИ",
};

static char *save_to_memory(const vyn_index_t *index, size_t *length)
{
    char *buffer = NULL;
    FILE *out = open_memstream(&buffer, length);
    if (!out)
        return NULL;
    int rc = vyn_index_save_to(index, out);
    fclose(out);
    if (rc != 0) {
        free(buffer);
        return NULL;
    }
    return buffer;
}

static void check_resave(const vyn_index_t *index)
{
    size_t length = 0;
    char *saved = save_to_memory(index, &length);
    if (!saved)
        return;
    tst_input_t in;
    vyn__tst_input_from_buffer(&in, saved, length);
    vyn_index_t *again = NULL;
    if (vyn__index_load_input(&again, &in) != 0)
        abort(); /* an index saved by the library must load */
    size_t length2 = 0;
    char *saved2 = save_to_memory(again, &length2);
    if (!saved2 || length2 != length || memcmp(saved, saved2, length) != 0)
        abort();
    free(saved2);
    vyn__free_vyn_index(again);
    free(saved);
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tst_input_t in;
    vyn__tst_input_from_buffer(&in, data, size);
    search_cache_header_t header;
    if (vyn__search_cache_read_header(&in, &header) != 0)
        return 0;
    vyn_index_t *index = NULL;
    if (vyn__index_load_input(&index, &in) != 0)
        return 0;
    for (size_t q = 0; q < sizeof queries / sizeof queries[0]; q++) {
        size_t count = vyn_index_query(index, queries[q], 7);
        for (size_t i = 0; i < count; i++)
            (void)vyn_index_result_at(index, i);
    }
    check_resave(index);
    vyn__free_vyn_index(index);
    return 0;
}

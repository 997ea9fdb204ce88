/* The header of the cache file "search.index"; the file itself is written
 * by vyn_save_search_index_to_file and judged at open. */
#ifndef VYNINDEX_SEARCHCACHE_H
#define VYNINDEX_SEARCHCACHE_H

#include <stdint.h>

#include "tstset.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SEARCH_CACHE_HEADER_SIZE 38

typedef struct search_cache_header {
    uint32_t version;
    uint32_t db_crc;
    uint32_t alternatives_crc;
    uint64_t length;
} search_cache_header_t;

/* Reads magic, version, checksums and stored length; 0, 5 for a short
 * input or 22 for a wrong magic. */
int search_cache_read_header(tst_input_t *in, search_cache_header_t *header);

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_SEARCHCACHE_H */

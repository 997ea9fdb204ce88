/* The header of the cache file "search.index"; the file itself is written
 * by vyn_save_search_index_to_file and judged at open. */
#ifndef VYNINDEX_SEARCHCACHE_H
#define VYNINDEX_SEARCHCACHE_H

#include <stdint.h>

#include "tstfile.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SEARCH_CACHE_HEADER_SIZE 62

/* Magic, version, the device's checksums of both files, the file's length
 * (the layout every version shares), then what ties the cache to the exact
 * files: each file's size and the checksum of all its bytes (0 for the
 * alternatives when the handle has none). */
typedef struct search_cache_header {
    uint32_t version;
    uint32_t db_crc;
    uint32_t alternatives_crc;
    uint64_t length;
    uint64_t db_size;
    uint32_t db_whole_crc;
    uint64_t alternatives_size;
    uint32_t alternatives_whole_crc;
} search_cache_header_t;

/* Reads the header; 0, 5 for a short input, 22 for a wrong magic or a
 * version other than the current one (whose later fields are not read, so
 * an older cache is never taken for a newer one). */
int vyn__search_cache_read_header(tst_input_t *in, search_cache_header_t *header);

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_SEARCHCACHE_H */

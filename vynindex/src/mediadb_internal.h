/* The catalogue handle as the library itself sees it, and the functions
 * its parts call on each other.  Every function of the library that is not
 * its interface (vyn_) is static or carries the internal prefix vyn__, so
 * that nothing else links against it by accident. */
#ifndef VYNINDEX_MEDIADB_INTERNAL_H
#define VYNINDEX_MEDIADB_INTERNAL_H

#include <sqlite3.h>
#include <stddef.h>
#include <stdint.h>

#include "alternatives.h"
#include "hashtable.h"
#include "vynmediadb.h"
#include "vynsearch.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VYN_SCRATCH_SIZE 8192
#define VYN_CACHE_VERSION 0x3000F00Bu

typedef struct vyn_song_slot {
    int32_t num;
    vyn_song_info_t *info;
} vyn_song_slot_t;

typedef struct vyn_search_index_state {
    vyn_index_t *index;
    vyn_index_tag_t *title_tag;
    vyn_index_tag_t *artist_tag;
    vyn_index_tag_t *lyrics_tag;
    uint32_t version;
    uint32_t db_crc;
    uint32_t alternatives_crc;
    uint64_t db_size;
    uint32_t db_whole_crc;
    uint64_t alternatives_size;
    uint32_t alternatives_whole_crc;
} vyn_search_index_state_t;

typedef struct song_orders song_orders_t;
typedef struct lyrics_rows lyrics_rows_t;

struct vyn_media_db {
    char scratch[3][VYN_SCRATCH_SIZE];
    sqlite3 *database;
    char *dbfilename;
    char *alternatives_filename;
    char *local_search_cache_index_filename;
    vyn_search_index_state_t search_index;
    size_t song_count;
    /* media_info rows left out for want of a song number; the caller
     * decides whether and where to tell. */
    size_t skipped_rows;
    vyn_song_slot_t *songs;
    size_t index_position;
    int obsolete;
    vyn_alternatives_t *alternatives;
    hash_table_t *black_list;
    int black_list_enabled;
    /* The lyrics statement stays prepared for the whole build instead of
     * being prepared once per song. */
    sqlite3_stmt *lyrics_statement;
    /* Where each song's lyrics are, found by one pass over the lyrics table
     * at the build's first step (indexbuild.c). */
    lyrics_rows_t *lyrics_rows;
    /* What the build's lyrics statements cost: sqlite3_step calls, and rows
     * SQLite stepped through in full-table scans. */
    uint64_t lyrics_steps;
    uint64_t lyrics_scan_rows;
    /* Catalogue orders computed once per open, on first need. */
    song_orders_t *orders;
    /* The scores that break ties between equal hits, borrowed from the
     * caller (vynpopularity.h); null ranks ties by title alone. */
    const struct vyn_popularity *popularity;
};

/* Records (vynmediadb.c). */
vyn_song_info_t *vyn__song_info_by_index(vyn_media_db_t *h, size_t i);
vyn_song_info_t *vyn__song_info_by_number(vyn_media_db_t *h, int n);
size_t vyn__song_info_index_by_number(const vyn_media_db_t *h, int n);
int vyn__has_song_info(const vyn_media_db_t *h, int n);
int vyn__is_song_blacklisted(const vyn_media_db_t *h, int n);
size_t vyn__song_count(const vyn_media_db_t *h);
/* Binds n to the lyrics query, preparing it when *stmt is null; the SQLite
 * code of the prepare or the bind. */
int vyn__query_song_lyrics(sqlite3 *db, sqlite3_stmt **stmt, int n);
/* Steps once: on a row a heap copy of the lyrics (caller frees) and 0,
 * otherwise the step's code. */
int vyn__fetch_song_lyrics(sqlite3_stmt *stmt, char **text);
/* Rewrites each pair of slashes in a title as one blank, in place. */
void vyn__replace_title_slashes(char *title);

/* The cache file (searchcache.c): sets search_index and obsolete. */
void vyn__load_search_cache(vyn_media_db_t *h);
/* Clears the search_index group, freeing a held index. */
void vyn__clear_search_index(vyn_media_db_t *h);

/* The lyrics row table of a build (indexbuild.c). */
void vyn__lyrics_rows_free(lyrics_rows_t *rows);

/* Catalogue orders (songorder.c). */
void vyn__song_orders_free(song_orders_t *orders);
/* Forgets the tie order, for a table that may be another one at the same
 * address. */
void vyn__song_tie_order_drop(vyn_media_db_t *h);

/* How many times the table's scores were recomputed (vynpopularity.c): a
 * tie order made from an older generation is stale. */
uint64_t vyn__popularity_generation(const struct vyn_popularity *p);

/* What the last build's lyrics reading cost: statement steps, and rows
 * stepped through by full-table scans (for tests). */
void vyn__media_db_lyrics_cost(const vyn_media_db_t *h, uint64_t *steps, uint64_t *scan_rows);

/* The index held by a handle, or null (for tests and tools). */
vyn_index_t *vyn__media_db_search_index(vyn_media_db_t *h);

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_MEDIADB_INTERNAL_H */

/* The catalogue handle as the library itself sees it, and the functions
 * its parts call on each other. */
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
#define VYN_CACHE_VERSION 0x3000F00Au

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
} vyn_search_index_state_t;

typedef struct song_orders song_orders_t;

struct vyn_media_db {
    char scratch[3][VYN_SCRATCH_SIZE];
    sqlite3 *database;
    char *dbfilename;
    char *alternatives_filename;
    char *local_search_cache_index_filename;
    vyn_search_index_state_t search_index;
    size_t song_count;
    vyn_song_slot_t *songs;
    size_t index_position;
    int obsolete;
    vyn_alternatives_t *alternatives;
    hash_table_t *black_list;
    int black_list_enabled;
    /* The lyrics statement stays prepared for the whole build instead of
     * being prepared once per song. */
    sqlite3_stmt *lyrics_statement;
    /* Catalogue orders computed once per open, on first need. */
    song_orders_t *orders;
};

/* Records (vynmediadb.c). */
vyn_song_info_t *song_info_by_index(vyn_media_db_t *h, size_t i);
vyn_song_info_t *song_info_by_number(vyn_media_db_t *h, int n);
size_t song_info_index_by_number(const vyn_media_db_t *h, int n);
int has_song_info(const vyn_media_db_t *h, int n);
int is_song_blacklisted(const vyn_media_db_t *h, int n);
size_t song_count(const vyn_media_db_t *h);
/* Binds n to the lyrics query, preparing it when *stmt is null; the SQLite
 * code of the prepare or the bind. */
int query_song_lyrics(sqlite3 *db, sqlite3_stmt **stmt, int n);
/* Steps once: on a row a heap copy of the lyrics (caller frees) and 0,
 * otherwise the step's code. */
int fetch_song_lyrics(sqlite3_stmt *stmt, char **text);
/* Rewrites each pair of slashes in a title as one blank, in place. */
void replace_title_slashes(char *title);

/* The cache file (searchcache.c): sets search_index and obsolete. */
void load_search_cache(vyn_media_db_t *h);
/* Clears the search_index group, freeing a held index. */
void clear_search_index(vyn_media_db_t *h);

/* Catalogue orders (songorder.c). */
void song_orders_free(song_orders_t *orders);

/* The index held by a handle, or null (for tests and tools). */
vyn_index_t *media_db_search_index(vyn_media_db_t *h);

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_MEDIADB_INTERNAL_H */

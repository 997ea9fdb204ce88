/* The song catalogue: the device's SQLite catalogue loaded into memory, the
 * black list, the step-wise build of the word index with its cache file, and
 * the search that the application asks of all of it.
 *
 * Every function that can fail returns a result code of vynresult.h:
 * VYN_INDEX_OK, one of the library's own codes, the errno of a failed
 * open, or an SQLite result code passed through.  Whatever a function returns newly allocated, the caller releases
 * with the matching free function.  A handle is for one thread at a time. */
#ifndef VYNINDEX_VYNMEDIADB_H
#define VYNINDEX_VYNMEDIADB_H

#include <stddef.h>
#include <stdint.h>

#include "vynresult.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Media type bits of a song's `type`; a lossless recording carries 4 + 1. */
#define VYN_MEDIA_TYPE_LIVE 1
#define VYN_MEDIA_TYPE_MIDI 2
#define VYN_MEDIA_TYPE_LOSSLESS 4

/* The flag word of vyn_search: genre bits, fields to search, types to keep. */
#define VYN_SEARCH_GENRE_ALL_MASK 0xFFF
#define VYN_SEARCH_TEXT 0x1000
#define VYN_SEARCH_TITLE 0x2000
#define VYN_SEARCH_ARTIST 0x4000
#define VYN_SEARCH_MOVIE 0x8000
#define VYN_SEARCH_LIVE 0x10000
#define VYN_SEARCH_MIDI 0x20000
#define VYN_SEARCH_LOSSLESS 0x40000
#define VYN_SEARCH_ALL 0x7FFFF

/* Row orders of song lists, used by the controller and the models. */
#define VYN_SORTBY_NUMBER 2
#define VYN_SORTBY_ARTIST 4
#define VYN_SORTBY_TITLE 8

/* One catalogue song.  The texts live in the same block as the record and
 * stay valid until the catalogue is closed. */
typedef struct vyn_song_info_record {
    int32_t num;
    int32_t type;
    int32_t voice;
    int32_t bvocal;
    int32_t release;
    int32_t key;
    int32_t tempo;
    int32_t genre;
    int32_t duration;
    int32_t aux_value;
    const char *aux_text;
    const char *title;
    const char *singer;
    const char *spare_text_1;
    const char *spare_text_2;
    const char *movie;
} vyn_song_info_t;

typedef struct vyn_media_db vyn_media_db_t;

/* A search result: the count, directly followed in the same allocation by
 * that many 64-bit song numbers (see vyn_media_db_query_result_numbers). */
typedef struct vyn_media_db_query_result {
    uint64_t count;
} vyn_media_db_query_result_t;

static inline const int64_t *
vyn_media_db_query_result_numbers(const vyn_media_db_query_result_t *result)
{
    return (const int64_t *)(const void *)((const unsigned char *)result + sizeof(uint64_t));
}

/* Opening and closing.  The alternatives file name may be null; when given,
 * the file must exist.  A missing or stale cache is no failure: the handle
 * then reports its index obsolete. */
vyn_media_db_t *vyn_db_open(const char *dbfilename, const char *local_search_cache_index_filename,
                            const char *alternatives_filename);
void vyn_db_close(vyn_media_db_t *h);

/* Songs, in ascending number order. */
size_t vyn_song_info_count(const vyn_media_db_t *h);
/* Rows of media_info left out because they have no song number. */
size_t vyn_media_db_skipped_rows(const vyn_media_db_t *h);
int vyn_song_exists(const vyn_media_db_t *h, int num);
const vyn_song_info_t *vyn_song_info(vyn_media_db_t *h, int num);
const vyn_song_info_t *vyn_song_info_by_index(vyn_media_db_t *h, size_t index);

/* The black list hides songs from searches while it is enabled. */
int vyn_blacklist_add_song(vyn_media_db_t *h, int num);
int vyn_blacklist_remove_song(vyn_media_db_t *h, int num);
void vyn_blacklist_remove_all(vyn_media_db_t *h);
int vyn_blacklist_toggle(vyn_media_db_t *h, int enabled);
int vyn_blacklist_enabled(const vyn_media_db_t *h);
int vyn_blacklist_contains(const vyn_media_db_t *h, int num);
size_t vyn_blacklist_count(const vyn_media_db_t *h);
int *vyn_blacklist_get_all(const vyn_media_db_t *h);

/* The word index: rebuilt one song per vyn_index_next call while obsolete,
 * then saved as the cache file. */
int vyn_index_obsolete(const vyn_media_db_t *h);
int vyn_start_indexing(vyn_media_db_t *h);
int vyn_index_next(vyn_media_db_t *h, size_t *position, size_t *total);
void vyn_cancel_indexing(vyn_media_db_t *h);
int vyn_save_search_index_to_file(vyn_media_db_t *h, const char *filename);

/* Searching: an empty text lists the catalogue, a song number gives that
 * song's versions, anything else is searched word by word, forgiving slips,
 * the other keyboard layout and Latin spellings of Cyrillic words (and the
 * reverse) after what the words find as typed. */
vyn_media_db_query_result_t *vyn_search(vyn_media_db_t *h, const char *text, unsigned flags);
vyn_media_db_query_result_t *vyn_search_date(vyn_media_db_t *h, int month, int types, int genres);
void vyn_media_db_query_result_free(vyn_media_db_query_result_t *result);

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_VYNMEDIADB_H */

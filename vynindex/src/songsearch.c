/* vyn_search: the one question the application asks the catalogue.
 *
 * A search text is read in one of three ways: empty (list the catalogue by
 * singer and title), a song number (that song and its other versions), or
 * words (ranked by the word index, ties by popularity when the handle has a
 * table, then by title).  Results are filtered by media type, genre and the
 * enabled black list, except for a song number, which the user asked for by
 * name. */
#include <assert.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "forgiving.h"
#include "mediadb_internal.h"
#include "radixsort.h"
#include "songorder.h"

#define MAX_VERSIONS 10
#define WEIGHT_MASK 0x3FFFu
/* Above the weight: songs that only forgiving found come after the rest. */
#define ADDED_TIER (1ull << 48)

static vyn_media_db_query_result_t *media_db_query_result_init(size_t n)
{
    vyn_media_db_query_result_t *result = malloc(sizeof(uint64_t) + n * sizeof(int64_t));
    if (result)
        result->count = n;
    return result;
}

static int64_t *result_numbers(vyn_media_db_query_result_t *result)
{
    return (int64_t *)(void *)((unsigned char *)result + sizeof(uint64_t));
}

void vyn_media_db_query_result_free(vyn_media_db_query_result_t *result)
{
    assert(result);
    free(result);
}

/* 1 when a song of that number, type and genre passes the flags and the
 * enabled black list. */
static int filter_fields(const vyn_media_db_t *h, int32_t num, int32_t type, int32_t genre,
                         unsigned flags)
{
    if (h->black_list_enabled && vyn__is_song_blacklisted(h, num))
        return 0;
    if ((type & (int32_t)((flags >> 16) & 7)) == 0)
        return 0;
    unsigned genres = flags & VYN_SEARCH_GENRE_ALL_MASK;
    if (genres != VYN_SEARCH_GENRE_ALL_MASK && (genre & (int32_t)genres) == 0)
        return 0;
    return 1;
}

static int filter_song(const vyn_media_db_t *h, const vyn_song_info_t *info, unsigned flags)
{
    return filter_fields(h, info->num, info->type, info->genre, flags);
}

static vyn_media_db_query_result_t *list_catalogue(vyn_media_db_t *h, unsigned flags)
{
    size_t count = 0;
    const song_filter_fields_t *listing = vyn__song_listing(h, &count);
    vyn_media_db_query_result_t *result = listing ? media_db_query_result_init(count) : NULL;
    if (!result)
        return NULL;
    int64_t *numbers = result_numbers(result);
    size_t kept = 0;
    for (size_t i = 0; i < count; i++) {
        const song_filter_fields_t *song = &listing[i];
        if (filter_fields(h, song->num, song->type, song->genre, flags))
            numbers[kept++] = song->num;
    }
    result->count = kept;
    return result;
}

/* The song the user typed the number of, then at most nine of its other
 * versions in number order. */
static vyn_media_db_query_result_t *search_alternatives(vyn_media_db_t *h, size_t position)
{
    vyn_media_db_query_result_t *result = media_db_query_result_init(MAX_VERSIONS);
    if (!result)
        return NULL;
    int64_t *numbers = result_numbers(result);
    int64_t versions[MAX_VERSIONS];
    size_t found = vyn__song_versions(h, position, versions, MAX_VERSIONS);
    if (found == (size_t)-1) {
        free(result);
        return NULL;
    }
    int64_t typed = h->songs[position].num;
    size_t count = 0;
    numbers[count++] = typed;
    for (size_t i = 0; i < found && count < MAX_VERSIONS; i++)
        if (versions[i] != typed)
            numbers[count++] = versions[i];
    result->count = count;
    return result;
}

/* The position of the song a numeric text names, when the text is a song
 * number that is not hidden; (size_t)-1 otherwise. */
static size_t numbered_song(const vyn_media_db_t *h, const char *text)
{
    char *end = NULL;
    errno = 0;
    long value = strtol(text, &end, 10);
    if (value == 0 || *end != 0 || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return (size_t)-1;
    int num = (int)value;
    size_t position = vyn__song_info_index_by_number(h, num);
    if (position == (size_t)-1 || (h->black_list_enabled && vyn__is_song_blacklisted(h, num)))
        return (size_t)-1;
    return position;
}

static unsigned tag_bits_of(unsigned flags)
{
    unsigned bits = 0;
    if (flags & VYN_SEARCH_TITLE)
        bits |= VYN_INDEX_TAG_TITLE;
    if (flags & VYN_SEARCH_ARTIST)
        bits |= VYN_INDEX_TAG_ARTIST;
    if (flags & VYN_SEARCH_TEXT)
        bits |= VYN_INDEX_TAG_LYRICS;
    return bits;
}

/* Hits ordered by weight, heaviest first, and within one weight by the
 * tie order: most sung first when a popularity table is attached, then by
 * title.  Each kept hit becomes one key: the weight's complement above, the
 * song's place in the tie order below, so that one ascending sort gives
 * that order and a popular song never rises above a better match. */
static vyn_media_db_query_result_t *search_words(vyn_media_db_t *h, const char *text,
                                                 unsigned flags)
{
    vyn_index_t *index = h->search_index.index;
    size_t hits = vyn__index_query_unsorted(index, text, tag_bits_of(flags));
    vyn_media_db_query_result_t *result = media_db_query_result_init(hits);
    if (!result || hits == 0) {
        if (result)
            result->count = 0;
        return result;
    }
    const uint32_t *ranks = NULL;
    const uint32_t *tie_order = vyn__song_tie_order(h, &ranks);
    uint64_t *keys = malloc(2 * hits * sizeof *keys);
    if (!tie_order || !keys) {
        free(keys);
        free(result);
        return NULL;
    }
    size_t kept = 0;
    size_t primary = vyn_index_result_primary(index);
    for (size_t i = 0; i < hits; i++) {
        uint32_t entry = index->results[i];
        uint32_t position = vyn__song_position_of_number(h, entry & VYN_ENTRY_NUMBER_MASK);
        if (position == SONG_POSITION_NONE)
            continue; /* not in this catalogue */
        const vyn_song_info_t *info = vyn__song_info_by_index(h, position);
        if (!info || !filter_song(h, info, flags))
            continue;
        uint64_t weight = (entry >> VYN_ENTRY_WEIGHT_SHIFT) & WEIGHT_MASK;
        uint64_t tier = i >= primary ? ADDED_TIER : 0;
        keys[kept++] = tier | ((WEIGHT_MASK - weight) << 32) | ranks[position];
    }
    vyn__radix_sort_u64(keys, keys + hits, kept);
    int64_t *numbers = result_numbers(result);
    for (size_t i = 0; i < kept; i++)
        numbers[i] = h->songs[tie_order[(uint32_t)keys[i]]].num;
    result->count = kept;
    free(keys);
    return result;
}

vyn_media_db_query_result_t *vyn_search(vyn_media_db_t *h, const char *text, unsigned flags)
{
    assert(h && text);
    if (*text == 0)
        return list_catalogue(h, flags);
    size_t position = numbered_song(h, text);
    if (position != (size_t)-1)
        return search_alternatives(h, position);
    /* Words need an index; the owner searches only once it is built.  A
     * search before that finds nothing rather than crashing. */
    assert(h->search_index.index);
    if (!h->search_index.index) {
        vyn_media_db_query_result_t *none = media_db_query_result_init(0);
        return none;
    }
    return search_words(h, text, flags);
}

/* ---- search by release month ------------------------------------------- */

static int prepare_date_query(sqlite3 *db, const char *sql, sqlite3_stmt **stmt, int month,
                              int types, int genres)
{
    int rc = sqlite3_prepare_v2(db, sql, -1, stmt, NULL);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int(*stmt, 1, month);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int(*stmt, 2, types);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int(*stmt, 3, genres);
    return rc;
}

vyn_media_db_query_result_t *vyn_search_date(vyn_media_db_t *h, int month, int types, int genres)
{
    assert(h);
    sqlite3_stmt *stmt = NULL;
    if (prepare_date_query(h->database,
                           "SELECT count(num) FROM media_info WHERE release=? "
                           "and (type & ?) and (genre & ?);",
                           &stmt, month, types, genres) != SQLITE_OK ||
        sqlite3_step(stmt) != SQLITE_ROW) {
        sqlite3_finalize(stmt);
        return NULL;
    }
    sqlite3_int64 count = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    stmt = NULL;
    vyn_media_db_query_result_t *result = media_db_query_result_init(count > 0 ? (size_t)count : 0);
    if (!result)
        return NULL;
    if (prepare_date_query(h->database,
                           "SELECT num FROM media_info WHERE release=? and "
                           "(type & ?) and (genre & ?) ORDER BY singer, title;",
                           &stmt, month, types, genres) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        free(result);
        return NULL;
    }
    size_t stored = 0;
    int64_t *numbers = result_numbers(result);
    while (stored < result->count && sqlite3_step(stmt) == SQLITE_ROW)
        numbers[stored++] = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    result->count = stored;
    return result;
}

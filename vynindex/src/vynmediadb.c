/* The catalogue handle: opening the device's SQLite catalogue, the song
 * records held in memory, and the black list.
 *
 * Every song is loaded at open with one statement, one block per record
 * (the fixed fields, then copies of its texts each on an 8-byte boundary),
 * into a slot table in ascending number order; lookups by number are a
 * binary search over it. */
#include "vynmediadb.h"

#include <assert.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mediadb_internal.h"
#include "songorder.h"
#include "tstunicode.h"

#define COLUMN_AUX_TEXT 10
#define COLUMN_TITLE 11
#define COLUMN_SINGER 12
#define COLUMN_MOVIE 15
#define INTEGER_COLUMNS 10

static const char empty_text[] = "";

static char *copy_text(const char *text)
{
    if (!text)
        return NULL;
    size_t length = strlen(text) + 1;
    char *copy = malloc(length);
    if (copy)
        memcpy(copy, text, length);
    return copy;
}

static size_t align8(size_t n)
{
    return (n + 7) & ~(size_t)7;
}

void vyn__replace_title_slashes(char *title)
{
    /* Walks code points as the tree reads them, so that a slash taken in by
     * a malformed sequence stays part of it; the bytes of every kept code
     * point are copied as they stand. */
    const char *in = title;
    char *out = title;
    while (*in) {
        const char *next = in;
        int32_t c = vyn__tst_utf8_getc(&next);
        if (c == '/' && *next == '/') {
            *out++ = ' ';
            in = next + 1;
            continue;
        }
        while (in < next)
            *out++ = *in++;
    }
    *out = 0;
}

/* A text column as a text; SQL NULL reads as the empty text. */
static const char *column_text(sqlite3_stmt *stmt, int column, size_t *length)
{
    const char *text = (const char *)sqlite3_column_text(stmt, column);
    if (!text) {
        *length = 0;
        return empty_text;
    }
    *length = (size_t)sqlite3_column_bytes(stmt, column);
    return text;
}

/* Builds the record of the statement's current row; null when memory runs
 * out. */
static vyn_song_info_t *fetch_song_info(sqlite3_stmt *stmt)
{
    static const int text_columns[4] = {COLUMN_AUX_TEXT, COLUMN_TITLE, COLUMN_SINGER, COLUMN_MOVIE};
    const char *texts[4];
    size_t lengths[4];
    size_t size = align8(sizeof(vyn_song_info_t));
    for (int k = 0; k < 4; k++) {
        texts[k] = column_text(stmt, text_columns[k], &lengths[k]);
        size += align8(lengths[k] + 1);
    }
    vyn_song_info_t *info = malloc(size);
    if (!info)
        return NULL;
    int32_t *numbers = &info->num;
    for (int column = 0; column < INTEGER_COLUMNS; column++)
        numbers[column] = sqlite3_column_int(stmt, column);
    char *copies[4];
    char *place = (char *)info + align8(sizeof(vyn_song_info_t));
    for (int k = 0; k < 4; k++) {
        copies[k] = place;
        /* Texts may hold NUL bytes; the record keeps what precedes the
         * first one. */
        memcpy(place, texts[k], lengths[k]);
        place[lengths[k]] = 0;
        place += align8(lengths[k] + 1);
    }
    vyn__replace_title_slashes(copies[1]);
    info->aux_text = copies[0];
    info->title = copies[1];
    info->singer = copies[2];
    info->movie = copies[3];
    info->spare_text_1 = empty_text;
    info->spare_text_2 = empty_text;
    return info;
}

static int count_songs(sqlite3 *db, size_t *count)
{
    sqlite3_stmt *stmt = NULL;
    int rc = sqlite3_prepare_v2(db, "SELECT count(num) FROM media_info;", -1, &stmt, NULL);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            sqlite3_int64 n = sqlite3_column_int64(stmt, 0);
            *count = n > 0 ? (size_t)n : 0;
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return rc;
}

/* A row without a song number (SQL NULL) is left out: the count skips it,
 * and in number order it would come first and push the last song out. */
static int load_songs(vyn_media_db_t *h)
{
    sqlite3_stmt *stmt = NULL;
    int rc =
        sqlite3_prepare_v2(h->database, "SELECT * FROM media_info ORDER BY num;", -1, &stmt, NULL);
    size_t i = 0, skipped = 0;
    while (rc == SQLITE_OK && i < h->song_count) {
        int step = sqlite3_step(stmt);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW) {
            rc = step;
            break;
        }
        if (sqlite3_column_type(stmt, 0) == SQLITE_NULL) {
            skipped++;
            continue;
        }
        vyn_song_info_t *info = fetch_song_info(stmt);
        if (!info) {
            rc = VYN_INDEX_E_NOMEM;
            break;
        }
        h->songs[i].num = info->num;
        h->songs[i].info = info;
        i++;
    }
    sqlite3_finalize(stmt);
    h->skipped_rows = skipped;
    return rc;
}

static void free_songs(vyn_media_db_t *h)
{
    if (h->songs)
        for (size_t i = 0; i < h->song_count; i++)
            free(h->songs[i].info);
    free(h->songs);
    h->songs = NULL;
    h->song_count = 0;
}

static int db_open(vyn_media_db_t *h)
{
    int rc = sqlite3_open_v2(h->dbfilename, &h->database, SQLITE_OPEN_READONLY, NULL);
    size_t count = 0;
    if (rc == SQLITE_OK)
        rc = count_songs(h->database, &count);
    if (rc == SQLITE_OK && count > 0) {
        h->songs = calloc(count, sizeof *h->songs);
        if (!h->songs)
            rc = VYN_INDEX_E_NOMEM;
    }
    if (rc == SQLITE_OK) {
        h->song_count = count;
        rc = load_songs(h);
    }
    if (rc != SQLITE_OK) {
        free_songs(h);
        sqlite3_close(h->database);
        h->database = NULL;
    }
    return rc;
}

vyn_media_db_t *vyn_db_open(const char *dbfilename, const char *local_search_cache_index_filename,
                            const char *alternatives_filename)
{
    assert(dbfilename && local_search_cache_index_filename);
    vyn_media_db_t *h = calloc(1, sizeof *h);
    if (!h)
        return NULL;
    h->dbfilename = copy_text(dbfilename);
    h->local_search_cache_index_filename = copy_text(local_search_cache_index_filename);
    h->alternatives_filename = copy_text(alternatives_filename);
    if (!h->dbfilename || !h->local_search_cache_index_filename ||
        (alternatives_filename && !h->alternatives_filename)) {
        vyn_db_close(h);
        return NULL;
    }
    vyn__load_search_cache(h);
    if (db_open(h) != SQLITE_OK ||
        (h->alternatives_filename &&
         vyn__alternatives_load(h->alternatives_filename, &h->alternatives) != 0)) {
        vyn_db_close(h);
        return NULL;
    }
    h->black_list = vyn__hash_table_new(vyn__identity_hash, vyn__int_equal);
    if (!h->black_list) {
        vyn_db_close(h);
        return NULL;
    }
    return h;
}

void vyn_db_close(vyn_media_db_t *h)
{
    assert(h);
    vyn__clear_search_index(h);
    free(h->dbfilename);
    free(h->alternatives_filename);
    free(h->local_search_cache_index_filename);
    free_songs(h);
    vyn__hash_table_free(h->black_list);
    vyn__alternatives_free(&h->alternatives);
    vyn__song_orders_free(h->orders);
    vyn__lyrics_rows_free(h->lyrics_rows);
    sqlite3_finalize(h->lyrics_statement);
    sqlite3_close(h->database);
    free(h);
}

size_t vyn__song_count(const vyn_media_db_t *h)
{
    return h->song_count;
}

size_t vyn_song_info_count(const vyn_media_db_t *h)
{
    assert(h);
    return h->song_count;
}

size_t vyn_media_db_skipped_rows(const vyn_media_db_t *h)
{
    assert(h);
    return h->skipped_rows;
}

size_t vyn__song_info_index_by_number(const vyn_media_db_t *h, int n)
{
    size_t lo = 0, hi = h->song_count;
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        int32_t at = h->songs[mid].num;
        if (at == n)
            return mid;
        if (at < n)
            lo = mid + 1;
        else
            hi = mid;
    }
    return (size_t)-1;
}

int vyn__has_song_info(const vyn_media_db_t *h, int n)
{
    return vyn__song_info_index_by_number(h, n) != (size_t)-1;
}

/* Fetches a record missing from its slot: only a catalogue that returned
 * fewer rows than it counted leaves slots empty. */
static void fetch_missing_record(vyn_media_db_t *h, vyn_song_slot_t *slot)
{
    sqlite3_stmt *stmt = NULL;
    if (sqlite3_prepare_v2(h->database, "SELECT * FROM media_info WHERE num=?;", -1, &stmt, NULL) ==
            SQLITE_OK &&
        sqlite3_bind_int(stmt, 1, slot->num) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        slot->info = fetch_song_info(stmt);
    sqlite3_finalize(stmt);
}

vyn_song_info_t *vyn__song_info_by_index(vyn_media_db_t *h, size_t i)
{
    vyn_song_slot_t *slot = &h->songs[i];
    if (!slot->info && h->database)
        fetch_missing_record(h, slot);
    return slot->info;
}

vyn_song_info_t *vyn__song_info_by_number(vyn_media_db_t *h, int n)
{
    size_t i = vyn__song_info_index_by_number(h, n);
    assert(i != (size_t)-1);
    /* Callers check first; should one not, it gets no record rather than
     * a read beyond the table. */
    return i == (size_t)-1 ? NULL : vyn__song_info_by_index(h, i);
}

int vyn_song_exists(const vyn_media_db_t *h, int num)
{
    assert(h);
    return vyn__has_song_info(h, num);
}

const vyn_song_info_t *vyn_song_info(vyn_media_db_t *h, int num)
{
    assert(h);
    return vyn__song_info_by_number(h, num);
}

const vyn_song_info_t *vyn_song_info_by_index(vyn_media_db_t *h, size_t index)
{
    assert(h && index < h->song_count);
    return index < h->song_count ? vyn__song_info_by_index(h, index) : NULL;
}

int vyn__query_song_lyrics(sqlite3 *db, sqlite3_stmt **stmt, int n)
{
    int rc = SQLITE_OK;
    if (*stmt)
        rc = sqlite3_reset(*stmt);
    else
        rc = sqlite3_prepare_v2(db, "SELECT * FROM media_lyrics WHERE num=?;", -1, stmt, NULL);
    if (rc != SQLITE_OK)
        return rc;
    return sqlite3_bind_int(*stmt, 1, n);
}

int vyn__fetch_song_lyrics(sqlite3_stmt *stmt, char **text)
{
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW)
        return rc;
    const char *lyrics = (const char *)sqlite3_column_text(stmt, 1);
    *text = copy_text(lyrics ? lyrics : empty_text);
    return *text ? VYN_INDEX_OK : VYN_INDEX_E_NOMEM;
}

/* ---- black list ---------------------------------------------------------
 * Keys and values are the song numbers themselves, so number 0 reads as
 * absent and can never be listed. */

static void *number_key(int num)
{
    return (void *)(intptr_t)num;
}

int vyn__is_song_blacklisted(const vyn_media_db_t *h, int n)
{
    return vyn__hash_table_lookup(h->black_list, number_key(n)) != 0;
}

int vyn_blacklist_add_song(vyn_media_db_t *h, int num)
{
    assert(h);
    return vyn__hash_table_insert(h->black_list, number_key(num), number_key(num));
}

int vyn_blacklist_remove_song(vyn_media_db_t *h, int num)
{
    assert(h);
    return vyn__hash_table_remove(h->black_list, number_key(num));
}

void vyn_blacklist_remove_all(vyn_media_db_t *h)
{
    assert(h);
    hash_table_t *fresh = vyn__hash_table_new(vyn__identity_hash, vyn__int_equal);
    if (!fresh) {
        /* Without memory for a new table the old one is emptied in place. */
        int *all = vyn_blacklist_get_all(h);
        size_t count = vyn_blacklist_count(h);
        for (size_t i = 0; all && i < count; i++)
            vyn__hash_table_remove(h->black_list, number_key(all[i]));
        free(all);
        return;
    }
    vyn__hash_table_free(h->black_list);
    h->black_list = fresh;
}

int vyn_blacklist_toggle(vyn_media_db_t *h, int enabled)
{
    assert(h);
    h->black_list_enabled = enabled;
    return enabled;
}

int vyn_blacklist_enabled(const vyn_media_db_t *h)
{
    assert(h);
    return h->black_list_enabled;
}

int vyn_blacklist_contains(const vyn_media_db_t *h, int num)
{
    assert(h);
    return vyn__is_song_blacklisted(h, num);
}

size_t vyn_blacklist_count(const vyn_media_db_t *h)
{
    assert(h);
    return vyn__hash_table_num_entries(h->black_list);
}

int *vyn_blacklist_get_all(const vyn_media_db_t *h)
{
    assert(h);
    size_t count = vyn__hash_table_num_entries(h->black_list);
    if (count == 0)
        return NULL;
    int *all = malloc(count * sizeof *all);
    if (!all)
        return NULL;
    hash_table_iterator_t iterator;
    vyn__hash_table_iterate(h->black_list, &iterator);
    for (size_t i = 0; i < count && vyn__hash_table_iter_has_more(&iterator); i++)
        all[i] = (int)(intptr_t)vyn__hash_table_iter_next(&iterator);
    return all;
}

vyn_index_t *vyn__media_db_search_index(vyn_media_db_t *h)
{
    assert(h);
    return h->search_index.index;
}

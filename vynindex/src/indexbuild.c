/* The step-wise build of the word index over the catalogue.
 *
 * The owner calls vyn_index_next once per turn of its event loop, so the
 * window stays responsive while a large catalogue is indexed: one call
 * indexes exactly one song. */
#include <assert.h>
#include <stdint.h>
#include <stdlib.h>

#include "mediadb_internal.h"
#include "tokenizer.h"
#include "forgiving.h"
#include "translit.h"
#include "tstunicode.h"

int vyn_index_obsolete(const vyn_media_db_t *h)
{
    assert(h);
    return h->obsolete;
}

int vyn_start_indexing(vyn_media_db_t *h)
{
    assert(h);
    /* A new build replaces an index still held; the alternatives were let
     * go after the last build and are needed again. */
    vyn__clear_search_index(h);
    h->obsolete = 1;
    if (!h->alternatives && h->alternatives_filename) {
        int rc = vyn__alternatives_load(h->alternatives_filename, &h->alternatives);
        if (rc != 0)
            return rc;
    }
    vyn_index_t *index = vyn__make_vyn_index();
    if (!index)
        return VYN_INDEX_E_NOMEM;
    vyn_index_tag_t *title = vyn_index_tag(index, "title");
    vyn_index_tag_t *artist = vyn_index_tag(index, "artist");
    vyn_index_tag_t *lyrics = vyn_index_tag(index, "lyrics");
    if (!title || !artist || !lyrics) {
        vyn__free_vyn_index(index);
        return VYN_INDEX_E_NOMEM;
    }
    h->search_index.index = index;
    h->search_index.title_tag = title;
    h->search_index.artist_tag = artist;
    h->search_index.lyrics_tag = lyrics;
    h->index_position = 0;
    vyn__lyrics_rows_free(h->lyrics_rows);
    h->lyrics_rows = NULL;
    sqlite3_finalize(h->lyrics_statement);
    h->lyrics_statement = NULL;
    h->lyrics_steps = 0;
    h->lyrics_scan_rows = 0;
    return 0;
}

void vyn_cancel_indexing(vyn_media_db_t *h)
{
    assert(h);
    vyn__alternatives_free(&h->alternatives);
    h->obsolete = 1;
}

/* ---- lyrics ---------------------------------------------------------------
 * A device's lyrics table need not have a key or an index on its number,
 * and may hold more than one row for a number, of which the first (the one
 * a scan meets first, the lowest row id) counts.  Looking each song up by
 * number would then scan the whole table once per song.  Instead the build's
 * first step scans the table once for the row id of each song's first row,
 * and each step reads its song's row by row id, which is a key look-up in
 * every table that has row ids.  The catalogue is opened read-only, so no
 * index can be made in it. */

struct lyrics_rows {
    /* Per song position: the row id of its first lyrics row, when found. */
    int64_t *rowid;
    unsigned char *found;
    /* The table has no row ids (WITHOUT ROWID, which needs a key): songs are
     * then looked up by number as the table's key allows. */
    int by_number;
};

void vyn__lyrics_rows_free(lyrics_rows_t *rows)
{
    if (!rows)
        return;
    free(rows->rowid);
    free(rows->found);
    free(rows);
}

static void count_statement_cost(vyn_media_db_t *h, sqlite3_stmt *stmt)
{
    if (stmt)
        h->lyrics_scan_rows +=
            (uint64_t)sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0);
}

/* The song number of the current row, as "num=?" with an integer would
 * match it; 0 when the row has no such number. */
static int row_number(sqlite3_stmt *stmt, int column, int32_t *num)
{
    sqlite3_int64 n;
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        n = sqlite3_column_int64(stmt, column);
        break;
    case SQLITE_FLOAT: {
        double d = sqlite3_column_double(stmt, column);
        if (d < INT32_MIN || d > INT32_MAX || d != (double)(int32_t)d)
            return 0;
        n = (sqlite3_int64)d;
        break;
    }
    default:
        return 0;
    }
    if (n < INT32_MIN || n > INT32_MAX)
        return 0;
    *num = (int32_t)n;
    return 1;
}

/* One pass over the lyrics table; 0 or an SQLite code. */
static int find_lyrics_rows(vyn_media_db_t *h)
{
    lyrics_rows_t *rows = calloc(1, sizeof *rows);
    if (!rows)
        return VYN_INDEX_E_NOMEM;
    size_t n = h->song_count ? h->song_count : 1;
    rows->rowid = malloc(n * sizeof *rows->rowid);
    rows->found = calloc(n, 1);
    if (!rows->rowid || !rows->found) {
        vyn__lyrics_rows_free(rows);
        return VYN_INDEX_E_NOMEM;
    }
    sqlite3_stmt *scan = NULL;
    int rc =
        sqlite3_prepare_v2(h->database, "SELECT rowid, num FROM media_lyrics;", -1, &scan, NULL);
    if (rc != SQLITE_OK) {
        /* No row ids to go by; a missing table fails at the first song's
         * look-up as before. */
        sqlite3_finalize(scan);
        rows->by_number = 1;
        vyn__lyrics_rows_free(h->lyrics_rows);
        h->lyrics_rows = rows;
        return SQLITE_OK;
    }
    /* A table without an ordering index is scanned in row id order, so the
     * first row met for a number is its first row. */
    while ((rc = sqlite3_step(scan)) == SQLITE_ROW) {
        h->lyrics_steps++;
        int32_t num;
        if (!row_number(scan, 1, &num))
            continue;
        size_t position = vyn__song_info_index_by_number(h, num);
        if (position == (size_t)-1 || rows->found[position])
            continue;
        rows->rowid[position] = sqlite3_column_int64(scan, 0);
        rows->found[position] = 1;
    }
    h->lyrics_steps++;
    count_statement_cost(h, scan);
    sqlite3_finalize(scan);
    if (rc != SQLITE_DONE) {
        vyn__lyrics_rows_free(rows);
        return rc;
    }
    vyn__lyrics_rows_free(h->lyrics_rows);
    h->lyrics_rows = rows;
    return SQLITE_OK;
}

/* Prepares (once) and binds the look-up of one song's lyrics row. */
static int bind_lyrics_query(vyn_media_db_t *h, size_t position, int32_t num)
{
    if (h->lyrics_rows->by_number)
        return vyn__query_song_lyrics(h->database, &h->lyrics_statement, num);
    int rc = SQLITE_OK;
    if (h->lyrics_statement)
        rc = sqlite3_reset(h->lyrics_statement);
    else
        rc = sqlite3_prepare_v2(h->database, "SELECT * FROM media_lyrics WHERE rowid=?;", -1,
                                &h->lyrics_statement, NULL);
    if (rc != SQLITE_OK)
        return rc;
    return sqlite3_bind_int64(h->lyrics_statement, 1, h->lyrics_rows->rowid[position]);
}

/* Adds the song's lyrics; 0 or the SQLite code of a failed query. */
static int index_lyrics(vyn_media_db_t *h, size_t position, const vyn_song_info_t *info)
{
    if (!h->lyrics_rows->by_number && !h->lyrics_rows->found[position])
        return SQLITE_OK; /* a song without lyrics */
    int rc = bind_lyrics_query(h, position, info->num);
    if (rc != SQLITE_OK)
        return rc;
    rc = sqlite3_step(h->lyrics_statement);
    h->lyrics_steps++;
    if (rc == SQLITE_ROW) {
        const char *lyrics = (const char *)sqlite3_column_text(h->lyrics_statement, 1);
        if (lyrics)
            vyn_index_add(h->search_index.index, h->search_index.lyrics_tag, info->num, lyrics);
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    }
    sqlite3_reset(h->lyrics_statement);
    return rc;
}

/* Every alternative of the first nine words of the upper-cased singer
 * (in scratch buffer 0) becomes an artist word of the song. */
static void index_alternatives(vyn_media_db_t *h, const vyn_song_info_t *info)
{
    if (!h->alternatives)
        return;
    char *line_words[SEARCH_MAX_LINE_WORDS + 1];
    char **words =
        vyn__search_tokenize_lines(h->scratch[2], VYN_SCRATCH_SIZE, h->scratch[0], line_words);
    for (size_t k = 0; words[k]; k++) {
        char **alternatives = vyn__alternatives_find(h->alternatives, words[k]);
        if (!alternatives)
            continue;
        for (size_t j = 0; alternatives[j]; j++)
            vyn_index_add(h->search_index.index, h->search_index.artist_tag, info->num,
                          alternatives[j]);
        free(alternatives);
    }
}

static int index_song(vyn_media_db_t *h, size_t position, const vyn_song_info_t *info)
{
    /* The index upper-cases every text it is given; the singer is also
     * upper-cased here, as its words are the keys of the alternatives. */
    vyn_index_t *index = h->search_index.index;
    vyn_index_add(index, h->search_index.title_tag, info->num, info->title);
    vyn_index_add(index, h->search_index.artist_tag, info->num, info->singer);
    vyn__utf8_to_upper_case(info->singer, h->scratch[0], VYN_SCRATCH_SIZE);
    vyn_index_add(index, h->search_index.title_tag, info->num, info->movie);
    int rc = index_lyrics(h, position, info);
    if (rc != SQLITE_OK)
        return rc;
    index_alternatives(h, info);
    return 0;
}

/* The transliteration keys of titles and artists, from the words just
 * indexed.  Without memory for them the index still serves, only Latin
 * spellings of Cyrillic names (and the reverse) then find nothing. */
static void index_transliterations(vyn_media_db_t *h)
{
    translit_t *t = vyn__forgiving_translit(h->search_index.index);
    if (t)
        vyn__translit_build_keys(h->search_index.index, t);
}

static void finish_indexing(vyn_media_db_t *h)
{
    /* The trees' insert look-up tables (several MB each) only speed up the
     * build; the finished index no longer needs them. */
    for (vyn_index_tag_t *tag = h->search_index.index->tags; tag; tag = tag->next)
        vyn__tst_release_insert_cache(tag->tree);
    index_transliterations(h);
    vyn__alternatives_free(&h->alternatives);
    count_statement_cost(h, h->lyrics_statement);
    sqlite3_finalize(h->lyrics_statement);
    h->lyrics_statement = NULL;
    vyn__lyrics_rows_free(h->lyrics_rows);
    h->lyrics_rows = NULL;
    h->obsolete = 0;
}

int vyn_index_next(vyn_media_db_t *h, size_t *position, size_t *total)
{
    assert(h && h->search_index.index && h->search_index.lyrics_tag);
    if (!h->search_index.lyrics_tag)
        return -1; /* no build was started */
    if (h->song_count == 0) {
        /* Nothing to index: the build is over at once. */
        if (position)
            *position = 0;
        if (total)
            *total = 0;
        finish_indexing(h);
        return 1;
    }
    if (!h->lyrics_rows && find_lyrics_rows(h) != SQLITE_OK)
        return -1;
    /* A slot whose row the catalogue did not return has nothing to index. */
    const vyn_song_info_t *info = vyn__song_info_by_index(h, h->index_position);
    if (info && index_song(h, h->index_position, info) != 0)
        return -1;
    if (position)
        *position = h->index_position;
    if (total)
        *total = h->song_count;
    if (h->index_position + 1 >= h->song_count) {
        finish_indexing(h);
        return 1;
    }
    h->index_position++;
    return 0;
}

void vyn__media_db_lyrics_cost(const vyn_media_db_t *h, uint64_t *steps, uint64_t *scan_rows)
{
    assert(h);
    *steps = h->lyrics_steps;
    *scan_rows = h->lyrics_scan_rows;
}

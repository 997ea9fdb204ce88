/* The step-wise build of the word index over the catalogue.
 *
 * The owner calls vyn_index_next once per turn of its event loop, so the
 * window stays responsive while a large catalogue is indexed: one call
 * indexes exactly one song. */
#include <assert.h>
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
    clear_search_index(h);
    h->obsolete = 1;
    if (!h->alternatives && h->alternatives_filename) {
        int rc = alternatives_load(h->alternatives_filename, &h->alternatives);
        if (rc != 0)
            return rc;
    }
    vyn_index_t *index = make_vyn_index();
    if (!index)
        return 12;
    vyn_index_tag_t *title = vyn_index_tag(index, "title");
    vyn_index_tag_t *artist = vyn_index_tag(index, "artist");
    vyn_index_tag_t *lyrics = vyn_index_tag(index, "lyrics");
    if (!title || !artist || !lyrics) {
        free_vyn_index(index);
        return 12;
    }
    h->search_index.index = index;
    h->search_index.title_tag = title;
    h->search_index.artist_tag = artist;
    h->search_index.lyrics_tag = lyrics;
    h->index_position = 0;
    return 0;
}

void vyn_cancel_indexing(vyn_media_db_t *h)
{
    assert(h);
    alternatives_free(&h->alternatives);
    h->obsolete = 1;
}

/* Adds the song's lyrics; 0 or the SQLite code of a failed query. */
static int index_lyrics(vyn_media_db_t *h, const vyn_song_info_t *info)
{
    int rc = query_song_lyrics(h->database, &h->lyrics_statement, info->num);
    if (rc != SQLITE_OK)
        return rc;
    rc = sqlite3_step(h->lyrics_statement);
    if (rc == SQLITE_ROW) {
        const char *lyrics =
            (const char *)sqlite3_column_text(h->lyrics_statement, 1);
        if (lyrics)
            vyn_index_add(h->search_index.index, h->search_index.lyrics_tag,
                          info->num, lyrics);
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
    char **words = search_tokenize_lines(h->scratch[2], VYN_SCRATCH_SIZE,
                                         h->scratch[0]);
    for (size_t k = 0; words[k]; k++) {
        char **alternatives = alternatives_find(h->alternatives, words[k]);
        if (!alternatives)
            continue;
        for (size_t j = 0; alternatives[j]; j++)
            vyn_index_add(h->search_index.index, h->search_index.artist_tag,
                          info->num, alternatives[j]);
        free(alternatives);
    }
}

static int index_song(vyn_media_db_t *h, const vyn_song_info_t *info)
{
    vyn_index_t *index = h->search_index.index;
    vyn_index_add(index, h->search_index.title_tag, info->num, info->title);
    utf8_to_upper_case(info->singer, h->scratch[0], VYN_SCRATCH_SIZE);
    vyn_index_add(index, h->search_index.artist_tag, info->num, h->scratch[0]);
    utf8_to_upper_case(info->movie, h->scratch[1], VYN_SCRATCH_SIZE);
    vyn_index_add(index, h->search_index.title_tag, info->num, h->scratch[1]);
    int rc = index_lyrics(h, info);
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
    translit_t *t = forgiving_translit(h->search_index.index);
    if (t)
        translit_build_keys(h->search_index.index, t);
}

static void finish_indexing(vyn_media_db_t *h)
{
    index_transliterations(h);
    alternatives_free(&h->alternatives);
    sqlite3_finalize(h->lyrics_statement);
    h->lyrics_statement = NULL;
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
    /* A slot whose row the catalogue did not return has nothing to index. */
    const vyn_song_info_t *info = song_info_by_index(h, h->index_position);
    if (info && index_song(h, info) != 0)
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

/* How much people sing each song, as one small number per song that breaks
 * ties in the ranking of a word search.
 *
 * A one-word query matches hundreds of songs that all weigh the same; the
 * song that was meant is most often one that people sing.  The score comes
 * from what the caller knows about that: the device's top list (position),
 * the plays of the evening's history (how often, and how recently: a play
 * counts half after VYN_POPULARITY_HALF_LIFE seconds), and the favourite
 * lists (whether any holds the song).  It is kept in a dense table indexed
 * by song number, recomputed whenever a source is replaced.  A handle turns
 * it into an order of its songs (by score, then title) on the first search
 * after a change, so that every search pays one look-up per hit, as it
 * does for the title order without a table.
 *
 * The score never moves a song past one of another weight: vyn_search only
 * compares scores between hits of the same kind (exact, prefix or near,
 * forgiven; title before lyrics), and a typed song number is answered as
 * before.  A handle ranks by a score only while one is attached to it
 * (vyn_media_db_set_popularity); without one the order is by title. */
#ifndef VYNINDEX_VYNPOPULARITY_H
#define VYNINDEX_VYNPOPULARITY_H

#include <stddef.h>
#include <stdint.h>

#include "vynmediadb.h"
#include "vynresult.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Scores run from 0 (nobody sings it, as far as anyone knows) to this. */
#define VYN_POPULARITY_MAX 0xFFFFu
/* A play's weight halves every thirty days. */
#define VYN_POPULARITY_HALF_LIFE (30 * 24 * 3600)
/* What the first place of the top list and a favourite count, in fresh
 * plays: the device's list counts the plays of every evening it hosted,
 * a favourite is one singer's wish. */
#define VYN_POPULARITY_TOP_WEIGHT 2.0
#define VYN_POPULARITY_FAVOURITE_WEIGHT 1.0
/* The most entries a source keeps; the rest are ignored. */
#define VYN_POPULARITY_TOP_LIMIT 1000
#define VYN_POPULARITY_FAVOURITE_LIMIT 100000
#define VYN_POPULARITY_PLAY_LIMIT 1000000

/* One play of the history: the song and when it started (seconds since
 * 1970, UTC). */
typedef struct vyn_popularity_play {
    int32_t num;
    int64_t started;
} vyn_popularity_play_t;

typedef struct vyn_popularity vyn_popularity_t;

/* A table with no source: every score 0.  Null when memory runs out. */
vyn_popularity_t *vyn_popularity_new(void);
void vyn_popularity_free(vyn_popularity_t *p);

/* Each setter replaces one source and recomputes the table.  Numbers that
 * no catalogue can hold (negative, or 2^18 and above) are ignored, as are
 * entries beyond the source's limit.  VYN_INDEX_OK, or VYN_INDEX_E_NOMEM
 * with the table unchanged. */

/* The device's top list, most sung first. */
int vyn_popularity_set_top_list(vyn_popularity_t *p, const int32_t *numbers, size_t count);
/* The songs of every favourite list; a song listed twice counts once. */
int vyn_popularity_set_favourites(vyn_popularity_t *p, const int32_t *numbers, size_t count);
/* The plays of the history, weighed by their age at now (seconds since
 * 1970, UTC); a play dated after now counts as a fresh one. */
int vyn_popularity_set_plays(vyn_popularity_t *p, const vyn_popularity_play_t *plays, size_t count,
                             int64_t now);

/* The score of a song, 0 .. VYN_POPULARITY_MAX. */
unsigned vyn_popularity_score(const vyn_popularity_t *p, int32_t num);

/* Attaches a table to a handle, or detaches it with null.  The handle only
 * borrows the table: it must outlive the attachment, and changes to it
 * apply from the next search. */
void vyn_media_db_set_popularity(vyn_media_db_t *h, const vyn_popularity_t *p);

#ifdef __cplusplus
}
#endif

#endif /* VYNINDEX_VYNPOPULARITY_H */

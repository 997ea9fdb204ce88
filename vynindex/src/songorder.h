/* Orders of the catalogue that searches need again and again, computed
 * once per open on first need: the listing by singer and title, the title
 * order and the popularity order that break ties between equally weighted
 * hits, the position of a song number, and the groups of songs with equal
 * title and singer. */
#ifndef VYNINDEX_SONGORDER_H
#define VYNINDEX_SONGORDER_H

#include <stddef.h>
#include <stdint.h>

#include "mediadb_internal.h"

#define SONG_POSITION_NONE UINT32_MAX

/* What the filter of a listing reads of a song, kept together so that a
 * listing walks one compact array instead of every record. */
typedef struct song_filter_fields {
    int32_t num;
    int32_t type;
    int32_t genre;
} song_filter_fields_t;

/* Every song by singer, then title (code-point order), equal songs in
 * position order; null when memory runs out.  Songs whose record the
 * catalogue did not return are left out; *count receives the length. */
const song_filter_fields_t *vyn__song_listing(vyn_media_db_t *h, size_t *count);

/* Song positions by title (code-point order), equal titles in position
 * order; *ranks (when not null) receives each position's place in it.
 * Null when memory runs out. */
const uint32_t *vyn__song_title_order(vyn_media_db_t *h, const uint32_t **ranks);

/* Song positions in the order that breaks ties between equal hits: by the
 * score of the handle's popularity table, highest first, then by title; by
 * title alone without a table.  *ranks (when not null) receives each
 * position's place in it.  Remade on first need after the table changed.
 * Null when memory runs out. */
const uint32_t *vyn__song_tie_order(vyn_media_db_t *h, const uint32_t **ranks);

/* The position of a number below 2^18, SONG_POSITION_NONE when absent or
 * when memory runs out. */
uint32_t vyn__song_position_of_number(vyn_media_db_t *h, uint32_t number);

/* Numbers of the songs whose title and singer collate equal (strcoll, the
 * process locale) to those of the song at position, in number order, at
 * most max; returns how many, or (size_t)-1 when memory runs out. */
size_t vyn__song_versions(vyn_media_db_t *h, size_t position, int64_t *out, size_t max);

#endif /* VYNINDEX_SONGORDER_H */

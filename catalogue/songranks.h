#ifndef SONGRANKS_H
#define SONGRANKS_H

#include "catalogueapi.h"

#include <QHash>

// Where each song stands in the full list ordered by title and by artist:
// number -> position.  The order must be the same on every start, so texts
// that the locale holds equal fall back to their code points, an artist's
// songs follow their titles, and ties go by number.
struct SongRanks {
    QHash<int, int> byTitle;
    QHash<int, int> byArtist;
};

// Reads every record of the handle (null: no songs); the records are not
// kept.  Touches nothing but the handle, so it runs on whichever thread
// holds the handle at the time.
SongRanks rankSongs(vyn_media_db_t *handle);

#endif // SONGRANKS_H

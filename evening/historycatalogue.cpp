#include "historycatalogue.h"

#include "mediadb.h"

HistoryRecorder::CatalogueLookup historyCatalogueLookup(MediaDB *db)
{
    return [db](int number, QString *title, QString *artist) {
        // The catalogue answers every number with a record; a made-up one
        // for a song it lacks must not go into the history as a name.
        if (!db || !db->hasSong(number))
            return false;
        const vyn_song_info_t *song = db->getSongByNumber(number);
        *title = QString::fromUtf8(song->title ? song->title : "");
        *artist = QString::fromUtf8(song->singer ? song->singer : "");
        return true;
    };
}

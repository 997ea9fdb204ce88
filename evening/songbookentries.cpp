/*
 * Copies the catalogue's songs into plain SongbookEntry values, keeping only the recording kinds
 * asked for. Both catalogue types feed one loop that fetches each song by index through a
 * function, so the filtering and copying are written once. A null catalogue gives an empty list.
 */
#include "songbookentries.h"

#include "catalogueapi.h"
#include "mediadb.h"

#include <functional>

namespace {

bool wanted(const vyn_song_info_t *song, SongbookTypes types)
{
    switch (types) {
    case SongbookTypes::Midi:
        // The type is tested as a set of bits, so a song is kept when the asked kind is among
        // them.
        return song->type & VYN_MEDIA_TYPE_MIDI;
    case SongbookTypes::Live:
        return song->type & VYN_MEDIA_TYPE_LIVE;
    case SongbookTypes::All:
        break;
    }
    return true;
}

QVector<SongbookEntry>
collect(size_t count, const std::function<const vyn_song_info_t *(size_t)> &at, SongbookTypes types)
{
    QVector<SongbookEntry> out;
    out.reserve(int(count));
    for (size_t i = 0; i < count; ++i) {
        const vyn_song_info_t *song = at(i);
        // A null song at an index is skipped, and a null title or singer becomes empty text.
        if (!song || !wanted(song, types))
            continue;
        out.append({song->num, QString::fromUtf8(song->title ? song->title : ""),
                    QString::fromUtf8(song->singer ? song->singer : "")});
    }
    return out;
}

} // namespace

QVector<SongbookEntry> songbookEntries(vyn_media_db *catalogue, SongbookTypes types)
{
    if (!catalogue)
        return {};
    return collect(
        vyn_song_info_count(catalogue),
        [catalogue](size_t i) { return vyn_song_info_by_index(catalogue, i); }, types);
}

QVector<SongbookEntry> songbookEntries(MediaDB *catalogue, SongbookTypes types)
{
    if (!catalogue)
        return {};
    return collect(
        catalogue->count(), [catalogue](size_t i) { return catalogue->getSongByIndex(i); }, types);
}

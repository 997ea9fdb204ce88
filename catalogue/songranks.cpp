// The title and artist ranks of a catalogue's songs, in the process
// locale's order.  Reads only the handle it is given, so it may run on any
// thread that owns that handle.
#include "songranks.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const char emptyText[] = "";

// Ranks songs by one of their texts in the process locale's order:
// weights[number] becomes the song's position in that order.  Catalogues
// repeat texts a lot (an artist sings many songs), so each distinct text is
// decoded and sorted once.  The order must be the same on every start, so
// texts that the locale holds equal fall back to their code points, and the
// songs of one text follow the secondary ranks when given (an artist's songs
// by title), then their numbers.
void rankByText(const std::vector<std::pair<int, const char *>> &songs, QHash<int, int> &weights,
                const QHash<int, int> *secondary = nullptr)
{
    // The record texts outlive this function, so the keys need no copies.
    QHash<QByteArray, int> groupOfText;
    std::vector<int> groupOfSong;
    std::vector<QString> texts;
    groupOfText.reserve(int(songs.size()));
    groupOfSong.reserve(songs.size());
    for (const auto &song : songs) {
        const QByteArray key = QByteArray::fromRawData(song.second, int(qstrlen(song.second)));
        auto found = groupOfText.constFind(key);
        if (found == groupOfText.constEnd()) {
            found = groupOfText.insert(key, int(texts.size()));
            texts.push_back(QString::fromUtf8(key));
        }
        groupOfSong.push_back(found.value());
    }

    std::vector<int> order(texts.size());
    for (size_t g = 0; g < order.size(); ++g)
        order[g] = int(g);
    std::sort(order.begin(), order.end(), [&texts](int a, int b) {
        const int byLocale = QString::localeAwareCompare(texts[size_t(a)], texts[size_t(b)]);
        if (byLocale != 0)
            return byLocale < 0;
        return QString::compare(texts[size_t(a)], texts[size_t(b)]) < 0;
    });
    std::vector<int> rankOfGroup(texts.size(), 0);
    for (size_t r = 0; r < order.size(); ++r)
        rankOfGroup[size_t(order[r])] = int(r);

    std::vector<size_t> bySong(songs.size());
    for (size_t i = 0; i < bySong.size(); ++i)
        bySong[i] = i;
    const auto secondaryRank = [secondary](int number) {
        return secondary ? secondary->value(number, number) : 0;
    };
    std::sort(bySong.begin(), bySong.end(), [&](size_t a, size_t b) {
        const int groupA = rankOfGroup[size_t(groupOfSong[a])];
        const int groupB = rankOfGroup[size_t(groupOfSong[b])];
        if (groupA != groupB)
            return groupA < groupB;
        const int secondA = secondaryRank(songs[a].first);
        const int secondB = secondaryRank(songs[b].first);
        if (secondA != secondB)
            return secondA < secondB;
        return songs[a].first < songs[b].first;
    });
    weights.reserve(int(songs.size()));
    for (size_t position = 0; position < bySong.size(); ++position)
        weights.insert(songs[bySong[position]].first, int(position));
}

} // namespace

SongRanks rankSongs(vyn_media_db_t *handle)
{
    SongRanks ranks;
    const size_t songs = handle ? vyn_song_info_count(handle) : 0;
    std::vector<std::pair<int, const char *>> titles;
    std::vector<std::pair<int, const char *>> artists;
    titles.reserve(songs);
    artists.reserve(songs);
    for (size_t i = 0; i < songs; ++i) {
        const vyn_song_info_t *song = vyn_song_info_by_index(handle, i);
        if (!song)
            continue;
        titles.emplace_back(song->num, song->title ? song->title : emptyText);
        artists.emplace_back(song->num, song->singer ? song->singer : emptyText);
    }
    rankByText(titles, ranks.byTitle);
    // The full list by artist shows each artist's songs by title.
    rankByText(artists, ranks.byArtist, &ranks.byTitle);
    return ranks;
}

// The title and artist ranks of a catalogue's songs, in the process
// locale's order.  Reads only the handle it is given, so it may run on any
// thread that owns that handle.
#include "songranks.h"

#include <QByteArray>
#include <QCollator>
#include <QLocale>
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

    // One collator for the whole sort, and each distinct text's sort key
    // made once: two keys compare as the collator compares their texts (in
    // the order of QString::localeAwareCompare), for the price of comparing
    // bytes instead of collating the texts again at every comparison.  The
    // C locale compares the texts' UTF-16 code units, which is what
    // QString::compare does; its sort keys would be UTF-8 bytes, which put
    // the characters beyond the basic plane elsewhere.
    const QCollator collator;
    const bool byCodeUnits = collator.locale().language() == QLocale::C;
    std::vector<QCollatorSortKey> keys;
    if (!byCodeUnits) {
        keys.reserve(texts.size());
        for (const QString &text : texts)
            keys.push_back(collator.sortKey(text));
    }
    std::vector<int> order(texts.size());
    for (size_t g = 0; g < order.size(); ++g)
        order[g] = int(g);
    std::sort(order.begin(), order.end(), [&texts, &keys, byCodeUnits](int a, int b) {
        if (!byCodeUnits) {
            const int byLocale = keys[size_t(a)].compare(keys[size_t(b)]);
            if (byLocale != 0)
                return byLocale < 0;
        }
        return QString::compare(texts[size_t(a)], texts[size_t(b)]) < 0;
    });
    std::vector<int> rankOfGroup(texts.size(), 0);
    for (size_t r = 0; r < order.size(); ++r)
        rankOfGroup[size_t(order[r])] = int(r);

    // Each song's sort fields, looked up once rather than at every
    // comparison.
    struct Entry {
        int group;
        int second;
        int number;
    };
    std::vector<Entry> entries(songs.size());
    for (size_t i = 0; i < songs.size(); ++i) {
        const int number = songs[i].first;
        entries[i] = {rankOfGroup[size_t(groupOfSong[i])],
                      secondary ? secondary->value(number, number) : 0, number};
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.second != b.second)
            return a.second < b.second;
        return a.number < b.number;
    });
    weights.reserve(int(songs.size()));
    for (size_t position = 0; position < entries.size(); ++position)
        weights.insert(entries[position].number, int(position));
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

#ifndef VYN_DEVSIM_SIMCATALOGUE_H
#define VYN_DEVSIM_SIMCATALOGUE_H

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

struct SimSong {
    int num = 0;
    int duration = 0;
    QByteArray title;
    QByteArray singer;
};

// What the device knows about the songs it can play: the songs of the
// catalogue file it serves, plus the user songs, which live only on the
// device and are described only by its long player state.
class SimCatalogue
{
public:
    // Reads the media_info table by column position, as the device's own
    // player does: 0 number, 8 duration, 11 title, 12 singer.
    bool load(const QString &dbPath, QString *error);

    bool contains(int num) const;
    // The song, or a user song when num is in the user block; null otherwise.
    const SimSong *find(int num) const;
    // Catalogue numbers in ascending order.
    const QVector<int> &numbers() const { return m_numbers; }

    static bool isUserSong(int num);

private:
    QHash<int, SimSong> m_songs;
    // Made on first use: the device describes a user song only when asked.
    mutable QHash<int, SimSong> m_userSongs;
    QVector<int> m_numbers;
};

#endif

#ifndef SONGBOOKENTRIES_H
#define SONGBOOKENTRIES_H

#include <QString>
#include <QVector>

struct vyn_media_db;
class MediaDB;

// One line of the songbook.
struct SongbookEntry {
    int number = 0;
    QString title;
    QString artist;
};

// Which recordings a songbook lists; a lossless recording is a live one.
enum class SongbookTypes {
    All,
    Midi,
    Live
};

// The catalogue's songs of the kinds asked, in number order, copied so the
// book can be set on another thread while the catalogue goes on serving.
QVector<SongbookEntry> songbookEntries(vyn_media_db *catalogue, SongbookTypes types);
QVector<SongbookEntry> songbookEntries(MediaDB *catalogue, SongbookTypes types);

#endif // SONGBOOKENTRIES_H

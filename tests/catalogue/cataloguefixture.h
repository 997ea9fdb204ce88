#ifndef CATALOGUEFIXTURE_H
#define CATALOGUEFIXTURE_H

#include <QString>
#include <QVector>

// A song as the tests write it into a catalogue file.
struct FixtureSong {
    int num = 0;
    QString title;
    QString singer;
    int release = 200001;
    int duration = 180;
    int type = 2;
    int voice = 1;
    int key = 12;
    int tempo = 120;
    int genre = 0x80;
    QString movie;
    QString lyrics;
};

inline FixtureSong fixtureSong(int num, const QString &title, const QString &singer,
                               int release = 200001, int duration = 180)
{
    FixtureSong song;
    song.num = num;
    song.title = title;
    song.singer = singer;
    song.release = release;
    song.duration = duration;
    return song;
}

// Writes a catalogue file as the device serves it: media_info with its
// sixteen columns in the device's order and, unless withLyricsTable is
// false, media_lyrics with the lyrics of every song that has some.
bool writeCatalogue(const QString &path, const QVector<FixtureSong> &songs,
                    bool withLyricsTable = true);

// Writes a text file, for singer alternatives.
bool writeTextFile(const QString &path, const QByteArray &content);

#endif // CATALOGUEFIXTURE_H

#ifndef VYN_BENCH_LYRICSCASE_H
#define VYN_BENCH_LYRICSCASE_H

// Rewrites a catalogue's lyrics in upper case.  The word index keeps lyrics
// as stored while searches arrive upper-cased, so lyrics only take part in
// searches of a catalogue that stores them upper-cased; this makes a
// generated catalogue such a one.

#include <QString>

bool upperCaseLyrics(const QString &cataloguePath, QString *error);

#endif

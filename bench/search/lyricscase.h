#ifndef VYN_BENCH_LYRICSCASE_H
#define VYN_BENCH_LYRICSCASE_H

// Rewrites a catalogue's lyrics in upper case, every row of it.  The word
// index upper-cases lyrics itself; this only shows what the stored case
// costs or changes.

#include <QString>

bool upperCaseLyrics(const QString &cataloguePath, QString *error);

#endif

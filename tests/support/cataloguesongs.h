#ifndef CATALOGUESONGS_H
#define CATALOGUESONGS_H

#include <QString>

#include <vector>

// The lowest `count` song numbers of a catalogue file, in ascending order;
// empty when the file cannot be read.  Tests pick real songs with it.
std::vector<int> firstSongs(const QString &catalogue, int count);

// Gives the songs numbers of a catalogue file the title and artist given
// (long texts, markup), before a device serves it; false on any failure.
bool setSongTexts(const QString &catalogue, const std::vector<int> &numbers,
                  const QString &title, const QString &artist);

#endif // CATALOGUESONGS_H

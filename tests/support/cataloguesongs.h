#ifndef CATALOGUESONGS_H
#define CATALOGUESONGS_H

#include <QString>

#include <vector>

// The lowest `count` song numbers of a catalogue file, in ascending order;
// empty when the file cannot be read.  Tests pick real songs with it.
std::vector<int> firstSongs(const QString &catalogue, int count);

#endif // CATALOGUESONGS_H

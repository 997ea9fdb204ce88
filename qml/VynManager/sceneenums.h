#ifndef SCENEENUMS_H
#define SCENEENUMS_H

// The catalogue's numbers the scene compares and combines, as enumerations
// of the VynManager module: a song's media type (`MediaType.Midi`), the
// flag word of a search (`SearchFlag.Title | SearchFlag.Live`) and the row
// orders of song lists (`SortBy.Artist`).  Each value is the catalogue
// library's own constant, so the two cannot drift.  A misspelt name is
// merely undefined in QML, which a flag word swallows without a warning:
// the scene's tests look up every such name the scene uses.

#include "vynmediadb.h"

#include <QObject>

namespace MediaType {
Q_NAMESPACE
enum Value : int {
    Live = VYN_MEDIA_TYPE_LIVE,
    Midi = VYN_MEDIA_TYPE_MIDI,
    Lossless = VYN_MEDIA_TYPE_LOSSLESS,
};
Q_ENUM_NS(Value)
} // namespace MediaType

namespace SearchFlag {
Q_NAMESPACE
enum Value : int {
    AllGenres = VYN_SEARCH_GENRE_ALL_MASK,
    Text = VYN_SEARCH_TEXT,
    Title = VYN_SEARCH_TITLE,
    Artist = VYN_SEARCH_ARTIST,
    Movie = VYN_SEARCH_MOVIE,
    Live = VYN_SEARCH_LIVE,
    Midi = VYN_SEARCH_MIDI,
    Lossless = VYN_SEARCH_LOSSLESS,
    All = VYN_SEARCH_ALL,
};
Q_ENUM_NS(Value)
} // namespace SearchFlag

namespace SortBy {
Q_NAMESPACE
enum Value : int {
    Number = VYN_SORTBY_NUMBER,
    Artist = VYN_SORTBY_ARTIST,
    Title = VYN_SORTBY_TITLE,
};
Q_ENUM_NS(Value)
} // namespace SortBy

#endif // SCENEENUMS_H

#ifndef VYN_CATGEN_H
#define VYN_CATGEN_H

// Generator of believable song catalogues: the "content.db" SQLite file and
// the "alternate.txt" singer alternatives a karaoke device serves.  Used by
// the simulated device and by tests and benchmarks that need a catalogue.

#include <QString>

namespace catgen {

// Song numbers live in this range; the user songs' block inside it is
// never used by catalogue songs.
constexpr int kFirstSongNumber = 10000;
constexpr int kLastSongNumber = 262143;
constexpr int kFirstUserSong = 11000;
constexpr int kLastUserSong = 11699;
// How many catalogue numbers the range can hold at most.
constexpr int kMaxSongs =
    (kLastSongNumber - kFirstSongNumber + 1) - (kLastUserSong - kFirstUserSong + 1);

// How media_lyrics is declared.  Keyed: the song number is the table's key.
// Plain: no key and no index, as a device may serve it, with a later second
// row for a few songs (every kStaleCopyEvery-th song with lyrics) whose text
// starts with kStaleCopyWord: only a number's first row counts, so nothing
// may ever find a song by that word.
enum class LyricsTable {
    Keyed,
    Plain
};
constexpr int kStaleCopyEvery = 500;
constexpr const char *kStaleCopyWord = "ZZSTALECOPY";

} // namespace catgen

// Writes dir/"content.db" and dir/"alternate.txt" with `songs` songs.  The
// same seed, count and table kind always give the same files, byte for
// byte.  Existing files of those names are replaced only once the new ones
// are complete.  Returns false with a short English text in *error (if
// given) on failure.
bool generateCatalogue(const QString &dir, int songs, quint32 seed, QString *error,
                       catgen::LyricsTable lyricsTable = catgen::LyricsTable::Plain);

#endif

#ifndef VYN_BENCH_QUERYMAKER_H
#define VYN_BENCH_QUERYMAKER_H

// Draws benchmark queries from a catalogue, each with the song it was drawn
// from as the song the results must hold.  Classes:
//   title-word    one word of a title
//   title-2words  two neighbouring words of a title
//   artist        the words of a singer field
//   lyrics        three neighbouring words of a lyrics line, as stored
//   prefix        up to three title words, the last cut to 3 or 4 letters
//   typo          a title word of 5 to 9 letters with one letter replaced,
//                 so that it is no word of the catalogue
//   number        the song number
// and what people really type, each from a word of 6 to 10 letters of the
// title or the singer, altered so that it is no word of the catalogue:
//   left-out      one inner letter left out
//   inserted      a letter typed twice or a neighbouring one slipped in
//   swapped       two different neighbours typed the other way round
//   layout        typed with the keyboard on the other layout (Cyrillic
//                 words on the Latin one, Latin words on the Russian one)
//   translit      a Cyrillic word in a common Latin spelling

#include "catalogueread.h"
#include "querydata.h"

#include <QSet>

QStringList queryKinds();

// The folded words of every title, singer, movie and lyrics text, and of an
// alternatives file's text: the words a typo query must not hit.
QSet<QString> catalogueWords(const QVector<CatalogueSong> &songs, const QString &alternatives);

// perKind queries of every class (fewer where the catalogue offers none);
// the same catalogue and seed give the same queries.  knownWords are
// folded words (see foldedWord) a typo must not hit besides the catalogue's.
QVector<BenchQuery> makeQueries(const QVector<CatalogueSong> &songs,
                                const QSet<QString> &knownWords, int perKind, quint32 seed);

#endif

#ifndef VYN_BENCH_VOCABULARY_H
#define VYN_BENCH_VOCABULARY_H

// Rewrites a generated catalogue's titles, singers and lyrics in a
// vocabulary of about `words` distinct words, half Russian-like Cyrillic,
// half English-like Latin, used as a language uses its words (a few very
// often, most rarely).  The generator's own vocabulary is a few hundred
// words, so a slip there rarely lands near another word; a host's real
// catalogue holds tens of thousands, and that is where forgiving a slip
// can find the wrong words.  Seeded: the same catalogue, count and seed
// give the same file.  Later copies of a lyrics row stay as they are.

#include <QString>

bool rewriteWithVocabulary(const QString &cataloguePath, int words, quint32 seed,
                           QString *error);

#endif

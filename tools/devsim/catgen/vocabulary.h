#ifndef VYN_CATGEN_VOCABULARY_H
#define VYN_CATGEN_VOCABULARY_H

// Word lists the catalogue generator builds titles, artists, film titles
// and lyrics from.  They are real words, in lower case, so that searches of
// the generated catalogue behave like searches of a real one.  The lists
// are ordered roughly by how often a song would use the word: the generator
// prefers the front of each list, which makes some words recur often.

#include <cstddef>

namespace catgen {

struct WordList {
    const char *const *words;
    std::size_t count;
};

WordList russianWords();
WordList englishWords();
WordList russianFirstNames();
WordList russianLastNames();
WordList englishFirstNames();
WordList englishLastNames();
WordList russianBandWords();
WordList englishBandWords();

} // namespace catgen

#endif

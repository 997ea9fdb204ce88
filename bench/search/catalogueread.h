#ifndef VYN_BENCH_CATALOGUEREAD_H
#define VYN_BENCH_CATALOGUEREAD_H

// The texts of a catalogue file that queries are drawn from, read straight
// from SQLite so that the query maker does not depend on the index it tests.

#include <QString>
#include <QVector>

struct CatalogueSong {
    int num = 0;
    QString title; // pairs of slashes already turned into blanks
    QString singer;
    QString movie;
    QString lyrics;
};

bool readCatalogue(const QString &path, QVector<CatalogueSong> *songs, QString *error);

// Words of a text cut as the index cuts them: split at blanks, line ends,
// tabs, parentheses, commas, hyphens and slashes, with quotation marks,
// apostrophes, full stops, exclamation and question marks dropped.
QStringList indexWords(const QString &text);
// A word as the index holds it: the Cyrillic capitals it folds are folded.
QString foldedWord(const QString &word);

#endif

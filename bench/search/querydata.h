#ifndef VYN_BENCH_QUERYDATA_H
#define VYN_BENCH_QUERYDATA_H

// One benchmark query as a query file holds it: a line of CLASS, a tab, the
// text, and optionally a tab and the number of a song the results must hold.

#include <QByteArray>
#include <QString>
#include <QVector>

struct BenchQuery {
    QString kind;
    QByteArray text;
    int expected = 0; // 0: none expected
};

// Reads a query file; empty lines and lines starting with '#' are skipped.
// Returns false with a short English text in *error on a malformed line.
bool readQueries(const QString &path, QVector<BenchQuery> *queries, QString *error);
QByteArray queryLine(const BenchQuery &query);

#endif

#ifndef VYN_BENCH_FTSINDEX_H
#define VYN_BENCH_FTSINDEX_H

// The yardstick: a contentless SQLite FTS5 index (unicode61, prefixes of 2,
// 3 and 4 characters) over title, singer, film title and lyrics of the
// catalogue, queried with the words ANDed, the last one as a prefix, ranked
// by bm25.

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

class FtsIndex
{
public:
    FtsIndex() = default;
    ~FtsIndex();
    FtsIndex(const FtsIndex &) = delete;
    FtsIndex &operator=(const FtsIndex &) = delete;

    // Creates indexPath afresh from the catalogue file.
    bool build(const QString &cataloguePath, const QString &indexPath, QString *error);
    // Number of ranked results of one query; -1 on an SQLite failure.
    long long search(const QByteArray &text, int expected, long long *position);

    // The MATCH expression for a query text.
    static QByteArray matchExpression(const QByteArray &text);

private:
    bool fail(const char *what, QString *error);

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_query = nullptr;
};

#endif

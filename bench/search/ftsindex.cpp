/*
 * Builds a fresh contentless FTS5 file from a catalogue and runs benchmark queries against it,
 * reporting how many rows match and where the expected song ranks. build must succeed before
 * search, since it opens m_db and prepares m_query. search reuses that statement for every query,
 * and the destructor finalizes and closes both. matchExpression cuts the query text with the same
 * indexWords the query maker uses.
 */
#include "ftsindex.h"
#include "catalogueread.h"

#include <QFile>

#include <sqlite3.h>

FtsIndex::~FtsIndex()
{
    sqlite3_finalize(m_query);
    sqlite3_close(m_db);
}

bool FtsIndex::fail(const char *what, QString *error)
{
    *error =
        QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(m_db)));
    return false;
}

bool FtsIndex::build(const QString &cataloguePath, const QString &indexPath, QString *error)
{
    // Removing any earlier file lets CREATE VIRTUAL TABLE below succeed, so every build starts
    // empty.
    QFile::remove(indexPath);
    if (sqlite3_open(QFile::encodeName(indexPath).constData(), &m_db) != SQLITE_OK)
        return fail("cannot create the FTS5 file", error);
    sqlite3_stmt *attach = nullptr;
    if (sqlite3_prepare_v2(m_db, "ATTACH DATABASE ?1 AS cat;", -1, &attach, nullptr) != SQLITE_OK)
        return fail("cannot attach", error);
    const QByteArray catalogue = QFile::encodeName(cataloguePath);
    // The path goes in as a bound value, so it needs no SQL quoting; SQLITE_TRANSIENT makes SQLite
    // keep its own copy.
    sqlite3_bind_text(attach, 1, catalogue.constData(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(attach);
    sqlite3_finalize(attach);
    if (rc != SQLITE_DONE)
        return fail("cannot attach the catalogue", error);
    // The catalogue's titles hold pairs of slashes for blanks; unicode61
    // splits at slashes anyway.
    static const char sql[] =
        "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
        "CREATE VIRTUAL TABLE songs USING fts5(title, singer, movie, lyrics, content='',"
        " tokenize='unicode61', prefix='2 3 4');"
        "BEGIN;"
        "INSERT INTO songs(rowid, title, singer, movie, lyrics)"
        " SELECT i.num, i.title, i.singer, i.movie, ifnull(l.lyrics, '') FROM cat.media_info AS i"
        " LEFT JOIN (SELECT num, lyrics, min(rowid) FROM cat.media_lyrics GROUP BY num) AS l"
        " ON l.num = i.num;"
        "COMMIT; DETACH DATABASE cat;";
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("cannot build the FTS5 index", error);
    // Prepared once and reused by each search call. The contentless table yields only rowids,
    // which are the song numbers inserted above.
    if (sqlite3_prepare_v2(m_db, "SELECT rowid FROM songs WHERE songs MATCH ?1 ORDER BY rank;", -1,
                           &m_query, nullptr) != SQLITE_OK)
        return fail("cannot prepare the query", error);
    return true;
}

QByteArray FtsIndex::matchExpression(const QByteArray &text)
{
    // Every word a quoted phrase (so nothing in it is query syntax), the
    // words ANDed by juxtaposition, the last one a prefix.  Words without
    // a letter or digit tokenize to nothing and are left out.
    QByteArray expr;
    for (const QString &word : indexWords(QString::fromUtf8(text))) {
        bool hasText = false;
        for (const QChar c : word)
            hasText = hasText || c.isLetterOrNumber();
        if (!hasText)
            continue;
        if (!expr.isEmpty())
            expr += ' ';
        // Example: "DON'T STOP" gives "DONT" "STOP"*, and a lone "&" is skipped because it has no
        // letter or digit.
        expr += '"' + word.toUtf8().replace('"', "\"\"") + '"';
    }
    if (!expr.isEmpty())
        expr += '*';
    return expr;
}

long long FtsIndex::search(const QByteArray &text, int expected, long long *position)
{
    *position = -1;
    const QByteArray expr = matchExpression(text);
    // An empty expression gives 0 results without touching SQLite, and the position stays -1.
    if (expr.isEmpty())
        return 0;
    sqlite3_reset(m_query);
    sqlite3_bind_text(m_query, 1, expr.constData(), expr.size(), SQLITE_STATIC);
    long long count = 0;
    int rc;
    while ((rc = sqlite3_step(m_query)) == SQLITE_ROW) {
        // The position is the 0-based rank of the expected song. Counting goes on to the end, so
        // count is the whole result size.
        if (sqlite3_column_int64(m_query, 0) == expected && *position < 0)
            *position = count;
        ++count;
    }
    sqlite3_reset(m_query);
    return rc == SQLITE_DONE ? count : -1;
}

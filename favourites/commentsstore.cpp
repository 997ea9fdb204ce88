/*
 * Reads and writes per-song comments in the scene's "local" database through a
 * LocalStorageConnection that ready() opens on first use. Every failure ends in report(), which
 * builds the message from the connection's error, stores it, emits errorOccurred and returns
 * false, so callers can return its result directly. commentChanged is emitted only once rows are
 * stored.
 */
#include "commentsstore.h"

#include <sqlite3.h>

namespace {

// The table as the scene made it.
const char schema[] = "CREATE TABLE IF NOT EXISTS comments(id INTEGER UNIQUE,comment TEXT);";

// Every column the store reads or writes.
const char probe[] = "SELECT id,comment FROM comments LIMIT 0;";

} // namespace

CommentsStore::CommentsStore(const QString& storagePath, QObject* parent)
    : QObject(parent)
    , m_db(LocalStorageFile(storagePath, QStringLiteral("local"), QStringLiteral("1.0"),
                            QStringLiteral("Local Database"), 1000000))
{ }

bool CommentsStore::ready()
{
    // The table is made again if something dropped it while open, as the
    // scene's first use made it.
    if (m_db.isOpen() || m_db.open(schema, probe))
        return true;
    return report();
}

bool CommentsStore::fail(const QString& what)
{
    m_db.fail(what);
    return report();
}

bool CommentsStore::report()
{
    m_error = tr("The song comments could not be read or saved: %1").arg(m_db.error());
    emit errorOccurred(m_error);
    return false;
}

QString CommentsStore::comment(int number)
{
    if (!ready())
        return QString();
    LocalStorageConnection::Statement s(m_db.handle(), "SELECT comment FROM comments WHERE id=?;");
    if (!s) {
        fail(QStringLiteral("comments"));
        return QString();
    }
    sqlite3_bind_int(s.s, 1, number);
    const int rc = sqlite3_step(s.s);
    // No row means the song has no comment and is not an error; any code other than SQLITE_DONE is
    // reported.
    if (rc == SQLITE_ROW)
        return s.columnText(0);
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("comments"));
    return QString();
}

// Assumes ready() has succeeded; both callers check it first.
bool CommentsStore::write(int number, const QString& text)
{
    LocalStorageConnection::Statement s(
        m_db.handle(), "INSERT OR REPLACE INTO comments(id,comment) VALUES (?,?);");
    if (!s)
        return fail(QStringLiteral("comments"));
    sqlite3_bind_int(s.s, 1, number);
    s.bindText(2, text);
    if (sqlite3_step(s.s) != SQLITE_DONE)
        return fail(QStringLiteral("comments"));
    return true;
}

bool CommentsStore::setComment(int number, const QString& text)
{
    if (!ready() || !write(number, text))
        return false;
    emit commentChanged(number, text);
    return true;
}

int CommentsStore::importComments(const QVariantMap& comments)
{
    if (!ready())
        return 0;
    QVector<QPair<int, QString>> rows;
    for (auto it = comments.cbegin(); it != comments.cend(); ++it) {
        bool isNumber = false;
        const int number = it.key().toInt(&isNumber);
        if (isNumber)
            rows.append({number, it.value().toString()});
    }
    // BEGIN IMMEDIATE takes the write lock before the first row; a map with no numeric keys
    // commits nothing and returns 0.
    if (!m_db.exec("BEGIN IMMEDIATE;")) {
        report();
        return 0;
    }
    for (const auto& row : rows) {
        if (!write(row.first, row.second)) {
            // write() has already reported the error; the rollback undoes the rows written before
            // it.
            m_db.exec("ROLLBACK;");
            return 0;
        }
    }
    if (!m_db.exec("COMMIT;")) {
        report();
        m_db.exec("ROLLBACK;");
        return 0;
    }
    // Signals follow the commit, so listeners never hear of rows that were rolled back.
    for (const auto& row : rows)
        emit commentChanged(row.first, row.second);
    return rows.size();
}

/*
 * Stores the playlist in the "playlist" table through a LocalStorageConnection. load reads every
 * row in id order and sets m_read only after a complete read. save refuses to run until that flag
 * is set, then replaces all rows in one transaction. Each failure path goes through report, which
 * sets m_error and emits errorOccurred.
 */
#include "playliststore.h"

#include <sqlite3.h>

namespace {

// The table as the scene made it.
const char schema[] = "CREATE TABLE IF NOT EXISTS playlist(id INTEGER PRIMARY KEY,filepath "
                      "TEXT,artist TEXT,title TEXT);";

// Every column the store reads or writes.
const char probe[] = "SELECT id,filepath,artist,title FROM playlist LIMIT 0;";

} // namespace

PlaylistStore::PlaylistStore(const QString& storagePath, QObject* parent)
    : QObject(parent)
    , m_db(LocalStorageFile(storagePath, QStringLiteral("playlist"), QStringLiteral("1.0"),
                            QStringLiteral("Playlist Database"), 1000000))
{ }

bool PlaylistStore::fail(const QString& what)
{
    // Passes the context to the connection first, so the message report builds includes the
    // connection's error text.
    m_db.fail(what);
    return report();
}

bool PlaylistStore::report()
{
    m_error = tr("The background audio playlist could not be read or saved: %1").arg(m_db.error());
    emit errorOccurred(m_error);
    return false;
}

bool PlaylistStore::load(QVector<PlaylistEntry>* entries)
{
    entries->clear();
    // Cleared first, so a failed reload after a good one blocks saving again.
    m_read = false;
    if (!m_db.open(schema, probe))
        return report();
    LocalStorageConnection::Statement s(m_db.handle(),
                                        "SELECT filepath,artist,title FROM playlist ORDER BY id;");
    if (!s)
        return fail(QStringLiteral("playlist"));
    int rc;
    while ((rc = sqlite3_step(s.s)) == SQLITE_ROW)
        entries->append({s.columnText(0), s.columnText(1), s.columnText(2)});
    // Any result other than SQLITE_DONE is a read error; the rows read so far are dropped, so the
    // caller gets none.
    if (rc != SQLITE_DONE) {
        entries->clear();
        return fail(QStringLiteral("playlist"));
    }
    m_read = true;
    return true;
}

bool PlaylistStore::save(const QVector<PlaylistEntry>& entries)
{
    if (!m_read) {
        m_error = tr("The background audio playlist was not saved: the stored one could not be "
                     "read, and is kept as it is.");
        emit errorOccurred(m_error);
        return false;
    }
    if (!m_db.open(schema, probe))
        return report();
    // Takes the write lock before the DELETE, so the delete and the inserts either commit together
    // or roll back together.
    if (!m_db.exec("BEGIN IMMEDIATE;"))
        return report();
    bool ok = m_db.exec("DELETE FROM playlist;");
    if (ok) {
        LocalStorageConnection::Statement insert(
            m_db.handle(), "INSERT INTO playlist(id,filepath,artist,title) VALUES (NULL,?,?,?);");
        // fail always returns false, so a statement that did not prepare ends the save.
        ok = insert || fail(QStringLiteral("playlist"));
        for (int i = 0; ok && i < entries.size(); ++i) {
            insert.bindText(1, entries.at(i).filePath);
            insert.bindText(2, entries.at(i).artist);
            insert.bindText(3, entries.at(i).title);
            ok = sqlite3_step(insert.s) == SQLITE_DONE || fail(QStringLiteral("playlist"));
            // Resetting lets the same prepared statement run again with the next entry's bindings.
            sqlite3_reset(insert.s);
        }
    } else {
        report();
    }
    if (ok && !m_db.exec("COMMIT;"))
        ok = report();
    // Any failure rolls back, leaving the earlier rows in place.
    if (!ok)
        m_db.exec("ROLLBACK;");
    return ok;
}

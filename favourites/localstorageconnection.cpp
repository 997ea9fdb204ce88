/*
 * Wraps one SQLite handle. open() creates the handle through openFile() when it is absent, then
 * runs the schema and the probe, and closes the handle on any failure so that the next open()
 * starts over. Statements are scoped wrappers that finalize on destruction, and fail() turns the
 * handle's last message into error().
 */
#include "localstorageconnection.h"

#include <sqlite3.h>

LocalStorageConnection::LocalStorageConnection(const LocalStorageFile& file)
    : m_file(file)
{ }

LocalStorageConnection::~LocalStorageConnection()
{
    close();
}

bool LocalStorageConnection::open(const char* schema, const char* probe)
{
    if (!m_db && !openFile())
        return false;
    char* message = nullptr;
    if (sqlite3_exec(m_db, schema, nullptr, nullptr, &message) != SQLITE_OK) {
        m_error = m_file.databasePath() + QStringLiteral(": ") +
                  QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
        sqlite3_free(message);
        close();
        return false;
    }
    // The probe Statement is a temporary, so it is finalized as soon as it has been prepared.
    if (!Statement(m_db, probe)) {
        fail(m_file.databasePath());
        close();
        return false;
    }
    m_error.clear();
    return true;
}

bool LocalStorageConnection::openFile()
{
    if (!m_file.prepare()) {
        m_error = QStringLiteral("cannot write the folder of ") + m_file.databasePath();
        return false;
    }
    const QByteArray path = m_file.databasePath().toUtf8();
    if (sqlite3_open_v2(path.constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can leave a handle even when it fails, so the message is read from that
        // handle before close() releases it.
        fail(QStringLiteral("open ") + m_file.databasePath());
        close();
        return false;
    }
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    return true;
}

void LocalStorageConnection::close()
{
    // Statements are finalized with their scopes, so nothing keeps it busy.
    sqlite3_close(m_db);
    m_db = nullptr;
}

bool LocalStorageConnection::exec(const char* sql)
{
    if (!m_db)
        return false;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(QString::fromLatin1(sql));
    return true;
}

bool LocalStorageConnection::fail(const QString& what)
{
    m_error = what + QStringLiteral(": ") +
              (m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("not open"));
    return false;
}

LocalStorageConnection::Statement::Statement(sqlite3* db, const char* sql)
{
    // With no handle nothing is prepared and s stays null, so the statement tests false.
    if (db && sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        s = nullptr;
    }
}

LocalStorageConnection::Statement::~Statement()
{
    sqlite3_finalize(s);
}

void LocalStorageConnection::Statement::bindText(int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, because the UTF-8 buffer is destroyed when this
    // function returns.
    sqlite3_bind_text(s, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

QString LocalStorageConnection::Statement::columnText(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    // A NULL column gives a null QString; the length comes from sqlite3_column_bytes, which is
    // read after the text has been fetched.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(s, column)) : QString();
}

// SQLite through its C interface: the history is a handful of statements,
// each prepared once, with values bound, never pasted into SQL text.

#include "historystore.h"

#include <QDebug>
#include <QFile>

#include <sqlite3.h>

#include <limits>

namespace {

// Owns a statement prepared for one query and finalizes it when the scope ends, on every return
// path. Finalizing a null statement does nothing, so a failed prepare needs no extra care.
struct Statement {
    sqlite3_stmt *s = nullptr;
    ~Statement() { sqlite3_finalize(s); }
};

QString columnText(sqlite3_stmt *s, int column)
{
    // Text is fetched before its byte count, the order SQLite asks for. A NULL column gives a null
    // pointer and so an empty string.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(s, column)) : QString();
}

void bindText(sqlite3_stmt *s, int index, const QString &text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because utf8 is
    // destroyed when this function returns.
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(s, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

// Codes that say the file is not a database we can use, as opposed to a
// folder we may not write or a disk that is full.
bool isDamage(int code)
{
    // Extended codes keep the primary code in their low eight bits, so every variant of corrupt or
    // not-a-database counts as damage.
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

} // namespace

HistoryStore::HistoryStore() = default;

HistoryStore::~HistoryStore()
{
    close();
}

void HistoryStore::close()
{
    // The statements go first, because sqlite3_close leaves the connection open while any of its
    // statements remain unfinalized. Every pointer is nulled, so close() may run again, as the
    // open paths and the destructor do.
    sqlite3_finalize(insertStatement);
    sqlite3_finalize(finishStatement);
    sqlite3_finalize(titleStatement);
    titleStatement = nullptr;
    insertStatement = nullptr;
    finishStatement = nullptr;
    sqlite3_close(db);
    db = nullptr;
}

// Always returns false, so a caller can write return fail(...). The SQLite message is appended
// only while a connection exists, which is why callers call this before close().
bool HistoryStore::fail(const QString &what)
{
    lastError =
        db ? QStringLiteral("%1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(db))) : what;
    return false;
}

bool HistoryStore::exec(const char *sql)
{
    // There is no callback and no message buffer; a failure is read afterwards through
    // sqlite3_errmsg in fail().
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool HistoryStore::openFile(const QString &path, bool readOnly)
{
    // Any earlier connection and its statements are dropped first, so reopening leaks nothing.
    close();
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // SQLite may hand back a connection even when opening fails. fail() reads its message from it,
    // then close() releases it.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        fail(QStringLiteral("cannot open %1").arg(path));
        close();
        return false;
    }
    // While another connection holds the lock, calls retry for up to two seconds before reporting
    // busy.
    sqlite3_busy_timeout(db, 2000);
    return true;
}

// Reads the version, checks the file, and creates or checks the tables.
// Any SQLite failure leaves its code for the caller in the error text; the
// caller tells damage from other trouble by the extended code.
bool HistoryStore::prepareSchema()
{
    Statement version;
    int rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version.s, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(version.s);
    if (rc != SQLITE_ROW)
        return fail(QStringLiteral("cannot read the history"));
    const int found = sqlite3_column_int(version.s, 0);
    // A higher version means a layout this code does not know, so the file is refused rather than
    // written.
    if (found > schemaVersion)
        return fail(
            QStringLiteral("the history was written by a newer program (version %1)").arg(found));
    Statement check;
    // quick_check answers with a single row reading ok when it finds nothing wrong. open()
    // recognises this failure by its text.
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.s, nullptr) != SQLITE_OK ||
        sqlite3_step(check.s) != SQLITE_ROW || columnText(check.s, 0) != QLatin1String("ok"))
        return fail(QStringLiteral("the history fails its check"));
    if (found == schemaVersion)
        return true;
    // A read-only file below the current version cannot be given its tables here, so it is
    // reported as empty.
    if (sqlite3_db_readonly(db, "main") == 1)
        return fail(QStringLiteral("the history is empty"));
    // Version 0 is a new file: the tables and the version go in together.
    const bool made = exec("BEGIN IMMEDIATE") &&
                      exec("CREATE TABLE plays("
                           " id INTEGER PRIMARY KEY,"
                           " started INTEGER NOT NULL," // seconds since 1970, UTC
                           " number INTEGER NOT NULL,"
                           " title TEXT NOT NULL,"
                           " artist TEXT NOT NULL,"
                           " singer TEXT NOT NULL,"
                           " key INTEGER NOT NULL,"
                           " tempo INTEGER NOT NULL,"
                           " completed INTEGER NOT NULL)") &&
                      exec("CREATE INDEX plays_started ON plays(started)") &&
                      exec("CREATE INDEX plays_singer ON plays(singer, number, started)") &&
                      exec("PRAGMA user_version = 1") && exec("COMMIT");
    // fail() runs before ROLLBACK so that the error text keeps the message of the step that
    // failed. The && chain stops at the first failure, so nothing after it runs.
    if (!made) {
        fail(QStringLiteral("cannot create the history"));
        exec("ROLLBACK");
        return false;
    }
    return true;
}

bool HistoryStore::openReadOnly(const QString &path)
{
    // Cleared first so that movedAside() never reports a rename from an earlier open; this path
    // never renames.
    movedAsidePath.clear();
    // Checked beforehand so that a missing file gets its own message.
    if (!QFile::exists(path))
        return fail(QStringLiteral("no history in %1").arg(path));
    if (!openFile(path, true) || !prepareSchema()) {
        close();
        return false;
    }
    return true;
}

bool HistoryStore::open(const QString &path)
{
    movedAsidePath.clear();
    if (!openFile(path, false))
        return false;
    if (!prepareSchema()) {
        // The code is read before close() drops the connection. A failed quick_check leaves no
        // such code, so it is matched by the text prepareSchema() gave it.
        const int code = sqlite3_extended_errcode(db);
        const bool damaged = isDamage(code) || lastError.contains(QLatin1String("fails its check"));
        close();
        // Other failures, such as a locked or unwritable file, leave the file where it is.
        if (!damaged)
            return false;
        // The UTC time stamp, to the second, gives each moved-aside file its own name.
        const QString aside =
            path + QStringLiteral(".damaged-") +
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        if (!QFile::rename(path, aside))
            return fail(
                QStringLiteral("the history %1 is damaged and cannot be moved aside").arg(path));
        // A journal left beside the damaged file belongs to it.
        QFile::rename(path + QStringLiteral("-journal"), aside + QStringLiteral("-journal"));
        movedAsidePath = aside;
        qWarning().noquote() << "History" << path << "is damaged; moved it to" << aside
                             << "and started a new one";
        // The path is free now, so this opens a new file at version 0 and prepareSchema() creates
        // the tables.
        if (!openFile(path, false) || !prepareSchema()) {
            close();
            return false;
        }
    }
    const char *insert =
        "INSERT INTO plays(started, number, title, artist, singer, key, tempo, completed)"
        " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
    const char *finish = "UPDATE plays SET key = ?2, tempo = ?3, completed = ?4 WHERE id = ?1";
    // Only a recording open prepares these three statements. The write methods treat their absence
    // as a read-only or failed open.
    if (sqlite3_prepare_v2(db, insert, -1, &insertStatement, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, finish, -1, &finishStatement, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "UPDATE plays SET title = ?2, artist = ?3 WHERE id = ?1", -1,
                           &titleStatement, nullptr) != SQLITE_OK) {
        fail(QStringLiteral("cannot prepare the history"));
        close();
        return false;
    }
    // A success leaves no stale message, including one from a damaged file that was moved aside.
    lastError.clear();
    return true;
}

qint64 HistoryStore::addPlay(const HistoryEntry &e)
{
    if (!insertStatement) {
        fail(QStringLiteral("the history is not open for recording"));
        return 0;
    }
    sqlite3_stmt *s = insertStatement;
    // The reset before binding clears any state from an earlier step. Bindings survive a reset, so
    // all eight are set again each time.
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, e.started.toSecsSinceEpoch());
    sqlite3_bind_int(s, 2, e.number);
    bindText(s, 3, e.title);
    bindText(s, 4, e.artist);
    bindText(s, 5, e.singer);
    sqlite3_bind_int(s, 6, e.key);
    sqlite3_bind_int(s, 7, e.tempo);
    sqlite3_bind_int(s, 8, e.completed ? 1 : 0);
    const int rc = sqlite3_step(s);
    // Reset again at once so the finished statement holds nothing open between plays.
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) {
        fail(QStringLiteral("cannot record song %1").arg(e.number));
        qWarning().noquote() << "History:" << lastError;
        return 0;
    }
    return sqlite3_last_insert_rowid(db);
}

bool HistoryStore::finishPlay(qint64 id, int key, int tempo, bool completed)
{
    if (!finishStatement)
        return fail(QStringLiteral("the history is not open for recording"));
    sqlite3_stmt *s = finishStatement;
    sqlite3_reset(s);
    // An id that matches no row still steps to SQLITE_DONE, so the call returns true.
    sqlite3_bind_int64(s, 1, id);
    sqlite3_bind_int(s, 2, key);
    sqlite3_bind_int(s, 3, tempo);
    sqlite3_bind_int(s, 4, completed ? 1 : 0);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) {
        fail(QStringLiteral("cannot record the end of a song"));
        qWarning().noquote() << "History:" << lastError;
        return false;
    }
    return true;
}

bool HistoryStore::setTitle(qint64 id, const QString &title, const QString &artist)
{
    if (!titleStatement)
        return fail(QStringLiteral("the history is not open for recording"));
    sqlite3_stmt *s = titleStatement;
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, id);
    bindText(s, 2, title);
    bindText(s, 3, artist);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) {
        fail(QStringLiteral("cannot record a song's title"));
        qWarning().noquote() << "History:" << lastError;
        return false;
    }
    return true;
}

QVector<HistoryEntry> HistoryStore::entries(const QDateTime &since) const
{
    QVector<HistoryEntry> out;
    if (!db)
        return out;
    // Prepared on each call, because a read-only open has no prepared statements.
    Statement s;
    if (sqlite3_prepare_v2(
            db,
            "SELECT id, started, number, title, artist, singer, key, tempo, completed"
            " FROM plays WHERE started >= ?1 ORDER BY started, id",
            -1, &s.s, nullptr) != SQLITE_OK)
        return out;
    // An invalid since binds the smallest 64-bit value, so every row matches.
    sqlite3_bind_int64(
        s.s, 1, since.isValid() ? since.toSecsSinceEpoch() : std::numeric_limits<qint64>::min());
    // The loop stops at the first step that is not a row, an error included, and returns the rows
    // read so far.
    while (sqlite3_step(s.s) == SQLITE_ROW) {
        HistoryEntry e;
        e.id = sqlite3_column_int64(s.s, 0);
        e.started = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(s.s, 1), Qt::UTC);
        e.number = sqlite3_column_int(s.s, 2);
        e.title = columnText(s.s, 3);
        e.artist = columnText(s.s, 4);
        e.singer = columnText(s.s, 5);
        e.key = sqlite3_column_int(s.s, 6);
        e.tempo = sqlite3_column_int(s.s, 7);
        e.completed = sqlite3_column_int(s.s, 8) != 0;
        out.append(e);
    }
    return out;
}

std::optional<std::pair<int, int>> HistoryStore::lastParameters(const QString &singer,
                                                                int number) const
{
    // With no singer there is nothing to match, since plays without a known singer store an empty
    // name.
    if (!db || singer.isEmpty())
        return std::nullopt;
    Statement s;
    // The id breaks ties between plays started in the same second, so the later insert wins.
    if (sqlite3_prepare_v2(db,
                           "SELECT key, tempo FROM plays WHERE singer = ?1 AND number = ?2"
                           " ORDER BY started DESC, id DESC LIMIT 1",
                           -1, &s.s, nullptr) != SQLITE_OK)
        return std::nullopt;
    bindText(s.s, 1, singer);
    sqlite3_bind_int(s.s, 2, number);
    if (sqlite3_step(s.s) != SQLITE_ROW)
        return std::nullopt;
    return std::make_pair(sqlite3_column_int(s.s, 0), sqlite3_column_int(s.s, 1));
}

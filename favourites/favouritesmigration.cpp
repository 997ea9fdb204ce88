// SQLite through its C interface: the old database is attached to the new
// one, so that reading it and writing the new tables is one transaction, and
// every value is bound, never pasted into SQL text.

#include "favouritesmigration.h"

#include "localstoragefile.h"

#include <QFile>
#include <QHash>
#include <QVector>

#include <sqlite3.h>

namespace {

// The databases as the scene opens them.
LocalStorageFile newDatabase(const QString& storagePath)
{
    return LocalStorageFile(storagePath, QStringLiteral("favourites"), QStringLiteral("3.0"),
                            QStringLiteral("Favourite Database"), 1000000);
}

LocalStorageFile oldDatabase(const QString& storagePath)
{
    return LocalStorageFile(storagePath, QStringLiteral("favourite2"), QStringLiteral("2.0"),
                            QStringLiteral("Favourite Database"), 1000000);
}

// The scene's tables, as it creates them, and the record of finished copies.
const char schema[] =
    "CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY,username TEXT,usernote TEXT);"
    "CREATE TABLE IF NOT EXISTS usersongs(id INTEGER,songnum INTEGER,songopts INTEGER);"
    "CREATE UNIQUE INDEX IF NOT EXISTS user_song_index ON usersongs(id,songnum);"
    "CREATE TABLE IF NOT EXISTS migrations(name TEXT PRIMARY KEY);";

// Owns one prepared statement: a failed prepare leaves s null, which operator bool reports, and
// the destructor finalizes it on every return path, including the early fail() returns.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return s != nullptr; }
};

struct OldUser {
    sqlite3_int64 id = 0;
    QByteArray name;
    QByteArray note;
    // Kept apart from note because columnText gives an empty array for both NULL and empty text;
    // the copy writes NULL back only where the old row had it.
    bool noteIsNull = true;
};

void bindText(sqlite3_stmt* s, int index, const QByteArray& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as the encoded path can go
    // away before the statement runs.
    sqlite3_bind_text(s, index, text.constData(), text.size(), SQLITE_TRANSIENT);
}

QByteArray columnText(sqlite3_stmt* s, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? QByteArray(text, sqlite3_column_bytes(s, column)) : QByteArray();
}

// Whether the attached old database has the table: an old database that
// was never filled has none, and has nothing to copy.
bool oldHasTable(sqlite3* db, const char* table)
{
    Statement s(db, "SELECT 1 FROM old.sqlite_master WHERE type='table' AND name=?;");
    if (!s)
        return false;
    // SQLITE_STATIC is enough here: the callers pass string literals.
    sqlite3_bind_text(s.s, 1, table, -1, SQLITE_STATIC);
    return sqlite3_step(s.s) == SQLITE_ROW;
}

} // namespace

const char* const FavouritesMigration::Marker = "favourite2";

FavouritesMigration::FavouritesMigration(const QString& storagePath)
    : m_storagePath(storagePath)
{ }

FavouritesMigration::Outcome FavouritesMigration::fail(const QString& what, sqlite3* db)
{
    m_error = what;
    if (db)
        m_error += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db));
    return Outcome::Failed;
}

FavouritesMigration::Outcome FavouritesMigration::run()
{
    m_error.clear();
    const LocalStorageFile old = oldDatabase(m_storagePath);
    // Without an old file the new database is not even opened.
    if (!old.exists())
        return Outcome::NothingToCopy;
    const LocalStorageFile current = newDatabase(m_storagePath);
    if (!current.prepare())
        return fail(QStringLiteral("cannot prepare %1").arg(current.iniPath()), nullptr);

    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(current.databasePath());
    // On failure sqlite3_open_v2 may still give a handle, whose message fail() reads before it is
    // closed.
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        const Outcome outcome =
            fail(QStringLiteral("cannot open %1").arg(current.databasePath()), db);
        sqlite3_close(db);
        return outcome;
    }
    // The scene may hold the file open on another start-up path; wait for it
    // a little rather than fail at once.
    sqlite3_busy_timeout(db, 2000);
    const Outcome outcome = attachAndCopy(db, old.databasePath());
    sqlite3_close(db);
    return outcome;
}

FavouritesMigration::Outcome FavouritesMigration::attachAndCopy(sqlite3* db, const QString& oldPath)
{
    {
        // Attaching is not allowed inside a transaction, so it comes first.
        Statement attach(db, "ATTACH DATABASE ? AS old;");
        if (attach)
            bindText(attach.s, 1, QFile::encodeName(oldPath));
        if (!attach || sqlite3_step(attach.s) != SQLITE_DONE)
            return fail(QStringLiteral("cannot read %1").arg(oldPath), db);
    }
    Outcome outcome = Outcome::Failed;
    // One write transaction wraps the whole copy, taken with BEGIN IMMEDIATE so the lock is held
    // from the first statement.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        outcome = fail(QStringLiteral("cannot begin the copy"), db);
    } else {
        outcome = copy(db);
        // AlreadyDone also rolls back, undoing the CREATE statements copy() ran, so a finished
        // migration leaves the file untouched.
        if (outcome != Outcome::Copied) {
            sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
        } else if (sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) {
            outcome = fail(QStringLiteral("cannot finish the copy"), db);
            // A failed COMMIT leaves the transaction open, so it is rolled back explicitly.
            sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
        }
    }
    // Detaching comes after the transaction has ended either way.
    sqlite3_exec(db, "DETACH DATABASE old;", nullptr, nullptr, nullptr);
    return outcome;
}

// Inside the transaction: every failure returns Failed and the caller rolls
// everything back.
FavouritesMigration::Outcome FavouritesMigration::copy(sqlite3* db)
{
    // The tables are made inside the transaction, so a rollback removes them again on a fresh
    // database.
    if (sqlite3_exec(db, schema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("cannot create the favourites tables"), db);
    {
        Statement done(db, "SELECT 1 FROM migrations WHERE name=?;");
        if (!done)
            return fail(QStringLiteral("cannot read the migrations"), db);
        sqlite3_bind_text(done.s, 1, Marker, -1, SQLITE_STATIC);
        const int rc = sqlite3_step(done.s);
        // The marker row is the only test for a finished copy; the contents of the tables do not
        // count.
        if (rc == SQLITE_ROW)
            return Outcome::AlreadyDone;
        if (rc != SQLITE_DONE)
            return fail(QStringLiteral("cannot read the migrations"), db);
    }

    QVector<OldUser> users;
    if (oldHasTable(db, "users")) {
        // Ordered by id, so of two old users with one name the lower id is placed first and the
        // other then joins it by name.
        Statement read(db, "SELECT id,username,usernote FROM old.users ORDER BY id;");
        if (!read)
            return fail(QStringLiteral("cannot read the old users"), db);
        int rc;
        while ((rc = sqlite3_step(read.s)) == SQLITE_ROW) {
            OldUser user;
            user.id = sqlite3_column_int64(read.s, 0);
            user.name = columnText(read.s, 1);
            user.noteIsNull = sqlite3_column_type(read.s, 2) == SQLITE_NULL;
            user.note = columnText(read.s, 2);
            users.append(user);
        }
        if (rc != SQLITE_DONE)
            return fail(QStringLiteral("cannot read the old users"), db);
    }

    // Where each old user's songs go in the new table.
    QHash<sqlite3_int64, sqlite3_int64> newId;
    // Four statements are prepared once and reset for each user; every parameter is bound again
    // each time.
    Statement byId(db, "SELECT username FROM users WHERE id=?;");
    Statement byName(db, "SELECT id FROM users WHERE username=? ORDER BY id LIMIT 1;");
    Statement insertWithId(db, "INSERT INTO users VALUES(?,?,?);");
    Statement insertNew(db, "INSERT INTO users VALUES(NULL,?,?);");
    if (!byId || !byName || !insertWithId || !insertNew)
        return fail(QStringLiteral("cannot prepare the copy of the users"), db);
    for (const OldUser& user : users) {
        sqlite3_reset(byId.s);
        sqlite3_bind_int64(byId.s, 1, user.id);
        int rc = sqlite3_step(byId.s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return fail(QStringLiteral("cannot read the users"), db);
        const bool idTaken = rc == SQLITE_ROW;
        // Same number and same name: the user is already there and keeps the number.
        if (idTaken && columnText(byId.s, 0) == user.name) {
            newId.insert(user.id, user.id);
            continue;
        }
        sqlite3_reset(byName.s);
        bindText(byName.s, 1, user.name);
        rc = sqlite3_step(byName.s);
        // Otherwise a user of the same name elsewhere takes the old user's songs: old 5 "Ann"
        // beside new 9 "Ann" maps 5 to 9.
        if (rc == SQLITE_ROW) {
            newId.insert(user.id, sqlite3_column_int64(byName.s, 0));
            continue;
        }
        if (rc != SQLITE_DONE)
            return fail(QStringLiteral("cannot read the users"), db);
        // No match: the old number is kept if free, else a NULL id lets SQLite choose a new rowid,
        // so old 3 "Ann" beside new 3 "Bob" becomes a fresh row.
        sqlite3_stmt* insert = idTaken ? insertNew.s : insertWithId.s;
        sqlite3_reset(insert);
        int column = 1;
        if (!idTaken)
            sqlite3_bind_int64(insert, column++, user.id);
        bindText(insert, column++, user.name);
        if (user.noteIsNull)
            sqlite3_bind_null(insert, column);
        else
            bindText(insert, column, user.note);
        if (sqlite3_step(insert) != SQLITE_DONE)
            return fail(QStringLiteral("cannot copy a user"), db);
        // last_insert_rowid is read straight after the step, before any other insert can change
        // it.
        newId.insert(user.id, idTaken ? sqlite3_last_insert_rowid(db) : user.id);
    }

    if (oldHasTable(db, "usersongs")) {
        // ORDER BY rowid keeps each list in the order it was written.
        Statement read(db, "SELECT id,songnum FROM old.usersongs ORDER BY rowid;");
        // OR IGNORE with the unique (id,songnum) index leaves a song the user already has, and its
        // option word, as it is.
        Statement insert(db, "INSERT OR IGNORE INTO usersongs VALUES(?,?,0);");
        if (!read || !insert)
            return fail(QStringLiteral("cannot prepare the copy of the songs"), db);
        int rc;
        while ((rc = sqlite3_step(read.s)) == SQLITE_ROW) {
            // Songs are matched by old user id; when old.users is missing, newId is empty and no
            // song is copied.
            const auto user = newId.constFind(sqlite3_column_int64(read.s, 0));
            // A song of a user that no longer exists belongs to nobody.
            if (user == newId.constEnd())
                continue;
            sqlite3_reset(insert.s);
            sqlite3_bind_int64(insert.s, 1, user.value());
            // The value is bound as read, so songnum keeps whatever storage type it had in the old
            // table.
            sqlite3_bind_value(insert.s, 2, sqlite3_column_value(read.s, 1));
            if (sqlite3_step(insert.s) != SQLITE_DONE)
                return fail(QStringLiteral("cannot copy a song"), db);
        }
        if (rc != SQLITE_DONE)
            return fail(QStringLiteral("cannot read the old songs"), db);
    }

    // The marker is written last, in the same transaction, so it exists exactly when the copied
    // rows do.
    Statement mark(db, "INSERT INTO migrations VALUES(?);");
    if (!mark)
        return fail(QStringLiteral("cannot record the copy"), db);
    sqlite3_bind_text(mark.s, 1, Marker, -1, SQLITE_STATIC);
    if (sqlite3_step(mark.s) != SQLITE_DONE)
        return fail(QStringLiteral("cannot record the copy"), db);
    return Outcome::Copied;
}

/*
 * Keeps the favourites in the SQLite file the scene's storage uses, through one connection that is
 * opened lazily. Each public call first passes ready(), which opens the file on first use and
 * again after an earlier open failed. Reads step a prepared statement until SQLITE_DONE, and
 * writes emit usersChanged or songsChanged so that the two models reload. Every failure goes
 * through fail() or report(), which store the connection's message in m_error, emit errorOccurred
 * and return false, so a caller can return that result directly.
 */
#include "favouritesstore.h"

#include "favouritesongsmodel.h"
#include "favouriteusersmodel.h"

#include <sqlite3.h>

namespace {

// The tables as the scene made them.
const char schema[] =
    "CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY,username TEXT,usernote TEXT);"
    "CREATE TABLE IF NOT EXISTS usersongs(id INTEGER,songnum INTEGER,songopts INTEGER);"
    "CREATE UNIQUE INDEX IF NOT EXISTS user_song_index ON usersongs(id,songnum);";

// Every column the store reads or writes.
const char probe[] = "SELECT u.id,u.username,u.usernote,s.id,s.songnum,s.songopts "
                     "FROM users u,usersongs s LIMIT 0;";

} // namespace

// Both models are given this store and made its children, so they are deleted with it; the
// database file is only named here and is opened by the first call that needs it.
FavouritesStore::FavouritesStore(const QString& storagePath, QObject* parent)
    : QObject(parent)
    , m_db(LocalStorageFile(storagePath, QStringLiteral("favourites"), QStringLiteral("3.0"),
                            QStringLiteral("Favourite Database"), 1000000))
    , m_users(new FavouriteUsersModel(this, this))
    , m_songs(new FavouriteSongsModel(this, this))
{
    // The scene reads the models through the properties.
    qRegisterMetaType<FavouriteUsersModel*>();
    qRegisterMetaType<FavouriteSongsModel*>();
}

FavouritesStore::~FavouritesStore() = default;

bool FavouritesStore::open()
{
    // Runs the schema and the probe even when the connection is already open, so a table dropped
    // since the last call is made again; a failure leaves the connection closed.
    if (!m_db.open(schema, probe))
        return report();
    return true;
}

bool FavouritesStore::ready()
{
    // A connection left closed by a failed open is tried again here, so a lock that has since gone
    // does not block later calls.
    return m_db.isOpen() || open();
}

bool FavouritesStore::fail(const QString& what)
{
    m_db.fail(what);
    return report();
}

bool FavouritesStore::report()
{
    // The connection's message already names what failed, for example "users: database is locked".
    m_error = tr("The favourites could not be read or saved: %1").arg(m_db.error());
    emit errorOccurred(m_error);
    return false;
}

QVector<FavouriteUser> FavouritesStore::userList()
{
    QVector<FavouriteUser> users;
    if (!ready())
        return users;
    LocalStorageConnection::Statement s(m_db.handle(),
                                        "SELECT id,username,usernote FROM users ORDER BY id;");
    if (!s) {
        fail(QStringLiteral("users"));
        return users;
    }
    int rc;
    while ((rc = sqlite3_step(s.s)) == SQLITE_ROW)
        users.append({sqlite3_column_int(s.s, 0), s.columnText(1), s.columnText(2)});
    // A step error after some rows gives an empty list, not a partial one.
    if (rc != SQLITE_DONE) {
        fail(QStringLiteral("users"));
        return {};
    }
    return users;
}

QVector<FavouriteSong> FavouritesStore::songList(int userId)
{
    QVector<FavouriteSong> songs;
    if (!ready())
        return songs;
    LocalStorageConnection::Statement s(
        m_db.handle(), "SELECT songnum,songopts FROM usersongs WHERE id=? ORDER BY songnum;");
    if (!s) {
        fail(QStringLiteral("usersongs"));
        return songs;
    }
    sqlite3_bind_int(s.s, 1, userId);
    int rc;
    while ((rc = sqlite3_step(s.s)) == SQLITE_ROW)
        songs.append({sqlite3_column_int(s.s, 0), sqlite3_column_int64(s.s, 1)});
    if (rc != SQLITE_DONE) {
        fail(QStringLiteral("usersongs"));
        return {};
    }
    return songs;
}

int FavouritesStore::addUser(const QString& name)
{
    // The name is trimmed before both the lookup and the insert, so " Ann " finds an existing
    // "Ann" and returns its id without emitting usersChanged.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || !ready())
        return -1;
    {
        LocalStorageConnection::Statement find(m_db.handle(),
                                               "SELECT id FROM users WHERE username=?;");
        // fail() records and reports the error, and the comma operator then makes -1 the result.
        if (!find)
            return fail(QStringLiteral("users")), -1;
        find.bindText(1, trimmed);
        const int rc = sqlite3_step(find.s);
        if (rc == SQLITE_ROW)
            return sqlite3_column_int(find.s, 0);
        if (rc != SQLITE_DONE)
            return fail(QStringLiteral("users")), -1;
    }
    LocalStorageConnection::Statement insert(
        m_db.handle(), "INSERT INTO users(id,username,usernote) VALUES(NULL,?,'');");
    if (!insert)
        return fail(QStringLiteral("users")), -1;
    insert.bindText(1, trimmed);
    if (sqlite3_step(insert.s) != SQLITE_DONE)
        return fail(QStringLiteral("users")), -1;
    // The insert passes NULL for id, so SQLite picks the next rowid, and that rowid is the user's
    // number.
    const int id = int(sqlite3_last_insert_rowid(m_db.handle()));
    emit usersChanged();
    return id;
}

bool FavouritesStore::removeUser(int userId)
{
    if (!ready())
        return false;
    // The user and the songs go together or not at all.
    if (!m_db.exec("BEGIN IMMEDIATE;"))
        return report();
    // Both deletes are prepared inside the transaction; if either prepare fails, its statement
    // tests false and the code goes to the rollback below.
    LocalStorageConnection::Statement songs(m_db.handle(), "DELETE FROM usersongs WHERE id=?;");
    LocalStorageConnection::Statement user(m_db.handle(), "DELETE FROM users WHERE id=?;");
    bool ok = songs && user;
    if (ok) {
        sqlite3_bind_int(songs.s, 1, userId);
        sqlite3_bind_int(user.s, 1, userId);
        ok = sqlite3_step(songs.s) == SQLITE_DONE && sqlite3_step(user.s) == SQLITE_DONE;
    }
    // sqlite3_changes counts only the last statement, the delete from users, so removed is 0 when
    // no such user existed, even though the transaction is still committed.
    const int removed = ok ? sqlite3_changes(m_db.handle()) : 0;
    if (!ok) {
        // The failure is recorded before ROLLBACK runs, so the message is the one from the failing
        // statement and not from the rollback.
        fail(QStringLiteral("users"));
        m_db.exec("ROLLBACK;");
        return false;
    }
    if (!m_db.exec("COMMIT;")) {
        report();
        m_db.exec("ROLLBACK;");
        return false;
    }
    if (removed == 0)
        return false;
    emit usersChanged();
    emit songsChanged(userId);
    return true;
}

bool FavouritesStore::addSong(int userId, int number, const QVariant& options)
{
    if (!ready())
        return false;
    // Because of the unique index on (id,songnum), INSERT OR REPLACE replaces the row of a song
    // the user already has, so each user and song keep a single row.
    LocalStorageConnection::Statement s(
        m_db.handle(), "INSERT OR REPLACE INTO usersongs(id,songnum,songopts) VALUES(?,?,?);");
    if (!s)
        return fail(QStringLiteral("usersongs"));
    sqlite3_bind_int(s.s, 1, userId);
    sqlite3_bind_int(s.s, 2, number);
    bool isNumber = false;
    // A null or non-numeric option binds NULL, which songList later reads as 0: options 5 stores
    // 5, while undefined or "abc" stores NULL.
    const qlonglong word = options.isNull() ? 0 : options.toLongLong(&isNumber);
    if (isNumber)
        sqlite3_bind_int64(s.s, 3, word);
    else
        sqlite3_bind_null(s.s, 3);
    if (sqlite3_step(s.s) != SQLITE_DONE)
        return fail(QStringLiteral("usersongs"));
    emit songsChanged(userId);
    return true;
}

bool FavouritesStore::removeSong(int userId, int number)
{
    if (!ready())
        return false;
    LocalStorageConnection::Statement s(m_db.handle(),
                                        "DELETE FROM usersongs WHERE id=? AND songnum=?;");
    if (!s)
        return fail(QStringLiteral("usersongs"));
    sqlite3_bind_int(s.s, 1, userId);
    sqlite3_bind_int(s.s, 2, number);
    if (sqlite3_step(s.s) != SQLITE_DONE)
        return fail(QStringLiteral("usersongs"));
    // A delete that matched no row is not an error: nothing is reported and no signal is sent.
    if (sqlite3_changes(m_db.handle()) == 0)
        return false;
    emit songsChanged(userId);
    return true;
}

bool FavouritesStore::isFavourite(int userId, int number)
{
    // A negative id, such as the -1 used when nobody is shown, returns false without touching the
    // file.
    if (userId < 0 || !ready())
        return false;
    LocalStorageConnection::Statement s(m_db.handle(),
                                        "SELECT songnum FROM usersongs WHERE id=? AND songnum=?;");
    if (!s)
        return fail(QStringLiteral("usersongs"));
    sqlite3_bind_int(s.s, 1, userId);
    sqlite3_bind_int(s.s, 2, number);
    const int rc = sqlite3_step(s.s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return fail(QStringLiteral("usersongs"));
    return rc == SQLITE_ROW;
}

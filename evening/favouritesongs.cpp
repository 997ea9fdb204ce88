// SQLite through its C interface, opened read-only: the scene's local
// storage writes the same file, and nothing here may change it.
#include "favouritesongs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

QString favouritesDatabasePath(const QString &offlineStoragePath)
{
    const QByteArray name =
        QCryptographicHash::hash(QByteArrayLiteral("favourites"), QCryptographicHash::Md5).toHex();
    return QDir(offlineStoragePath)
        .filePath(QStringLiteral("Databases/") + QString::fromLatin1(name) +
                  QStringLiteral(".sqlite"));
}

bool readFavouriteSongs(const QString &path, std::vector<int> *numbers, QString *error, int limit)
{
    numbers->clear();
    if (!QFile::exists(path))
        return true;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        if (error)
            *error = QStringLiteral("cannot open the favourites %1: %2")
                         .arg(path, QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_close(db);
        return false;
    }
    // The scene may be writing; a short wait rather than an empty answer.
    sqlite3_busy_timeout(db, 500);
    sqlite3_stmt *s = nullptr;
    bool ok = true;
    const int rc = sqlite3_prepare_v2(db, "SELECT songnum FROM usersongs WHERE songnum IS NOT NULL",
                                      -1, &s, nullptr);
    if (rc != SQLITE_OK) {
        // No table yet is a database nobody has added a favourite to.
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        if (!message.startsWith(QLatin1String("no such table"))) {
            ok = false;
            if (error)
                *error = QStringLiteral("cannot read the favourites %1: %2").arg(path, message);
        }
    } else {
        int step = SQLITE_DONE;
        while (int(numbers->size()) < limit && (step = sqlite3_step(s)) == SQLITE_ROW)
            numbers->push_back(sqlite3_column_int(s, 0));
        if (int(numbers->size()) < limit && step != SQLITE_DONE) {
            ok = false;
            if (error)
                *error = QStringLiteral("cannot read the favourites %1: %2")
                             .arg(path, QString::fromUtf8(sqlite3_errmsg(db)));
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return ok;
}

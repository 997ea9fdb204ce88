/*
 * Upper-cases every stored lyrics row of a catalogue file in place. upperCaseLyrics opens the file
 * read-write. readAll loads every row's rowid and upper-cased text into memory, and writeAll puts
 * them back by rowid in one transaction only after that read has finished. A failure stops the
 * chain and leaves SQLite's message in *error.
 */
#include "lyricscase.h"

#include <QFile>

#include <sqlite3.h>

#include <vector>

namespace {

bool failWith(sqlite3 *db, const char *what, QString *error)
{
    *error =
        QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db)));
    return false;
}

struct Lyrics {
    int num;
    QByteArray text;
};

bool readAll(sqlite3 *db, std::vector<Lyrics> *all, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rowid, lyrics FROM media_lyrics;", -1, &stmt, nullptr) !=
        SQLITE_OK)
        return failWith(db, "cannot read the lyrics", error);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const QString text =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
        // num holds the row's rowid, not a song number, so writeAll updates exactly the row that
        // was read. QString::toUpper maps Cyrillic as well as Latin letters.
        all->push_back(Lyrics{sqlite3_column_int(stmt, 0), text.toUpper().toUtf8()});
    }
    sqlite3_finalize(stmt);
    // failWith always returns false, so this returns true only on SQLITE_DONE.
    return rc == SQLITE_DONE || failWith(db, "cannot read the lyrics", error);
}

bool writeAll(sqlite3 *db, const std::vector<Lyrics> &all, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "UPDATE media_lyrics SET lyrics = ?2 WHERE rowid = ?1;", -1, &stmt,
                           nullptr) != SQLITE_OK)
        return failWith(db, "cannot write the lyrics", error);
    bool ok = true;
    for (const Lyrics &l : all) {
        sqlite3_bind_int(stmt, 1, l.num);
        sqlite3_bind_text(stmt, 2, l.text.constData(), l.text.size(), SQLITE_STATIC);
        // After the first failed row, ok stays false and later rows are not stepped. The reset
        // lets the statement run again with new bindings.
        ok = ok && sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    return ok || failWith(db, "cannot write the lyrics", error);
}

} // namespace

bool upperCaseLyrics(const QString &cataloguePath, QString *error)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(cataloguePath).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        failWith(db, "cannot open the catalogue", error);
        sqlite3_close(db);
        return false;
    }
    std::vector<Lyrics> all;
    // The && stops the chain, so nothing is written if reading failed.
    const bool ok = readAll(db, &all, error) && writeAll(db, all, error);
    sqlite3_close(db);
    return ok;
}

/*
 * Builds SQLite catalogue files for the catalogue tests. writeCatalogue deletes any old file,
 * opens a new database, and has fill create media_info and, when asked, media_lyrics. fill then
 * inserts every song inside one transaction, reusing two prepared statements. Any failed SQLite
 * step makes the result false. writeTextFile writes a plain file for the tests that need one.
 */
#include "cataloguefixture.h"

#include <QFile>

#include <sqlite3.h>

namespace {

// Discards result rows and the error message and reports only success.
bool exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void bindText(sqlite3_stmt *statement, int column, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because utf8 is destroyed when
    // the function returns.
    sqlite3_bind_text(statement, column, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

bool insertSong(sqlite3_stmt *statement, const FixtureSong &song)
{
    // Resetting before rebinding lets one prepared statement serve every song.
    sqlite3_reset(statement);
    // The values fill columns 1 to 10 in table order, with the two zeros going to bvocal and
    // aux_value. The texts then take columns 11 to 16.
    const int integers[] = {song.num,   song.type,  song.voice,    0, song.release, song.key,
                            song.tempo, song.genre, song.duration, 0};
    int column = 1;
    for (int value : integers)
        sqlite3_bind_int(statement, column++, value);
    bindText(statement, column++, QString()); // aux_text
    bindText(statement, column++, song.title);
    bindText(statement, column++, song.singer);
    bindText(statement, column++, QStringLiteral("x")); // spare texts, never read
    bindText(statement, column++, QStringLiteral("y"));
    bindText(statement, column++, song.movie);
    return sqlite3_step(statement) == SQLITE_DONE;
}

bool insertLyrics(sqlite3_stmt *statement, const FixtureSong &song)
{
    sqlite3_reset(statement);
    sqlite3_bind_int(statement, 1, song.num);
    bindText(statement, 2, song.lyrics);
    return sqlite3_step(statement) == SQLITE_DONE;
}

bool fill(sqlite3 *db, const QVector<FixtureSong> &songs, bool withLyricsTable)
{
    if (!exec(db, "CREATE TABLE media_info (num INTEGER PRIMARY KEY, type INTEGER, "
                  "voice INTEGER, bvocal INTEGER, release INTEGER, key INTEGER, "
                  "tempo INTEGER, genre INTEGER, duration INTEGER, aux_value INTEGER, "
                  "aux_text TEXT, title TEXT, singer TEXT, spare_text_1 TEXT, "
                  "spare_text_2 TEXT, movie TEXT);"))
        return false;
    if (withLyricsTable && !exec(db, "CREATE TABLE media_lyrics (num INTEGER, lyrics TEXT);"))
        return false;

    sqlite3_stmt *info = nullptr;
    sqlite3_stmt *lyrics = nullptr;
    // Without a lyrics table, preparing the lyrics insert must fail with SQLITE_ERROR, and any
    // other result makes ok false. The lyrics statement then stays null.
    bool ok = exec(db, "BEGIN;") &&
              sqlite3_prepare_v2(db,
                                 "INSERT INTO media_info VALUES "
                                 "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
                                 -1, &info, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, "INSERT INTO media_lyrics VALUES (?,?);", -1, &lyrics,
                                 nullptr) == (withLyricsTable ? SQLITE_OK : SQLITE_ERROR);
    for (const FixtureSong &song : songs) {
        if (!ok)
            break;
        ok = insertSong(info, song) &&
             (!withLyricsTable || song.lyrics.isEmpty() || insertLyrics(lyrics, song));
    }
    // sqlite3_finalize accepts a null statement and does nothing with it.
    sqlite3_finalize(info);
    sqlite3_finalize(lyrics);
    // On failure COMMIT is never run, so the open transaction is rolled back when the connection
    // closes.
    return ok && exec(db, "COMMIT;");
}

} // namespace

bool writeCatalogue(const QString &path, const QVector<FixtureSong> &songs, bool withLyricsTable)
{
    // Starting from a fresh file keeps CREATE TABLE from failing on an existing table. The result
    // is ignored because a missing file is fine.
    QFile::remove(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can return a handle even when it fails, and that handle still has to be
        // closed.
        sqlite3_close(db);
        return false;
    }
    const bool ok = fill(db, songs, withLyricsTable);
    // The handle is closed whether or not fill succeeded, and a failed close also makes the result
    // false.
    return sqlite3_close(db) == SQLITE_OK && ok;
}

bool writeTextFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Truncate makes shorter content fully replace a longer earlier file.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

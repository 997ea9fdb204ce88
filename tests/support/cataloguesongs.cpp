/*
 * Reads and rewrites rows of a catalogue's SQLite media_info table for tests. firstSongs opens the
 * file read-only and collects num values in ascending order up to count. setSongTexts opens it
 * read-write and runs one prepared UPDATE for each number. Both close the database on every path,
 * including a failed open.
 */
#include "cataloguesongs.h"

#include <QFile>

#include <sqlite3.h>

std::vector<int> firstSongs(const QString &catalogue, int count)
{
    std::vector<int> songs;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(catalogue).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT num FROM media_info ORDER BY num LIMIT ?;", -1, &stmt,
                               nullptr) == SQLITE_OK) {
            // LIMIT is bound to count; a negative count returns every row.
            sqlite3_bind_int(stmt, 1, count);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                songs.push_back(sqlite3_column_int(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    // Called even after a failed open, since sqlite3_open_v2 may still have allocated a handle.
    sqlite3_close(db);
    return songs;
}

bool setSongTexts(const QString &catalogue, const std::vector<int> &numbers,
                  const QString &title, const QString &artist)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(catalogue).constData(), &db, SQLITE_OPEN_READWRITE,
                              nullptr) == SQLITE_OK;
    sqlite3_stmt *stmt = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "UPDATE media_info SET title = ?, singer = ? WHERE num = ?;",
                                  -1, &stmt, nullptr) == SQLITE_OK;
    const QByteArray titleText = title.toUtf8();
    const QByteArray artistText = artist.toUtf8();
    for (size_t i = 0; ok && i < numbers.size(); ++i) {
        // Reset before rebinding so the same statement can run again for the next number.
        sqlite3_reset(stmt);
        // SQLITE_STATIC is enough because both byte arrays outlive the loop.
        sqlite3_bind_text(stmt, 1, titleText.constData(), titleText.size(), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, artistText.constData(), artistText.size(), SQLITE_STATIC);
        sqlite3_bind_int(stmt, 3, numbers[i]);
        // Requiring exactly one changed row makes a number with no row a failure, which also ends
        // the loop.
        ok = sqlite3_step(stmt) == SQLITE_DONE && sqlite3_changes(db) == 1;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok;
}

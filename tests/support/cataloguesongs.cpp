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
            sqlite3_bind_int(stmt, 1, count);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                songs.push_back(sqlite3_column_int(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return songs;
}

/*
 * Loads song rows from the media_info table of a catalogue database into memory and answers
 * lookups by song number. load fills m_songs keyed by number and m_numbers in ascending order.
 * find looks in m_songs first; for a number in the user song block it makes up a song on first
 * request and keeps it in m_userSongs, so later lookups return the same data.
 */
#include "simcatalogue.h"

#include "catgen/catgen.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>

bool SimCatalogue::load(const QString &dbPath, QString *error)
{
    m_songs.clear();
    m_numbers.clear();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(dbPath).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK) {
        *error =
            QStringLiteral("cannot open %1: %2").arg(dbPath, QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt *stmt = nullptr;
    // Rows are read by column position up to index 12, so a table with fewer than 13 columns is
    // refused; ORDER BY num keeps m_numbers ascending.
    if (sqlite3_prepare_v2(db, "SELECT * FROM media_info ORDER BY num;", -1, &stmt, nullptr) !=
            SQLITE_OK ||
        sqlite3_column_count(stmt) < 13) {
        *error = QStringLiteral("%1 holds no usable media_info table").arg(dbPath);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return false;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        SimSong song;
        song.num = sqlite3_column_int(stmt, 0);
        song.duration = std::max(1, sqlite3_column_int(stmt, 8));
        // A NULL text column gives a null pointer, which becomes an empty QByteArray.
        song.title = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 11)));
        song.singer = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 12)));
        m_numbers.append(song.num);
        m_songs.insert(song.num, song);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return true;
}

bool SimCatalogue::isUserSong(int num)
{
    return num >= catgen::kFirstUserSong && num <= catgen::kLastUserSong;
}

bool SimCatalogue::contains(int num) const
{
    return find(num) != nullptr;
}

const SimSong *SimCatalogue::find(int num) const
{
    const auto it = m_songs.constFind(num);
    if (it != m_songs.constEnd())
        return &it.value();
    if (!isUserSong(num))
        return nullptr;
    auto user = m_userSongs.constFind(num);
    if (user == m_userSongs.constEnd()) {
        // Every third user song was stored without an artist.
        SimSong song;
        song.num = num;
        // For 11005: the duration is 150 + 85 = 235, and 11005 % 3 is 1, so the singer is ГОСТЬ.
        song.duration = 150 + num % 120;
        song.title = "МОЯ ПЕСНЯ " + QByteArray::number(num);
        song.singer = num % 3 == 0 ? QByteArray() : QByteArrayLiteral("ГОСТЬ");
        user = m_userSongs.insert(num, song);
    }
    return &user.value();
}

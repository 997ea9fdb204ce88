// Small catalogues written by the tests themselves, and helpers to open,
// build and search them.
#ifndef VYNINDEX_FIXTURE_H
#define VYNINDEX_FIXTURE_H

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QVector>

#include <sqlite3.h>

#include "vynmediadb.h"

// One catalogue row.  Texts are written as given; a null QByteArray is
// written as SQL NULL.
struct CatalogueSong {
    int num = 0;
    int type = VYN_MEDIA_TYPE_MIDI;
    int genre = 0x80;
    QByteArray title;
    QByteArray singer;
    QByteArray movie = "";
    QByteArray lyrics; // no media_lyrics row when null
    int release = 200001;
    QByteArray auxText = "";
};

inline CatalogueSong song(int num, const QByteArray &title, const QByteArray &singer,
                          int type = VYN_MEDIA_TYPE_MIDI, int genre = 0x80)
{
    CatalogueSong s;
    s.num = num;
    s.title = title;
    s.singer = singer;
    s.type = type;
    s.genre = genre;
    return s;
}

inline CatalogueSong withLyrics(CatalogueSong s, const QByteArray &lyrics)
{
    s.lyrics = lyrics;
    return s;
}

inline CatalogueSong withMovie(CatalogueSong s, const QByteArray &movie)
{
    s.movie = movie;
    return s;
}

namespace fixture_detail {

inline bool exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

inline void bindText(sqlite3_stmt *stmt, int column, const QByteArray &text)
{
    if (text.isNull())
        sqlite3_bind_null(stmt, column);
    else
        sqlite3_bind_text(stmt, column, text.constData(), text.size(), SQLITE_TRANSIENT);
}

inline bool insertSong(sqlite3_stmt *info, sqlite3_stmt *lyrics, const CatalogueSong &s)
{
    const int integers[10] = {s.num, s.type, 1, 0, s.release, 12, 120, s.genre, 180, 7};
    for (int i = 0; i < 10; ++i)
        sqlite3_bind_int(info, i + 1, integers[i]);
    bindText(info, 11, s.auxText);
    bindText(info, 12, s.title);
    bindText(info, 13, s.singer);
    bindText(info, 14, "spare");
    bindText(info, 15, "spare");
    bindText(info, 16, s.movie);
    bool ok = sqlite3_step(info) == SQLITE_DONE;
    sqlite3_reset(info);
    if (ok && !s.lyrics.isNull()) {
        sqlite3_bind_int(lyrics, 1, s.num);
        bindText(lyrics, 2, s.lyrics);
        ok = sqlite3_step(lyrics) == SQLITE_DONE;
        sqlite3_reset(lyrics);
    }
    return ok;
}

} // namespace fixture_detail

// How the lyrics table is declared: with an index on its number, with the
// number as its key, or plain (neither, as a device may serve it).
enum class LyricsTable {
    Indexed,
    Keyed,
    Plain
};

// A media_lyrics row written after all songs' own rows (a later copy).
struct LyricsRow {
    int num;
    QByteArray lyrics;
};

// Writes a catalogue as the device serves it: media_info with its sixteen
// columns in the device's order, media_lyrics with num and text.
inline bool writeCatalogue(const QString &path, const QVector<CatalogueSong> &songs,
                           LyricsTable table = LyricsTable::Indexed,
                           const QVector<LyricsRow> &laterRows = {})
{
    using namespace fixture_detail;
    QFile::remove(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    // The file is thrown away after the test: no need to wait for the disk.
    bool ok = exec(db, "PRAGMA synchronous=OFF;") && exec(db, "PRAGMA journal_mode=MEMORY;") &&
              exec(db, "CREATE TABLE media_info (num INTEGER, type INTEGER, voice INTEGER,"
                       " bvocal INTEGER, release INTEGER, key INTEGER, tempo INTEGER,"
                       " genre INTEGER, duration INTEGER, aux_value INTEGER, aux_text TEXT,"
                       " title TEXT, singer TEXT, spare1 TEXT, spare2 TEXT, movie TEXT);") &&
              exec(db, table == LyricsTable::Keyed
                           ? "CREATE TABLE media_lyrics (num INTEGER PRIMARY KEY, lyrics TEXT);"
                           : "CREATE TABLE media_lyrics (num INTEGER, lyrics TEXT);") &&
              (table != LyricsTable::Indexed ||
               exec(db, "CREATE INDEX lyrics_num ON media_lyrics(num);")) &&
              exec(db, "BEGIN;");
    sqlite3_stmt *info = nullptr, *lyrics = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(db, "INSERT INTO media_info VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
                            -1, &info, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db, "INSERT INTO media_lyrics VALUES (?,?);", -1, &lyrics, nullptr) ==
             SQLITE_OK;
    for (const CatalogueSong &s : songs) {
        if (!ok)
            break;
        ok = insertSong(info, lyrics, s);
    }
    for (const LyricsRow &row : laterRows) {
        if (!ok)
            break;
        sqlite3_bind_int(lyrics, 1, row.num);
        bindText(lyrics, 2, row.lyrics);
        ok = sqlite3_step(lyrics) == SQLITE_DONE;
        sqlite3_reset(lyrics);
    }
    sqlite3_finalize(info);
    sqlite3_finalize(lyrics);
    ok = ok && exec(db, "COMMIT;");
    sqlite3_close(db);
    return ok;
}

inline bool writeFile(const QString &path, const QByteArray &content)
{
    // A new file rather than a truncated one: the file system flushes a
    // file truncated and rewritten, which slows loops over many versions.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens a catalogue; alternatives may be empty for none.
inline vyn_media_db_t *openCatalogue(const QString &db, const QString &cache,
                                     const QString &alternatives = QString())
{
    const QByteArray d = QFile::encodeName(db), c = QFile::encodeName(cache),
                     a = QFile::encodeName(alternatives);
    return vyn_db_open(d.constData(), c.constData(),
                       alternatives.isEmpty() ? nullptr : a.constData());
}

// Runs the whole build; the last result of vyn_index_next.
inline int buildIndex(vyn_media_db_t *h)
{
    if (vyn_start_indexing(h) != 0)
        return -2;
    int rc = 0;
    while ((rc = vyn_index_next(h, nullptr, nullptr)) == 0) {
    }
    return rc;
}

inline QList<int> searchNumbers(vyn_media_db_t *h, const char *text, unsigned flags)
{
    QList<int> numbers;
    vyn_media_db_query_result_t *result = vyn_search(h, text, flags);
    if (!result)
        return {-1};
    const int64_t *n = vyn_media_db_query_result_numbers(result);
    for (uint64_t i = 0; i < result->count; ++i)
        numbers << int(n[i]);
    vyn_media_db_query_result_free(result);
    return numbers;
}

#endif // VYNINDEX_FIXTURE_H

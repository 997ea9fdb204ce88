/*
 * Reads a catalogue's SQLite file read-only into CatalogueSong records, and cuts and folds text
 * the way the word index does, so queries can be made without the index under test. readCatalogue
 * appends one song per media_info row in number order, joined with the first lyrics row of that
 * number. Callers split a text with indexWords and then fold each upper-cased word with
 * foldedWord.
 */
#include "catalogueread.h"

#include <QFile>

#include <sqlite3.h>

bool readCatalogue(const QString &path, QVector<CatalogueSong> *songs, QString *error)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        *error = QStringLiteral("cannot open %1").arg(path);
        // SQLite may hand back a handle even when opening fails, so the handle is closed here too.
        sqlite3_close(db);
        return false;
    }
    // Columns by position, as the catalogue library reads them; of several
    // lyrics rows of a number only the first counts (with min(), SQLite
    // takes the other columns from the row holding the minimum).
    static const char sql[] =
        "SELECT i.num, i.title, i.singer, i.movie, l.lyrics FROM media_info AS i"
        " LEFT JOIN (SELECT num, lyrics, min(rowid) FROM media_lyrics GROUP BY num) AS l"
        " ON l.num = i.num ORDER BY i.num;";
    sqlite3_stmt *stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK;
    int rc = SQLITE_ROW;
    while (ok && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        auto text = [stmt](int column) {
            return QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)));
        };
        CatalogueSong song;
        song.num = sqlite3_column_int(stmt, 0);
        song.title = text(1).replace(QLatin1String("//"), QLatin1String(" "));
        song.singer = text(2);
        song.movie = text(3);
        // A number with no lyrics row gets NULL from the LEFT JOIN, which is read here as an empty
        // string.
        song.lyrics = text(4);
        songs->append(song);
    }
    // Only SQLITE_DONE counts as the end; a failed prepare or a failed step leaves ok false and
    // sets the message.
    ok = ok && rc == SQLITE_DONE;
    if (!ok)
        *error =
            QStringLiteral("cannot read %1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok;
}

QStringList indexWords(const QString &text)
{
    static const QString dropped = QStringLiteral("!\"'.?\u00AB\u00BB\u02BC\u2019\u275C");
    // Dropped characters vanish inside a word, and splitting characters end it: "ROCK-N-ROLL
    // (LIVE)" gives ROCK, N, ROLL, LIVE, and "DON'T" gives DONT. Runs of splitters make no empty
    // words.
    static const QString splits = QStringLiteral("\t\n\r ()-,/");
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (dropped.contains(c))
            continue;
        if (splits.contains(c)) {
            if (!word.isEmpty())
                words.append(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

QString foldedWord(const QString &word)
{
    QString out = word;
    for (QChar &c : out) {
        // Works one UTF-16 unit at a time and changes only these upper-case code points, with
        // 0x0406 and 0x0407 both becoming Latin I; lower-case letters pass through unchanged.
        switch (c.unicode()) {
        case 0x0401:
            c = QChar(0x0415);
            break;
        case 0x0406:
        case 0x0407:
            c = QChar(0x0049);
            break;
        case 0x0419:
            c = QChar(0x0418);
            break;
        case 0x042A:
            c = QChar(0x042C);
            break;
        default:
            break;
        }
    }
    return out;
}

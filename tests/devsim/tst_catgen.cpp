// The catalogue generator: the layout readers rely on, determinism, the
// song number rules and believable values.

#include "catgen/catgen.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

// Read-only SQLite handle for inspecting a generated content.db. It cannot be copied, so
// sqlite3_close runs exactly once per open.
class Db
{
public:
    explicit Db(const QString &path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~Db() { sqlite3_close(m_db); }
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    // Every row of a query, each column as text.
    QList<QStringList> rows(const char *sql) const
    {
        QList<QStringList> out;
        sqlite3_stmt *stmt = nullptr;
        // If a statement does not prepare, the result is an empty list, so number() on it yields
        // 0.
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            return out;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                row << QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)));
            out << row;
        }
        sqlite3_finalize(stmt);
        return out;
    }
    // First column of the first row, as an integer; with no rows, the default empty value converts
    // to 0. For example, "SELECT count(*) ..." returning the text "3000" gives 3000.
    qint64 number(const char *sql) const { return rows(sql).value(0).value(0).toLongLong(); }
    qint64 number(const QByteArray &sql) const { return number(sql.constData()); }

private:
    sqlite3 *m_db = nullptr;
};

// Whole file contents for byte-for-byte comparison; empty when the file cannot be opened.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestCatGen : public QObject
{
    Q_OBJECT

private slots:
    // Builds the reference catalogue once: 3000 songs, seed 7, in folder "a". The layout, values,
    // words, alternatives and determinism checks all read m_db or a/alternate.txt.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QString error;
        QVERIFY2(generateCatalogue(m_dir.filePath("a"), 3000, 7, &error), qPrintable(error));
        m_db = m_dir.filePath("a/content.db");
    }

    void layout()
    {
        const Db db(m_db);
        const QList<QStringList> info = db.rows("PRAGMA table_info(media_info);");
        QCOMPARE(info.size(), 16);
        // An empty entry leaves that position's name unchecked. Only the first 13 of the 16
        // positions appear here; for instance, position 7 must be named "genre".
        const QStringList named = {"num",   "type", "", "", "release", "",      "",
                                   "genre", "",     "", "", "title",   "singer"};
        for (int pos = 0; pos < named.size(); ++pos) {
            if (!named.at(pos).isEmpty())
                QCOMPARE(info.at(pos).at(1), named.at(pos));
        }
        // The first ten columns must be INTEGER and the last six TEXT.
        const QStringList kinds = {"INTEGER", "INTEGER", "INTEGER", "INTEGER", "INTEGER", "INTEGER",
                                   "INTEGER", "INTEGER", "INTEGER", "INTEGER", "TEXT",    "TEXT",
                                   "TEXT",    "TEXT",    "TEXT",    "TEXT"};
        for (int pos = 0; pos < 16; ++pos)
            QCOMPARE(info.at(pos).at(2), kinds.at(pos));
        const QList<QStringList> lyrics = db.rows("PRAGMA table_info(media_lyrics);");
        QCOMPARE(lyrics.size(), 2);
        QCOMPARE(lyrics.at(0).at(1), QStringLiteral("num"));
        // The statements the catalogue reader runs.
        QCOMPARE(db.rows("SELECT * FROM media_info ORDER BY num;").size(), 3000);
        QVERIFY(
            !db.rows("SELECT * FROM media_lyrics WHERE num=(SELECT min(num) FROM media_lyrics);")
                 .isEmpty());
    }

    // The enum goes through an int column and is cast back in lyricsTable.
    void lyricsTable_data()
    {
        QTest::addColumn<int>("table");
        QTest::newRow("keyed") << int(catgen::LyricsTable::Keyed);
        QTest::newRow("plain") << int(catgen::LyricsTable::Plain);
    }

    void lyricsTable()
    {
        QFETCH(int, table);
        const bool plain = catgen::LyricsTable(table) == catgen::LyricsTable::Plain;
        // Gives each variant its own folder ("t" plus the enum's int value), so the two rows do
        // not overwrite each other.
        const QString dir = m_dir.filePath(QStringLiteral("t%1").arg(table));
        QString error;
        QVERIFY2(generateCatalogue(dir, 3000, 7, &error, catgen::LyricsTable(table)),
                 qPrintable(error));
        const Db db(dir + "/content.db");
        const QList<QStringList> columns = db.rows("PRAGMA table_info(media_lyrics);");
        QCOMPARE(columns.size(), 2);
        // Field 5 is the pk flag: "1" means num is the primary key of the keyed table, "0" means
        // the plain table has no key.
        QCOMPARE(columns.at(0).at(5), plain ? QStringLiteral("0") : QStringLiteral("1")); // key
        // Neither layout may carry any index on media_lyrics.
        QCOMPARE(db.number("SELECT count(*) FROM pragma_index_list('media_lyrics');"), 0);

        const qint64 songs = db.number("SELECT count(DISTINCT num) FROM media_lyrics;");
        // Copies are the rows beyond one per distinct num. For the plain table this must be songs
        // divided by kStaleCopyEvery, rounded up; with 3000 songs and a step of 7, that is (3000 +
        // 6) / 7 = 429. For the keyed table it must be 0.
        const qint64 copies = db.number("SELECT count(*) FROM media_lyrics;") - songs;
        QCOMPARE(copies,
                 plain ? (songs + catgen::kStaleCopyEvery - 1) / catgen::kStaleCopyEvery : 0);
        // Every first row is the song's own text, every later one a marked
        // copy that comes after all first rows.
        const QByteArray marked = QByteArray("'") + catgen::kStaleCopyWord + " %'";
        // A num's first row is the one with the smallest rowid, and none of these may be marked.
        QCOMPARE(db.number("SELECT count(*) FROM media_lyrics AS l WHERE rowid = (SELECT min(rowid)"
                           " FROM media_lyrics WHERE num = l.num) AND lyrics LIKE " +
                           marked + ";"),
                 0);
        // Every extra row is marked and nothing else is, so the marked count equals the copies.
        QCOMPARE(db.number("SELECT count(*) FROM media_lyrics WHERE lyrics LIKE " + marked + ";"),
                 copies);
        // Every marked row must occupy the last `copies` rowids. With a maximum rowid of 3429 and
        // 429 copies, the threshold is 3001, so no marked row may sit below it.
        QCOMPARE(db.number("SELECT count(*) FROM media_lyrics WHERE lyrics LIKE " + marked +
                           " AND rowid < (SELECT max(rowid) - " + QByteArray::number(copies) +
                           " + 1 FROM media_lyrics);"),
                 0);
        // Both kinds hold the same songs and first rows.
        const Db reference(m_db);
        // The number of first rows must equal the reference's distinct song count. This compares
        // counts, not contents.
        QCOMPARE(db.number("SELECT count(*) FROM media_lyrics WHERE rowid IN (SELECT min(rowid) "
                           "FROM media_lyrics"
                           " GROUP BY num);"),
                 reference.number("SELECT count(DISTINCT num) FROM media_lyrics;"));
    }

    // The same count and seed must produce identical bytes, and a different seed must produce
    // different ones.
    void sameSeedSameBytes()
    {
        QString error;
        QVERIFY2(generateCatalogue(m_dir.filePath("b"), 3000, 7, &error), qPrintable(error));
        QVERIFY2(generateCatalogue(m_dir.filePath("c"), 3000, 8, &error), qPrintable(error));
        // The default table is the plain one.
        QVERIFY2(
            generateCatalogue(m_dir.filePath("d"), 3000, 7, &error, catgen::LyricsTable::Plain),
            qPrintable(error));
        QCOMPARE(readAll(m_dir.filePath("d/content.db")), readAll(m_db));
        QCOMPARE(readAll(m_dir.filePath("b/content.db")), readAll(m_db));
        QCOMPARE(readAll(m_dir.filePath("b/alternate.txt")),
                 readAll(m_dir.filePath("a/alternate.txt")));
        // Seed 8 must change the database, so the seed really drives the content.
        QVERIFY(readAll(m_dir.filePath("c/content.db")) != readAll(m_db));
        // Generating again over existing files replaces them whole.
        QVERIFY2(generateCatalogue(m_dir.filePath("c"), 3000, 7, &error), qPrintable(error));
        QCOMPARE(readAll(m_dir.filePath("c/content.db")), readAll(m_db));
        // After a successful run, the temporary ".content.db.part" name must no longer exist in
        // the folder.
        QVERIFY(!QFile::exists(m_dir.filePath("c/.content.db.part")));
    }

    void songNumbers_data()
    {
        QTest::addColumn<int>("songs");
        QTest::newRow("one") << 1;
        QTest::newRow("past the user block") << 1500;
        QTest::newRow("default size") << 30000;
    }

    // Seed 1 for every size. Each row must have a unique number within [kFirstSongNumber,
    // kLastSongNumber], none inside 11000..11699. Every lyrics row must belong to a listed song.
    void songNumbers()
    {
        QFETCH(int, songs);
        const QString dir = m_dir.filePath(QStringLiteral("n%1").arg(songs));
        QString error;
        QVERIFY2(generateCatalogue(dir, songs, 1, &error), qPrintable(error));
        const Db db(dir + "/content.db");
        QCOMPARE(db.number("SELECT count(*) FROM media_info;"), qint64(songs));
        QCOMPARE(db.number("SELECT count(DISTINCT num) FROM media_info;"), qint64(songs));
        QVERIFY(db.number("SELECT min(num) FROM media_info;") >= catgen::kFirstSongNumber);
        QVERIFY(db.number("SELECT max(num) FROM media_info;") <= catgen::kLastSongNumber);
        QCOMPARE(db.number("SELECT count(*) FROM media_info WHERE num BETWEEN 11000 AND 11699;"),
                 0);
        QCOMPARE(
            db.number(
                "SELECT count(*) FROM media_lyrics WHERE num NOT IN (SELECT num FROM media_info);"),
            0);
        // The spread must exceed the song count plus the 700 excluded numbers, so further gaps
        // exist. For 1500 songs that means a span above 2200.
        if (songs > 1000) {
            // Gaps, as in a catalogue that grew over the years.
            QVERIFY(db.number("SELECT max(num) - min(num) + 1 FROM media_info;") > songs + 700);
        }
    }

    // Every field must stay within the ranges these queries set, and each of the three types must
    // actually occur.
    void believableValues()
    {
        const Db db(m_db);
        QCOMPARE(db.number("SELECT count(*) FROM media_info WHERE type NOT IN (1, 2, 5);"), 0);
        QCOMPARE(db.number("SELECT count(DISTINCT type) FROM media_info;"), 3);
        QCOMPARE(db.number("SELECT count(*) FROM media_info WHERE voice NOT BETWEEN 1 AND 3;"), 0);
        QCOMPARE(db.number("SELECT count(*) FROM media_info WHERE tone NOT BETWEEN 0 AND 23;"), 0);
        QCOMPARE(db.number("SELECT count(*) FROM media_info WHERE tempo NOT BETWEEN 60 AND 180;"),
                 0);
        QCOMPARE(
            db.number("SELECT count(*) FROM media_info WHERE duration NOT BETWEEN 120 AND 360;"),
            0);
        QCOMPARE(db.number("SELECT count(*) FROM media_info WHERE genre < 0 OR genre > 4095;"), 0);
        QVERIFY(db.number("SELECT count(*) FROM media_info WHERE genre = 0;") > 0);
        // release is read as year * 100 + month; for example, 199807 splits into year 1998 and
        // month 7.
        QCOMPARE(db.number(
                     "SELECT count(*) FROM media_info WHERE release / 100 NOT BETWEEN 1970 AND 2024"
                     " OR release % 100 NOT BETWEEN 1 AND 12;"),
                 0);
        // Some titles must contain "//" so that readers have slashes to strip.
        QVERIFY(db.number("SELECT count(*) FROM media_info WHERE title LIKE '%//%';") > 0);
        QVERIFY(db.number("SELECT count(*) FROM media_info WHERE movie <> '';") > 0);
        // Most songs have about a kilobyte of lyrics.
        QVERIFY(db.number("SELECT count(*) FROM media_lyrics WHERE length(CAST(lyrics AS BLOB)) "
                          "BETWEEN 800 AND 1400;") > 3000 * 8 / 10);

        int cyrillic = 0;
        for (const QStringList &row : db.rows("SELECT title, singer, movie FROM media_info;")) {
            for (const QString &text : row)
                QCOMPARE(text, text.toUpper());
            // Ё lies outside the А–Я code-point range, so it is listed on its own.
            if (row.at(0).contains(QRegularExpression("[А-ЯЁ]")))
                ++cyrillic;
        }
        // Cyrillic titles must be between a quarter and three quarters of the songs, that is, more
        // than 750 and fewer than 2250.
        QVERIFY(cyrillic > 3000 / 4 && cyrillic < 3000 * 3 / 4);
    }

    void wordsRecur()
    {
        // Ranking needs words shared by many songs and singers with many songs.
        const Db db(m_db);
        // Padding the title with spaces lets the pattern match the word at the start or end of a
        // title, but not inside a longer word.
        QVERIFY(
            db.number(
                "SELECT count(*) FROM media_info WHERE ' ' || title || ' ' LIKE '% ЛЮБОВЬ %';") >
            30);
        // At least one singer must have ten or more songs.
        QVERIFY(db.number(
                    "SELECT max(c) FROM (SELECT count(*) AS c FROM media_info GROUP BY singer);") >=
                10);
    }

    void alternatives()
    {
        // Each non-empty line must be upper-case, with at least two words and no empty word (so no
        // doubled or edge spaces). Its first word is collected as a key.
        QSet<QString> keys;
        for (const QByteArray &line : readAll(m_dir.filePath("a/alternate.txt")).split('\n')) {
            if (line.isEmpty())
                continue;
            const QString text = QString::fromUtf8(line);
            QCOMPARE(text, text.toUpper());
            const QStringList words = text.split(' ');
            QVERIFY2(words.size() >= 2 && !words.contains(QString()), line.constData());
            keys.insert(words.first());
        }
        // The line may be the file's first line or any later one, hence the two checks.
        QVERIFY(readAll(m_dir.filePath("a/alternate.txt")).contains("\nALLA ALA АЛЛА\n") ||
                readAll(m_dir.filePath("a/alternate.txt")).startsWith("ALLA ALA АЛЛА\n"));
        // Keys are singer words of the catalogue, so that widening has work.
        const Db db(m_db);
        int singersWithKey = 0;
        // Counts distinct singers with at least one word that is a key; more than 50 are required.
        for (const QStringList &row : db.rows("SELECT DISTINCT singer FROM media_info;")) {
            const QStringList words = row.at(0).split(' ');
            if (std::any_of(words.begin(), words.end(),
                            [&keys](const QString &w) { return keys.contains(w); }))
                ++singersWithKey;
        }
        QVERIFY(singersWithKey > 50);
    }

    // Zero, negative and one-past-kMaxSongs counts must all be refused.
    void refusesBadCounts_data()
    {
        QTest::addColumn<int>("songs");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -5;
        QTest::newRow("more than numbers exist") << catgen::kMaxSongs + 1;
    }

    void refusesBadCounts()
    {
        QFETCH(int, songs);
        QString error;
        // A refusal must come with an error message and leave no content.db behind.
        QVERIFY(!generateCatalogue(m_dir.filePath("bad"), songs, 1, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(m_dir.filePath("bad/content.db")));
    }

private:
    // Every generated folder lives under this directory, which the test object owns.
    QTemporaryDir m_dir;
    QString m_db;
};

QTEST_GUILESS_MAIN(TestCatGen)
#include "tst_catgen.moc"

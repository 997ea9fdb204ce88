// The lyrics table as a device may serve it: with no key or index on the
// song number and with more than one row for a number, of which the first
// counts.  The build reads it in one pass, so its cost grows with the table,
// not with the table times the songs.
#include <QTemporaryDir>
#include <QtTest>

#include "mediadb_internal.h"
#include "searchcache.h"
#include "vynindex_fixture.h"

namespace {

constexpr unsigned kAll = VYN_SEARCH_ALL;
constexpr int kSongs = 300;

// Songs 1000.. with lyrics naming their number; every seventh has none.
QVector<CatalogueSong> songs()
{
    QVector<CatalogueSong> all;
    for (int i = 0; i < kSongs; ++i) {
        const int num = 1000 + i;
        CatalogueSong s = song(num, "TITLE" + QByteArray::number(num), "SINGER");
        if (i % 7 != 0)
            s.lyrics = "WORD" + QByteArray::number(num) + " COMMON";
        all << s;
    }
    return all;
}

// Later copies of some songs' lyrics, with a word no first row holds.
QVector<LyricsRow> laterCopies()
{
    return {
        {1001, "STALEWORD"}, {1002, "STALEWORD"}, {1150, "STALEWORD COMMON"}, {1001, "STALEWORD"}};
}

QByteArray indexPart(const QString &cachePath)
{
    return readFile(cachePath).mid(SEARCH_CACHE_HEADER_SIZE);
}

} // namespace

class TestLyricsTable : public QObject
{
    Q_OBJECT

private slots:
    void firstRowCountsAndTheTableIsReadOnce_data();
    void firstRowCountsAndTheTableIsReadOnce();
    void sameIndexAsFromAKeyedTable();
    void withoutRowIdsTheKeyServes();
};

void TestLyricsTable::firstRowCountsAndTheTableIsReadOnce_data()
{
    QTest::addColumn<int>("table");
    QTest::newRow("plain") << int(LyricsTable::Plain);
    QTest::newRow("indexed") << int(LyricsTable::Indexed);
}

void TestLyricsTable::firstRowCountsAndTheTableIsReadOnce()
{
    QFETCH(int, table);
    QTemporaryDir dir;
    const QVector<LyricsRow> later = laterCopies();
    QVERIFY(writeCatalogue(dir.filePath("c.db"), songs(), LyricsTable(table), later));
    vyn_media_db_t *h = openCatalogue(dir.filePath("c.db"), dir.filePath("cache"));
    QVERIFY(h);
    QCOMPARE(buildIndex(h), 1);

    QCOMPARE(searchNumbers(h, "WORD1001", kAll), QList<int>{1001});
    QCOMPARE(searchNumbers(h, "WORD1150", kAll), QList<int>{1150});
    QCOMPARE(searchNumbers(h, "STALEWORD", kAll), QList<int>{});

    // One pass over the table, then one look-up per song with lyrics: no
    // statement scans the table per song.
    const int rows = kSongs - (kSongs + 6) / 7 + later.size();
    uint64_t steps = 0, scanRows = 0;
    vyn__media_db_lyrics_cost(h, &steps, &scanRows);
    QVERIFY2(steps <= uint64_t(rows + 1 + kSongs), qPrintable(QString::number(steps)));
    QVERIFY2(scanRows <= uint64_t(rows), qPrintable(QString::number(scanRows)));
    vyn_db_close(h);
}

void TestLyricsTable::sameIndexAsFromAKeyedTable()
{
    QTemporaryDir dir;
    QVERIFY(writeCatalogue(dir.filePath("keyed.db"), songs(), LyricsTable::Keyed));
    QVERIFY(writeCatalogue(dir.filePath("plain.db"), songs(), LyricsTable::Plain, laterCopies()));
    for (const char *name : {"keyed", "plain"}) {
        const QString db = dir.filePath(QString::fromLatin1(name) + ".db");
        const QString cache = dir.filePath(QString::fromLatin1(name) + ".index");
        vyn_media_db_t *h = openCatalogue(db, cache);
        QVERIFY(h);
        QCOMPARE(buildIndex(h), 1);
        QCOMPARE(vyn_save_search_index_to_file(h, QFile::encodeName(cache).constData()), 0);
        vyn_db_close(h);
    }
    const QByteArray keyed = indexPart(dir.filePath("keyed.index"));
    QVERIFY(keyed.size() > 1000);
    QCOMPARE(indexPart(dir.filePath("plain.index")), keyed);
}

void TestLyricsTable::withoutRowIdsTheKeyServes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.db");
    QVERIFY(writeCatalogue(path, songs()));
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    QCOMPARE(
        sqlite3_exec(db,
                     "CREATE TABLE lyrics2 (num INTEGER PRIMARY KEY, lyrics TEXT) WITHOUT ROWID;"
                     "INSERT INTO lyrics2 SELECT num, lyrics FROM media_lyrics;"
                     "DROP TABLE media_lyrics; ALTER TABLE lyrics2 RENAME TO media_lyrics;",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    vyn_media_db_t *h = openCatalogue(path, dir.filePath("cache"));
    QVERIFY(h);
    QCOMPARE(buildIndex(h), 1);
    QCOMPARE(searchNumbers(h, "WORD1001", kAll), QList<int>{1001});
    vyn_db_close(h);
}

QTEST_GUILESS_MAIN(TestLyricsTable)
#include "tst_lyricstable.moc"

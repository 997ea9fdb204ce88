// The catalogue handle: opening, records, the black list, release months.
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

#include "vynindex_fixture.h"

// Registers CatalogueSong with the meta-type system so test tables can hold a QVector of it.
Q_DECLARE_METATYPE(CatalogueSong)

class TestVynMediaDb : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, so every test writes its files into a fresh temporary
    // directory. Resetting the pointer deletes the previous directory.
    void init();
    void recordsInNumberOrder();
    void recordFields();
    void titleSlashes_data();
    void titleSlashes();
    void nullTextsReadAsEmpty();
    void emptyCatalogue();
    void openFailures_data();
    void openFailures();
    void blackList();
    void blackListRemoveAllKeepsState();
    void blackListCannotHoldZero();
    void searchDate();
    void listingInCodePointOrder_data();
    void listingInCodePointOrder();

private:
    QString path(const char *name) const { return m_dir->filePath(name); }
    vyn_media_db_t *open(const QVector<CatalogueSong> &songs);

    QScopedPointer<QTemporaryDir> m_dir;
};

void TestVynMediaDb::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

// Writes the songs as content.db and opens it with a search index path in the same directory. A
// failed write also yields null, which each caller's QVERIFY catches.
vyn_media_db_t *TestVynMediaDb::open(const QVector<CatalogueSong> &songs)
{
    if (!writeCatalogue(path("content.db"), songs))
        return nullptr;
    return openCatalogue(path("content.db"), path("search.index"));
}

void TestVynMediaDb::recordsInNumberOrder()
{
    // The songs are written out of number order to show that the handle keeps its records sorted
    // by number.
    vyn_media_db_t *h = open({song(30, "C", "Z"), song(10, "A", "X"), song(20, "B", "Y")});
    QVERIFY(h);
    QCOMPARE(vyn_song_info_count(h), size_t(3));
    const int expected[] = {10, 20, 30};
    for (size_t i = 0; i < 3; ++i)
        QCOMPARE(vyn_song_info_by_index(h, i)->num, expected[i]);
    QVERIFY(vyn_song_exists(h, 20));
    QVERIFY(!vyn_song_exists(h, 25));
    QVERIFY(!vyn_song_exists(h, 0));
    // Lookup by number and lookup by position return the same record pointer, so both reach one
    // shared record.
    QCOMPARE(vyn_song_info(h, 30), vyn_song_info_by_index(h, 2));
    vyn_db_close(h);
}

// Reads back every field of one record: type and genre passed to song(), release and aux text set
// here, movie added by withMovie, and the remaining numbers as the catalogue holds them.
void TestVynMediaDb::recordFields()
{
    CatalogueSong s = withMovie(song(7, "TITLE", "Singer Name", 5, 0x40), "Film");
    s.release = 199901;
    s.auxText = "aux";
    vyn_media_db_t *h = open({s});
    QVERIFY(h);
    const vyn_song_info_t *info = vyn_song_info(h, 7);
    QCOMPARE(info->type, 5);
    QCOMPARE(info->voice, 1);
    QCOMPARE(info->bvocal, 0);
    QCOMPARE(info->release, 199901);
    QCOMPARE(info->key, 12);
    QCOMPARE(info->tempo, 120);
    QCOMPARE(info->genre, 0x40);
    QCOMPARE(info->duration, 180);
    QCOMPARE(info->aux_value, 7);
    QCOMPARE(info->aux_text, "aux");
    QCOMPARE(info->title, "TITLE");
    QCOMPARE(info->singer, "Singer Name");
    QCOMPARE(info->movie, "Film");
    // Columns 13 and 14 are not read.
    QCOMPARE(info->spare_text_1, "");
    QCOMPARE(info->spare_text_2, "");
    // The texts live in the record's block, each on an 8-byte boundary.
    for (const char *text : {info->aux_text, info->title, info->singer, info->movie}) {
        // Each text pointer lies after the record's start, so the texts are stored behind the
        // fixed fields.
        QVERIFY(text > reinterpret_cast<const char *>(info));
        QCOMPARE(reinterpret_cast<uintptr_t>(text) % 8, uintptr_t(0));
    }
    vyn_db_close(h);
}

// Slashes in titles are read in pairs from the left and each pair becomes one blank. So three
// slashes give a blank and a slash, four give two blanks, and a lone slash stays.
void TestVynMediaDb::titleSlashes_data()
{
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<QByteArray>("held");
    QTest::newRow("pair") << QByteArray("LOVE//HATE") << QByteArray("LOVE HATE");
    QTest::newRow("three") << QByteArray("A///B") << QByteArray("A /B");
    QTest::newRow("four") << QByteArray("A////B") << QByteArray("A  B");
    QTest::newRow("single") << QByteArray("AC/DC") << QByteArray("AC/DC");
    QTest::newRow("at the ends") << QByteArray("//X//") << QByteArray(" X ");
    QTest::newRow("cyrillic") << QByteArray("ЖИЗНЬ//СМЕРТЬ") << QByteArray("ЖИЗНЬ СМЕРТЬ");
}

void TestVynMediaDb::titleSlashes()
{
    QFETCH(QByteArray, title);
    QFETCH(QByteArray, held);
    // Singer and movie also hold a pair of slashes, which shows that only the title is rewritten.
    vyn_media_db_t *h = open({withMovie(song(1, title, "A//B"), "C//D")});
    QVERIFY(h);
    const vyn_song_info_t *info = vyn_song_info(h, 1);
    QCOMPARE(QByteArray(info->title), held);
    QCOMPARE(info->singer, "A//B");
    QCOMPARE(info->movie, "C//D");
    vyn_db_close(h);
}

// Null columns must read back as empty strings, and a song without a lyrics row must still be
// indexed and found.
void TestVynMediaDb::nullTextsReadAsEmpty()
{
    CatalogueSong s = song(5, QByteArray(), QByteArray());
    s.movie = QByteArray();
    s.auxText = QByteArray();
    s.lyrics = QByteArray();
    CatalogueSong withNullLyrics = song(6, "WORD", "SINGER");
    withNullLyrics.lyrics = QByteArray(); // no row
    vyn_media_db_t *h = open({s, withNullLyrics});
    QVERIFY(h);
    const vyn_song_info_t *info = vyn_song_info(h, 5);
    QCOMPARE(info->title, "");
    QCOMPARE(info->singer, "");
    QCOMPARE(info->movie, "");
    QCOMPARE(info->aux_text, "");
    // buildIndex gives 1 once the build has run to completion.
    QCOMPARE(buildIndex(h), 1);
    // Empty text lists every song. Song 5, with an empty singer, comes before song 6.
    QCOMPARE(searchNumbers(h, "", VYN_SEARCH_ALL), (QList<int>{5, 6}));
    QCOMPARE(searchNumbers(h, "WORD", VYN_SEARCH_ALL), QList<int>{6});
    vyn_db_close(h);
}

void TestVynMediaDb::emptyCatalogue()
{
    // An empty catalogue still opens and reports an index that needs a build.
    vyn_media_db_t *h = open({});
    QVERIFY(h);
    QCOMPARE(vyn_song_info_count(h), size_t(0));
    QVERIFY(!vyn_song_exists(h, 1));
    QVERIFY(vyn_index_obsolete(h));
    // The build finishes at once.
    QCOMPARE(vyn_start_indexing(h), 0);
    // Both outputs start at 7, so the test shows that the call writes the zeros.
    size_t position = 7, total = 7;
    QCOMPARE(vyn_index_next(h, &position, &total), 1);
    QCOMPARE(position, size_t(0));
    QCOMPARE(total, size_t(0));
    QCOMPARE(vyn_index_obsolete(h), 0);
    QCOMPARE(searchNumbers(h, "", VYN_SEARCH_ALL), QList<int>{});
    QCOMPARE(searchNumbers(h, "ANY", VYN_SEARCH_ALL), QList<int>{});
    // A number with no matching song finds nothing.
    QCOMPARE(searchNumbers(h, "1", VYN_SEARCH_ALL), QList<int>{});
    vyn_db_close(h);
}

// An empty alternatives name means no alternatives file is passed. A file that is named but
// missing makes the whole open fail.
void TestVynMediaDb::openFailures_data()
{
    QTest::addColumn<QString>("db");
    QTest::addColumn<QString>("alternatives");
    QTest::addColumn<bool>("opens");
    QTest::newRow("valid, no alternatives") << "content.db" << QString() << true;
    QTest::newRow("valid, alternatives present") << "content.db"
                                                 << "alternate.txt" << true;
    QTest::newRow("alternatives missing") << "content.db"
                                          << "missing.txt" << false;
    QTest::newRow("catalogue missing") << "missing.db" << QString() << false;
    // A plain text file given as the catalogue must fail to open.
    QTest::newRow("not a database") << "alternate.txt" << QString() << false;
    QTest::newRow("database without the table") << "other.db" << QString() << false;
}

void TestVynMediaDb::openFailures()
{
    QFETCH(QString, db);
    QFETCH(QString, alternatives);
    QFETCH(bool, opens);
    // Every row writes all three files, so the rows differ only in the names they choose.
    QVERIFY(writeCatalogue(path("content.db"), {song(1, "A", "B")}));
    QVERIFY(writeFile(path("alternate.txt"), "some text that is no database\n"));
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(path("other.db").toUtf8().constData(), &other), SQLITE_OK);
    // The table x makes other.db a real database that lacks the catalogue's table.
    sqlite3_exec(other, "CREATE TABLE x (a);", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    vyn_media_db_t *h =
        openCatalogue(path(db.toUtf8().constData()), path("search.index"),
                      alternatives.isEmpty() ? QString() : path(alternatives.toUtf8().constData()));
    QCOMPARE(h != nullptr, opens);
    if (h) {
        // A freshly opened handle has the black list disabled and empty.
        QCOMPARE(vyn_blacklist_enabled(h), 0);
        QCOMPARE(vyn_blacklist_count(h), size_t(0));
        vyn_db_close(h);
    }
}

void TestVynMediaDb::blackList()
{
    vyn_media_db_t *h = open({song(1, "A", "B"), song(2, "C", "D")});
    QVERIFY(h);
    // Adding a number twice succeeds both times but stores it once.
    QVERIFY(vyn_blacklist_add_song(h, 2));
    QVERIFY(vyn_blacklist_add_song(h, 2));
    // A number absent from the catalogue is still accepted.
    QVERIFY(vyn_blacklist_add_song(h, 77));
    QCOMPARE(vyn_blacklist_count(h), size_t(2));
    QVERIFY(vyn_blacklist_contains(h, 2));
    QVERIFY(!vyn_blacklist_contains(h, 1));
    // The array is allocated for the caller, who frees it. Its order is not fixed, so it is sorted
    // before the comparison.
    int *all = vyn_blacklist_get_all(h);
    QVERIFY(all);
    QList<int> listed{all[0], all[1]};
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, (QList<int>{2, 77}));
    free(all);
    // Toggle sets the flag, it does not flip it.
    QCOMPARE(vyn_blacklist_toggle(h, 1), 1);
    QCOMPARE(vyn_blacklist_toggle(h, 1), 1);
    QCOMPARE(vyn_blacklist_enabled(h), 1);
    // Disabling keeps the entries; only the flag changes.
    QCOMPARE(vyn_blacklist_toggle(h, 0), 0);
    QCOMPARE(vyn_blacklist_count(h), size_t(2));
    // Removal reports 1 when the number was present and 0 when it was not.
    QCOMPARE(vyn_blacklist_remove_song(h, 77), 1);
    QCOMPARE(vyn_blacklist_remove_song(h, 77), 0);
    QCOMPARE(vyn_blacklist_count(h), size_t(1));
    vyn_db_close(h);
}

void TestVynMediaDb::blackListRemoveAllKeepsState()
{
    vyn_media_db_t *h = open({song(1, "A", "B")});
    QVERIFY(h);
    vyn_blacklist_add_song(h, 1);
    vyn_blacklist_toggle(h, 1);
    // Clearing the entries leaves the enabled flag set, and an empty list gives a null array.
    vyn_blacklist_remove_all(h);
    QCOMPARE(vyn_blacklist_enabled(h), 1);
    QCOMPARE(vyn_blacklist_count(h), size_t(0));
    QVERIFY(!vyn_blacklist_get_all(h));
    // The list stays usable after clearing.
    QVERIFY(vyn_blacklist_add_song(h, 1));
    QVERIFY(vyn_blacklist_contains(h, 1));
    vyn_db_close(h);
}

void TestVynMediaDb::blackListCannotHoldZero()
{
    vyn_media_db_t *h = open({song(0, "A", "B")});
    QVERIFY(h);
    // Adding 0 has no effect, so song 0 is still listed with the list enabled.
    vyn_blacklist_add_song(h, 0);
    QVERIFY(!vyn_blacklist_contains(h, 0));
    vyn_blacklist_toggle(h, 1);
    QCOMPARE(searchNumbers(h, "", VYN_SEARCH_ALL), QList<int>{0});
    vyn_db_close(h);
}

void TestVynMediaDb::searchDate()
{
    QVector<CatalogueSong> songs = {
        song(1, "B", "Y", VYN_MEDIA_TYPE_MIDI, 0x2), song(2, "A", "Y", VYN_MEDIA_TYPE_LIVE, 0x4),
        song(3, "C", "X", VYN_MEDIA_TYPE_MIDI, 0), song(4, "D", "W", VYN_MEDIA_TYPE_MIDI, 0x2)};
    // Every song gets month 201905 except song 4, which gets 201906.
    for (CatalogueSong &s : songs)
        s.release = 201905;
    songs[3].release = 201906;
    vyn_media_db_t *h = open(songs);
    QVERIFY(h);
    // A null result maps to {-1}, so a failed query cannot pass for an empty one. Otherwise the
    // numbers are copied out before the result is freed.
    auto numbers = [h](int month, int types, int genres) {
        QList<int> list;
        vyn_media_db_query_result_t *r = vyn_search_date(h, month, types, genres);
        if (!r)
            return QList<int>{-1};
        for (uint64_t i = 0; i < r->count; ++i)
            list << int(vyn_media_db_query_result_numbers(r)[i]);
        vyn_media_db_query_result_free(r);
        return list;
    };
    // Genre mask 0xFFF never takes genre 0 here; order by singer, title.
    QCOMPARE(numbers(201905, 7, 0xFFF), (QList<int>{2, 1}));
    // Song 2 is LIVE, so only song 1 remains.
    QCOMPARE(numbers(201905, VYN_MEDIA_TYPE_MIDI, 0xFFF), QList<int>{1});
    QCOMPARE(numbers(201906, 7, 0x2), QList<int>{4});
    // A month without songs gives an empty result, not null.
    QCOMPARE(numbers(202001, 7, 0xFFF), QList<int>{});
    vyn_db_close(h);
}

// Listing order is singer, then title, by code point. Under singer Z come 5 (empty title) and 2,
// then 4 under ZZ, then 3 and 1 under Ж by titles A and B.
void TestVynMediaDb::listingInCodePointOrder_data()
{
    QTest::addColumn<QVector<CatalogueSong>>("songs");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("well-formed") << QVector<CatalogueSong>{song(1, "B", "Ж"), song(2, "A", "Z"),
                                                           song(3, "A", "Ж"), song(4, "B", "ZZ"),
                                                           song(5, "", "Z")}
                                 << QList<int>{5, 2, 4, 3, 1};
    // A stray continuation byte reads as code point 0xBF, which sorts after
    // U+0080 although its byte sorts before the lead byte 0xC2.
    QTest::newRow("malformed") << QVector<CatalogueSong>{song(1, "A", "\xBF"),
                                                         song(2, "A", "\xC2\x80"),
                                                         song(3, "A", "Z"), song(4, "A", "Ж")}
                               << QList<int>{3, 2, 1, 4};
}

// Empty search text lists the whole catalogue in that order.
void TestVynMediaDb::listingInCodePointOrder()
{
    QFETCH(QVector<CatalogueSong>, songs);
    QFETCH(QList<int>, expected);
    vyn_media_db_t *h = open(songs);
    QVERIFY(h);
    QCOMPARE(searchNumbers(h, "", VYN_SEARCH_ALL), expected);
    vyn_db_close(h);
}

// Creates a core application without a GUI before running the slots.
QTEST_GUILESS_MAIN(TestVynMediaDb)
#include "tst_vynmediadb.moc"

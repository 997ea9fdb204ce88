// What the user expects of a search, whatever the catalogue holds: the typed
// song first, rows without a number left out, the same ranking in any word
// order, texts found in any case, the word being typed taken as a prefix,
// and one listing order for the empty text.
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include "vynindex_fixture.h"

namespace {

// Checks what a search returns for small catalogues built per test, queried through searchNumbers
// over a freshly built index. Each test makes a Catalogue, whose temporary directory holds the
// database and cache for as long as the object lives, then opens it with the index built, runs its
// queries and closes the handle. rowWithoutNumberIsSkipped also edits the database with raw SQL
// between writing it and opening it. The data-driven tests share one catalogue per test across
// their rows and vary only the query and the expected numbers.
constexpr unsigned kAll = VYN_SEARCH_ALL;

// Owns a temporary directory holding one catalogue written at construction; the directory and its
// files are removed when the object is destroyed.
class Catalogue
{
public:
    explicit Catalogue(const QVector<CatalogueSong> &songs)
    {
        // m_ok stays false if the directory or the write failed, and open then returns null
        // instead of opening a missing file.
        m_ok = m_dir.isValid() && writeCatalogue(path(), songs);
    }
    QString path() const { return m_dir.filePath("content.db"); }
    // Opens and builds; null on failure.
    vyn_media_db_t *open() const
    {
        if (!m_ok)
            return nullptr;
        // A build runs at every open, so each handle searches an index made from the file as it is
        // now, including changes made through exec.
        vyn_media_db_t *h = openCatalogue(path(), m_dir.filePath("search.index"));
        if (h && buildIndex(h) != 1) {
            vyn_db_close(h);
            return nullptr;
        }
        return h;
    }
    // Runs SQL directly on the catalogue file; the connection is closed even when the open or the
    // statement failed, since sqlite3_open can return a handle on failure too.
    bool exec(const char *sql) const
    {
        sqlite3 *db = nullptr;
        bool ok = sqlite3_open(QFile::encodeName(path()).constData(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

} // namespace

class TestSearchResults : public QObject
{
    Q_OBJECT

private slots:
    void typedSongComesFirst_data();
    void typedSongComesFirst();
    void rowWithoutNumberIsSkipped();
    void wordOrderDoesNotChangeTheRanking();
    void textsFoundInAnyCase_data();
    void textsFoundInAnyCase();
    void wordBeingTypedIsAlsoAPrefix_data();
    void wordBeingTypedIsAlsoAPrefix();
    void listingByArtistThenTitleThenNumber();
};

void TestSearchResults::typedSongComesFirst_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QList<int>>("expected");
    // Twelve versions of one song, numbered 300 to 311.
    QTest::newRow("last of twelve")
        << QByteArray("311") << QList<int>{311, 300, 301, 302, 303, 304, 305, 306, 307, 308};
    // Each expected list holds ten numbers: the typed one first, then the other versions in
    // ascending order, so 305 is followed by 300 to 304 and then 306 to 309.
    QTest::newRow("in the middle")
        << QByteArray("305") << QList<int>{305, 300, 301, 302, 303, 304, 306, 307, 308, 309};
    QTest::newRow("first") << QByteArray("300")
                           << QList<int>{300, 301, 302, 303, 304, 305, 306, 307, 308, 309};
    // Song 400 shares the title but not the singer, so it is not a version of the others.
    QTest::newRow("without versions") << QByteArray("400") << QList<int>{400};
}

void TestSearchResults::typedSongComesFirst()
{
    QFETCH(QByteArray, typed);
    QFETCH(QList<int>, expected);
    QVector<CatalogueSong> songs;
    // Songs are inserted from 311 down, so the ascending order of versions comes from the search
    // and not from the insert order.
    for (int n = 311; n >= 300; --n)
        songs << song(n, "SAME SONG", "SAME SINGER");
    songs << song(400, "SAME SONG", "OTHER SINGER");
    const Catalogue catalogue(songs);
    vyn_media_db_t *h = catalogue.open();
    QVERIFY(h);
    QCOMPARE(searchNumbers(h, typed.constData(), kAll), expected);
    vyn_db_close(h);
}

void TestSearchResults::rowWithoutNumberIsSkipped()
{
    const Catalogue catalogue(
        {song(5, "FIRST", "A"), song(6, "SECOND", "B"), song(7, "THIRD", "C")});
    // Adds a row whose number is NULL but whose other columns are filled, with NOBODY as the
    // artist.
    QVERIFY(catalogue.exec("INSERT INTO media_info VALUES (NULL,2,1,0,200001,0,120,128,180,0,'',"
                           "'NOBODY','NONE','','','');"));
    vyn_media_db_t *h = catalogue.open();
    QVERIFY(h);
    QCOMPARE(vyn_song_info_count(h), size_t(3));
    // The NULL row is counted as skipped rather than as a song, and it exists under no number,
    // zero included.
    QCOMPARE(vyn_media_db_skipped_rows(h), size_t(1));
    QVERIFY(!vyn_song_exists(h, 0));
    QVERIFY(vyn_song_exists(h, 7));
    QCOMPARE(QByteArray(vyn_song_info(h, 7)->title), QByteArray("THIRD"));
    QCOMPARE(searchNumbers(h, "", kAll), (QList<int>{5, 6, 7}));
    QCOMPARE(searchNumbers(h, "NOBODY", kAll), QList<int>{});
    vyn_db_close(h);
}

void TestSearchResults::wordOrderDoesNotChangeTheRanking()
{
    const Catalogue catalogue({
        withLyrics(song(1, "RED BLUE", "X"), "ROSE"),
        song(2, "RED ROSE BLUE", "X"),
        withLyrics(song(3, "RED", "BLUE"), "ROSE"),
        withLyrics(song(4, "BLUE", "X"), "RED ROSE"),
        withLyrics(song(5, "ROSE", "RED"), "BLUE"),
    });
    vyn_media_db_t *h = catalogue.open();
    QVERIFY(h);
    // The words start sorted, as std::next_permutation needs in order to walk all six orders
    // before it returns false.
    QList<QByteArray> words = {"BLUE", "RED", "ROSE"};
    // Song 2 holds all three words in its title and comes first; the other four spread the words
    // across title, artist and lyrics.
    const QList<int> first = searchNumbers(h, "RED ROSE BLUE", kAll);
    QCOMPARE(first.size(), 5);
    QCOMPARE(first.first(), 2);
    do {
        const QByteArray query = words.join(' ');
        QVERIFY2(searchNumbers(h, query.constData(), kAll) == first, query.constData());
    } while (std::next_permutation(words.begin(), words.end()));
    vyn_db_close(h);
}

void TestSearchResults::textsFoundInAnyCase_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QList<int>>("expected");
    // ß is matched by itself, by ss and by upper-case SS.
    QTest::newRow("sharp s as typed") << QByteArray("straße") << QList<int>{1};
    QTest::newRow("sharp s spelt out") << QByteArray("strasse") << QList<int>{1};
    QTest::newRow("sharp s upper-cased") << QByteArray("STRASSE") << QList<int>{1};
    QTest::newRow("lower-case lyrics, upper query") << QByteArray("DARLING") << QList<int>{2};
    QTest::newRow("mixed-case lyrics, lower query") << QByteArray("darling") << QList<int>{2};
    // A query typed with Е still finds lyrics written with ё.
    QTest::newRow("Cyrillic lower-case lyrics") << QByteArray("ЕЛОЧКА") << QList<int>{3};
    QTest::newRow("Cyrillic query in lower case") << QByteArray("ёлочка") << QList<int>{3};
    QTest::newRow("lower-case title") << QByteArray("MOONLIGHT") << QList<int>{4};
}

void TestSearchResults::textsFoundInAnyCase()
{
    QFETCH(QByteArray, query);
    QFETCH(QList<int>, expected);
    const Catalogue catalogue({
        song(1, "STRAßE", "KRAFTWERK"),
        withLyrics(song(2, "LOVE SONG", "SINGER"), "Hello my Darling\nhello"),
        withLyrics(song(3, "ЗИМА", "ХОР"), "в лесу родилась ёлочка"),
        song(4, "Moonlight", "NOBODY"),
    });
    vyn_media_db_t *h = catalogue.open();
    QVERIFY(h);
    QCOMPARE(searchNumbers(h, query.constData(), kAll), expected);
    vyn_db_close(h);
}

void TestSearchResults::wordBeingTypedIsAlsoAPrefix_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QList<int>>("expected");
    // Exact hits first, then the songs of the longer words.
    QTest::newRow("whole word typed on") << QByteArray("DEVIL GOLD") << QList<int>{1, 3, 2};
    QTest::newRow("one word") << QByteArray("GOLD") << QList<int>{1, 4, 3, 2};
    // No title here has a word longer than GOLDEN, so only its exact hits remain.
    QTest::newRow("longer word") << QByteArray("DEVIL GOLDEN") << QList<int>{3, 2};
    // A word followed by another is no longer being typed.
    QTest::newRow("middle word exact only") << QByteArray("GOLD DEVIL") << QList<int>{1};
}

void TestSearchResults::wordBeingTypedIsAlsoAPrefix()
{
    QFETCH(QByteArray, query);
    QFETCH(QList<int>, expected);
    const Catalogue catalogue({
        song(1, "DEVIL GOLD", "A"),
        song(2, "THE GOLDEN DEVIL", "A"),
        song(3, "DEVIL GOLDEN", "A"),
        song(4, "GOLD", "B"),
    });
    vyn_media_db_t *h = catalogue.open();
    QVERIFY(h);
    // The artists A and B hold none of the query words, so only the titles decide the order.
    QCOMPARE(searchNumbers(h, query.constData(), VYN_SEARCH_TITLE | VYN_SEARCH_MIDI | 0xFFF),
             expected);
    vyn_db_close(h);
}

void TestSearchResults::listingByArtistThenTitleThenNumber()
{
    // Inserted out of number order; equal artists and titles.
    const Catalogue catalogue({
        song(9, "B", "ARTIST"),
        song(3, "A", "ARTIST"),
        song(7, "A", "ARTIST"),
        song(1, "Z", "AARDVARK"),
        song(5, "A", "ARTIST"),
        song(2, "C", "ZED"),
        song(8, "A", "artist"),
    });
    // AARDVARK comes first, then ARTIST by title and, within title A, by number. The lower-case
    // artist sorts after ZED, so artist names compare with upper-case letters before lower-case
    // ones.
    const QList<int> expected = {1, 3, 5, 7, 9, 2, 8};
    // Two separate opens of the same file must give the same listing.
    for (int start = 0; start < 2; ++start) {
        vyn_media_db_t *h = catalogue.open();
        QVERIFY(h);
        QCOMPARE(searchNumbers(h, "", kAll), expected);
        vyn_db_close(h);
    }
}

QTEST_GUILESS_MAIN(TestSearchResults)
#include "tst_searchresults.moc"

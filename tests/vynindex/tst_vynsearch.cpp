// Word, number and empty searches over a small catalogue built once.
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include "vynindex_fixture.h"
#include "vynsearch.h"

// Declares an accessor for the search index behind a catalogue handle, used here to read raw query
// results and tree state.
extern "C" vyn_index_t *vyn__media_db_search_index(vyn_media_db_t *h);

namespace {

// kTypes opens every type filter. kTitle and kArtist add their text fields and every genre, and
// kAll is the full mask.
const unsigned kTypes = VYN_SEARCH_LIVE | VYN_SEARCH_MIDI | VYN_SEARCH_LOSSLESS;
const unsigned kTitle = VYN_SEARCH_TITLE | VYN_SEARCH_MOVIE | kTypes | VYN_SEARCH_GENRE_ALL_MASK;
const unsigned kArtist = VYN_SEARCH_ARTIST | kTypes | VYN_SEARCH_GENRE_ALL_MASK;
const unsigned kAll = VYN_SEARCH_ALL;

// Each group of songs serves particular rows: 12 to 14 versions, 80 and 81 the word limit, 90 and
// 91 weights, 100 to 102 title order, 110 to 113 filters, 160 alternatives, 200 to 211 the version
// limit, and 300000 the number range.
QVector<CatalogueSong> catalogue()
{
    QVector<CatalogueSong> songs = {
        song(1, "ABCDEF", "ALPHA BAND", VYN_MEDIA_TYPE_LIVE),
        song(12, "TWELVE", "DOZEN"),
        song(13, "TWELVE", "DOZEN"),
        song(14, "TWELVE", "OTHER"),
        song(17, "LOVE STORY", "ANDY WILLIAMS"),
        withLyrics(song(42, "LOVE ME TENDER", "ELVIS PRESLEY"), "THIS IS A STORY"),
        song(50, "LOVELY DAY", "BILL WITHERS"),
        song(60, "HOUSE OF THE RISING SUN", "ANIMALS"),
        song(70, "CAR WASH", "ROSE ROYCE"),
        song(80, "ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT NINE", "COUNTERS"),
        song(81, "ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT NINE TEN", "COUNTERS"),
        song(90, "SWEET HOME", "SWEET HOME BAND"),
        song(91, "A SWEET HOME", "NOBODY"),
        song(100, "RAIN ZEBRA", "WEATHER"),
        song(101, "RAIN APPLE", "WEATHER"),
        song(102, "RAIN MONKEY", "WEATHER"),
        song(110, "MIX ONE", "MIXER", VYN_MEDIA_TYPE_LIVE, 0x100),
        song(111, "MIX TWO", "MIXER", VYN_MEDIA_TYPE_MIDI, 0x2),
        song(112, "MIX THREE", "MIXER", VYN_MEDIA_TYPE_LOSSLESS | VYN_MEDIA_TYPE_LIVE, 0),
        song(113, "MIX FOUR", "MIXER", VYN_MEDIA_TYPE_MIDI, 0),
        song(120, "12 ANGRY MEN", "JURY"),
        song(130, "QUIET NIGHT", "ALFA TRIO"),
        song(140, "LOVE//HATE", "AC//DC"),
        withLyrics(song(151, "QUIET LAKE", "NOBODY"), "LOVELY WEATHER"),
        song(160, "KAY SONG", "K"),
        withMovie(song(170, "THEME", "ORCHESTRA"), "Star Wars"),
        song(211, "SAME SONG", "SAME SINGERS"),
        song(300000, "UNIQUEWORD", "BIG NUMBER"),
    };
    // These eleven songs share title and singer, while 211 differs only by its singer.
    for (int n = 200; n <= 210; ++n)
        songs << song(n, "SAME SONG", "SAME SINGER");
    return songs;
}

// Each line holds a key and its alternatives. A search for an alternative also finds songs whose
// singer has the key, and only the first nine words of a line are read.
const QByteArray kAlternatives = "alpha alfa alfah\n"
                                 "beta\n"
                                 "k a1 a2 a3 a4 a5 a6 a7 a8 a9 a10\n";

} // namespace

// The slots share one catalogue and handle, and QtTest runs them in declaration order. So the
// build slot runs before the search slots that need the index, and the black-list slots undo their
// changes.
class TestVynSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void buildReportsEverySong();
    void search_data();
    void search();
    void loveStoryEntries();
    void emptyTextListsBySingerThenTitle_data();
    void emptyTextListsBySingerThenTitle();
    void blackListHidesSongsWhileEnabled();
    void blackListedNumberIsSearchedAsWord();
    void searchWithoutAnyFieldFindsNothing();
    void resultArrayGrowsBeyondItsFirstCapacity();
    void longTextsAreIndexedWhole();
    void failedLyricsQueryStopsTheBuild();
    void buildReleasesItsLookUpTables();

private:
    QTemporaryDir m_dir;
    vyn_media_db_t *m_db = nullptr;
};

void TestVynSearch::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeCatalogue(m_dir.filePath("content.db"), catalogue()));
    QVERIFY(writeFile(m_dir.filePath("alternate.txt"), kAlternatives));
    m_db = openCatalogue(m_dir.filePath("content.db"), m_dir.filePath("search.index"),
                         m_dir.filePath("alternate.txt"));
    QVERIFY(m_db);
    // The index has not been built yet, so it is reported obsolete.
    QVERIFY(vyn_index_obsolete(m_db));
}

void TestVynSearch::cleanupTestCase()
{
    if (m_db)
        vyn_db_close(m_db);
}

// Each vyn_index_next call indexes one song and reports its 0-based position and the total. It
// returns 0 while songs remain and 1 on the last, so with 39 songs the call at position 38 returns
// 1.
void TestVynSearch::buildReportsEverySong()
{
    const size_t count = vyn_song_info_count(m_db);
    QCOMPARE(count, size_t(catalogue().size()));
    QCOMPARE(vyn_start_indexing(m_db), 0);
    for (size_t i = 0; i < count; ++i) {
        // position starts at 99 so that each call is shown to overwrite it.
        size_t position = 99, total = 0;
        const int rc = vyn_index_next(m_db, &position, &total);
        QCOMPARE(rc, i + 1 == count ? 1 : 0);
        QCOMPARE(position, i);
        QCOMPARE(total, count);
    }
    QCOMPARE(vyn_index_obsolete(m_db), 0);
}

void TestVynSearch::search_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<QList<int>>("expected");

    // Exact title words shadow near hits of the title tree; the last word,
    // being typed, also finds the words it begins, after the exact hits.
    QTest::newRow("exact title word, ties by title, then longer words")
        << QByteArray("LOVE") << kTitle << QList<int>{140, 42, 17, 50};
    // Song 151 has LOVELY only in its lyrics, and its hit comes after every title hit.
    QTest::newRow("lyrics prefix hit after title hits")
        << QByteArray("LOVE") << (kTitle | VYN_SEARCH_TEXT) << QList<int>{140, 42, 17, 50, 151};
    // LOVEL is one letter longer than LOVE, which gives the near hits 140, 42 and 17. It also
    // begins LOVELY, which gives the prefix hit 50.
    QTest::newRow("near and prefix hits when not exact")
        << QByteArray("LOVEL") << kTitle << QList<int>{140, 42, 17, 50};
    // Three letters: prefix hits, no near hits.
    QTest::newRow("three-letter prefix") << QByteArray("ABC") << kTitle << QList<int>{1};
    // CAT is one letter from CAR, but three-letter words get no near hits.
    QTest::newRow("three letters, no near hit") << QByteArray("CAT") << kTitle << QList<int>{};
    QTest::newRow("three letters exact") << QByteArray("CAR") << kTitle << QList<int>{70};
    // AB begins ABCDEF, but two letters are too few for a prefix hit.
    QTest::newRow("two letters, no prefix") << QByteArray("AB") << kTitle << QList<int>{};
    // Four to seven letters: one difference.
    QTest::newRow("near: one letter changed") << QByteArray("MOUSE") << kTitle << QList<int>{60};
    QTest::newRow("near: one letter shorter") << QByteArray("HOUS") << kTitle << QList<int>{60};
    QTest::newRow("near: one letter longer") << QByteArray("HOUSES") << kTitle << QList<int>{60};
    // The near search misses a swap; the forgiving reading finds it.
    QTest::newRow("two letters swapped") << QByteArray("HUOSE") << kTitle << QList<int>{60};
    // Words from the tenth on are ignored.
    QTest::newRow("nine words") << QByteArray("ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT NINE")
                                << kTitle << QList<int>{80, 81};
    // TEN is the tenth word and is dropped, so 80, whose title lacks it, is still found.
    QTest::newRow("tenth word ignored")
        << QByteArray("ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT NINE TEN") << kTitle
        << QList<int>{80, 81};
    // The final word never empties a result; a middle word does.
    QTest::newRow("final word matches nothing")
        << QByteArray("LOVE ZZZZZ") << kTitle << QList<int>{140, 42, 17};
    QTest::newRow("final word narrows") << QByteArray("LOVE TENDER") << kTitle << QList<int>{42};
    QTest::newRow("middle word matches nothing")
        << QByteArray("LOVE ZZZZZ STORY") << kTitle << QList<int>{};
    // Weight first, title within one weight.
    QTest::newRow("title and artist outrank title only")
        << QByteArray("SWEET HOME") << (kTitle | VYN_SEARCH_ARTIST) << QList<int>{90, 91};
    // The titles RAIN APPLE, RAIN MONKEY and RAIN ZEBRA give the order 101, 102, 100.
    QTest::newRow("equal weights in title order")
        << QByteArray("RAIN") << kTitle << QList<int>{101, 102, 100};
    // The movie text Star Wars is matched by the upper-case word WARS.
    QTest::newRow("film titles are title words") << QByteArray("WARS") << kTitle << QList<int>{170};
    QTest::newRow("slashes of a title are a blank")
        << QByteArray("HATE") << kTitle << QList<int>{140};
    // Quotes, the hyphen, the parentheses and the exclamation mark all separate words or vanish,
    // leaving LOVE and TENDER.
    QTest::newRow("separators and dropped marks")
        << QByteArray("\"LOVE\"-(TENDER)!") << kTitle << QList<int>{42};
    // Filters.
    const unsigned mix = VYN_SEARCH_TITLE;
    // With every filter open, the four MIX songs come in title order: FOUR, ONE, THREE, TWO.
    QTest::newRow("every type, every genre")
        << QByteArray("MIX") << (mix | kTypes | 0xFFF) << QList<int>{113, 110, 112, 111};
    QTest::newRow("MIDI only") << QByteArray("MIX") << (mix | VYN_SEARCH_MIDI | 0xFFF)
                               << QList<int>{113, 111};
    // 112 carries both the lossless bit and the live bit, so the live filter keeps it.
    QTest::newRow("LIVE only keeps lossless")
        << QByteArray("MIX") << (mix | VYN_SEARCH_LIVE | 0xFFF) << QList<int>{110, 112};
    QTest::newRow("lossless only")
        << QByteArray("MIX") << (mix | VYN_SEARCH_LOSSLESS | 0xFFF) << QList<int>{112};
    QTest::newRow("no type accepted") << QByteArray("MIX") << (mix | 0xFFF) << QList<int>{};
    // Genre 0 shares no bit with the mask, so 112 and 113 drop out.
    QTest::newRow("genre 0x100 excludes genre 0")
        << QByteArray("MIX") << (mix | kTypes | 0x100) << QList<int>{110};
    QTest::newRow("genre 0x2") << QByteArray("MIX") << (mix | kTypes | 0x2) << QList<int>{111};
    QTest::newRow("no genre bit") << QByteArray("MIX") << (mix | kTypes) << QList<int>{};
    // Numeric texts give the song's versions, whatever the flags.
    QTest::newRow("number") << QByteArray("12") << kAll << QList<int>{12, 13};
    QTest::newRow("number, leading blank") << QByteArray(" 12") << kAll << QList<int>{12, 13};
    QTest::newRow("number, plus sign") << QByteArray("+12") << kAll << QList<int>{12, 13};
    // The flags are 0, yet the numeric text still finds the song and its version, with the typed
    // number first.
    QTest::newRow("number ignores flags, typed song first")
        << QByteArray("13") << 0u << QList<int>{13, 12};
    QTest::newRow("number of a song with other singer")
        << QByteArray("14") << kAll << QList<int>{14};
    // After the typed song come at most nine versions in number order. 205 is skipped among them
    // and 210 is left out.
    QTest::newRow("typed song, then at most nine versions")
        << QByteArray("205") << kAll
        << QList<int>{205, 200, 201, 202, 203, 204, 206, 207, 208, 209};
    // The nine versions are 200 to 208, so 209 is left out.
    QTest::newRow("typed song beyond the first ten versions")
        << QByteArray("210") << kAll
        << QList<int>{210, 200, 201, 202, 203, 204, 205, 206, 207, 208};
    QTest::newRow("versions need the same singer") << QByteArray("211") << kAll << QList<int>{211};
    // 0 is read as a word, and no title or singer has it.
    QTest::newRow("0 is not numeric") << QByteArray("0") << kAll << QList<int>{};
    QTest::newRow("12a is not numeric") << QByteArray("12a") << kAll << QList<int>{};
    // The trailing blank makes 12 a word, which is found in the title 12 ANGRY MEN.
    QTest::newRow("trailing blank: a word") << QByteArray("12 ") << kAll << QList<int>{120};
    // A number without a song falls back to the word search, which finds nothing.
    QTest::newRow("absent number: a word") << QByteArray("9999") << kAll << QList<int>{};
    QTest::newRow("number beyond int: a word")
        << QByteArray("99999999999999999999") << kAll << QList<int>{};
    // Singer alternatives widen one way only.
    QTest::newRow("alternative finds the key's singer")
        << QByteArray("ALFAH") << kArtist << QList<int>{1};
    // ALFA is both an alternative of ALPHA and the singer word of song 130.
    QTest::newRow("alternative and own singer")
        << QByteArray("ALFA") << kArtist << QList<int>{1, 130};
    QTest::newRow("key does not find alternatives' singers")
        << QByteArray("ALPHA") << kArtist << QList<int>{1};
    // In the line k a1 ... a10, a8 is the ninth word, so it still links to singer K of song 160.
    QTest::newRow("ninth word of a line") << QByteArray("A8") << kArtist << QList<int>{160};
    QTest::newRow("tenth word of a line ignored") << QByteArray("A9") << kArtist << QList<int>{};
    QTest::newRow("singer words are upper-cased")
        << QByteArray("ORCHESTRA") << kArtist << QList<int>{170};
    // Texts without words, numbers beyond the number sets.
    QTest::newRow("no words") << QByteArray("!!! ... ?") << kAll << QList<int>{};
    // 300000 lies beyond 262143, so that song is never found, not even by its unique word.
    QTest::newRow("song number beyond 262143") << QByteArray("UNIQUEWORD") << kAll << QList<int>{};
}

void TestVynSearch::search()
{
    QFETCH(QByteArray, text);
    QFETCH(uint, flags);
    QFETCH(QList<int>, expected);
    QCOMPARE(searchNumbers(m_db, text.constData(), flags), expected);
}

// Each raw result holds the song number in its low bits and a weight above them, largest weight
// first. The slot after the last result reads 0xFFFFFFFF. 17 has both words in its title and
// outweighs 42, which has STORY only in its lyrics.
void TestVynSearch::loveStoryEntries()
{
    vyn_index_t *index = vyn__media_db_search_index(m_db);
    QVERIFY(index);
    QCOMPARE(vyn_index_query(index, "LOVE STORY", VYN_INDEX_TAG_TITLE | VYN_INDEX_TAG_LYRICS),
             size_t(2));
    QCOMPARE(vyn_index_result_at(index, 0), 0x1000000u | 17u);
    QCOMPARE(vyn_index_result_at(index, 1), 0xC00000u | 42u);
    QCOMPARE(vyn_index_result_at(index, 2), 0xFFFFFFFFu);
    // Title and artist: one exact hit per word and tag.
    QCOMPARE(vyn_index_query(index, "SWEET HOME", VYN_INDEX_TAG_TITLE | VYN_INDEX_TAG_ARTIST),
             size_t(2));
    QCOMPARE(vyn_index_result_at(index, 0), 0x2000000u | 90u);
    QCOMPARE(vyn_index_result_at(index, 1), 0x1000000u | 91u);
    // Near hits in the title tree and in the lyrics tree.
    QCOMPARE(vyn_index_query(index, "LOVELX", VYN_INDEX_TAG_TITLE | VYN_INDEX_TAG_LYRICS),
             size_t(2));
    // The near hit LOVELY in a title (50) outweighs the same near hit in lyrics (151).
    QCOMPARE(vyn_index_result_at(index, 0), 0x200000u | 50u);
    QCOMPARE(vyn_index_result_at(index, 1), 0x100000u | 151u);
}

// types and genres restate the flags as masks for building the expected list.
void TestVynSearch::emptyTextListsBySingerThenTitle_data()
{
    QTest::addColumn<uint>("flags");
    QTest::addColumn<int>("types");
    QTest::addColumn<int>("genres");
    QTest::newRow("everything") << uint(kAll) << 7 << 0xFFF;
    QTest::newRow("MIDI only") << uint(VYN_SEARCH_MIDI | 0xFFF) << int(VYN_MEDIA_TYPE_MIDI) << 0xFFF;
    QTest::newRow("LIVE, genre 0x100")
        << uint(VYN_SEARCH_LIVE | 0x100) << int(VYN_MEDIA_TYPE_LIVE) << 0x100;
}

void TestVynSearch::emptyTextListsBySingerThenTitle()
{
    QFETCH(uint, flags);
    QFETCH(int, types);
    QFETCH(int, genres);
    QVector<CatalogueSong> songs = catalogue();
    // Sorting by number first and then stably by singer and title keeps number order among songs
    // with equal singer and title, such as 200 to 210.
    std::stable_sort(songs.begin(), songs.end(),
                     [](const CatalogueSong &a, const CatalogueSong &b) { return a.num < b.num; });
    std::stable_sort(
        songs.begin(), songs.end(), [](const CatalogueSong &a, const CatalogueSong &b) {
            if (a.singer != b.singer)
                return a.singer < b.singer;
            // Titles are compared with each pair of slashes as a blank, as they are held. Byte
            // order matches code point order for well-formed UTF-8.
            return QByteArray(a.title).replace("//", " ") < QByteArray(b.title).replace("//", " ");
        });
    QList<int> expected;
    // A mask of 0xFFF passes every song, genre 0 included; any other mask needs a shared bit.
    for (const CatalogueSong &s : songs)
        if ((s.type & types) && (genres == 0xFFF || (s.genre & genres)))
            expected << s.num;
    // A non-empty expected list keeps the comparison from passing vacuously.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(searchNumbers(m_db, "", flags), expected);
}

void TestVynSearch::blackListHidesSongsWhileEnabled()
{
    // Adding 42 alone changes nothing while the list is disabled.
    QVERIFY(vyn_blacklist_add_song(m_db, 42));
    QCOMPARE(searchNumbers(m_db, "LOVE", kTitle), (QList<int>{140, 42, 17, 50}));
    vyn_blacklist_toggle(m_db, 1);
    QCOMPARE(searchNumbers(m_db, "LOVE", kTitle), (QList<int>{140, 17, 50}));
    QVERIFY(!searchNumbers(m_db, "", kAll).contains(42));
    // The versions of a number ignore the black list.
    QVERIFY(vyn_blacklist_add_song(m_db, 13));
    // 13 is on the list yet is still returned as a version of 12.
    QCOMPARE(searchNumbers(m_db, "12", kAll), (QList<int>{12, 13}));
    vyn_blacklist_toggle(m_db, 0);
    QVERIFY(searchNumbers(m_db, "", kAll).contains(42));
    // Disabling and clearing restore the shared handle for the slots that follow.
    vyn_blacklist_remove_all(m_db);
}

void TestVynSearch::blackListedNumberIsSearchedAsWord()
{
    vyn_blacklist_add_song(m_db, 12);
    vyn_blacklist_toggle(m_db, 1);
    // With 12 on the enabled list, the numeric path finds no song and the text is searched as a
    // word, which finds 12 ANGRY MEN.
    QCOMPARE(searchNumbers(m_db, "12", kAll), QList<int>{120});
    vyn_blacklist_toggle(m_db, 0);
    QCOMPARE(searchNumbers(m_db, "12", kAll), (QList<int>{12, 13}));
    vyn_blacklist_remove_all(m_db);
}

void TestVynSearch::searchWithoutAnyFieldFindsNothing()
{
    // Type and genre bits alone name no field to search, so nothing is found.
    QCOMPARE(searchNumbers(m_db, "LOVE", kTypes | 0xFFF), QList<int>{});
}

void TestVynSearch::resultArrayGrowsBeyondItsFirstCapacity()
{
    // A catalogue larger than the first result array of 1000 entries.
    QTemporaryDir dir;
    QVector<CatalogueSong> songs;
    // Titles T9999 down to T7500 all have four digits, so title order is falling song number.
    for (int n = 1; n <= 2500; ++n)
        songs << song(n, "COMMON T" + QByteArray::number(10000 - n), "S");
    QVERIFY(writeCatalogue(dir.filePath("big.db"), songs));
    // A separate database and index keep the shared handle untouched.
    vyn_media_db_t *h = openCatalogue(dir.filePath("big.db"), dir.filePath("cache"));
    QVERIFY(h);
    QCOMPARE(buildIndex(h), 1);
    const QList<int> found = searchNumbers(h, "COMMON", kTitle);
    QCOMPARE(found.size(), 2500);
    // Equal weights: title order, which here is descending number order.
    QCOMPARE(found.first(), 2500);
    QCOMPARE(found.last(), 1);
    QVERIFY(std::is_sorted(found.rbegin(), found.rend()));
    vyn_db_close(h);
}

void TestVynSearch::longTextsAreIndexedWhole()
{
    // Longer than the index's 64 KiB word buffer and the 8 KiB scratch
    // buffers.
    QTemporaryDir dir;
    QByteArray lyrics = "FIRSTWORD ";
    // Each Ж takes two bytes, so each repeated chunk is 19 bytes. The loop passes 70000 bytes
    // before LASTWORD is appended.
    while (lyrics.size() < 70000)
        lyrics += "ЖЖЖЖЖЖЖЖЖ ";
    lyrics += "LASTWORD";
    QByteArray singer = "HEAD ";
    // The singer holds one word of Ж letters, close to 9000 bytes long, between HEAD and TAIL.
    while (singer.size() < 9000)
        singer += "Ж";
    singer += " TAIL";
    QVERIFY(writeCatalogue(dir.filePath("c.db"), {withLyrics(song(1, "T", singer), lyrics)}));
    vyn_media_db_t *h = openCatalogue(dir.filePath("c.db"), dir.filePath("cache"));
    QVERIFY(h);
    QCOMPARE(buildIndex(h), 1);
    QCOMPARE(searchNumbers(h, "FIRSTWORD", kAll), QList<int>{1});
    QCOMPARE(searchNumbers(h, "LASTWORD", kAll), QList<int>{1});
    QCOMPARE(searchNumbers(h, "HEAD", kAll), QList<int>{1});
    QCOMPARE(searchNumbers(h, "TAIL", kAll), QList<int>{1});
    vyn_db_close(h);
}

void TestVynSearch::failedLyricsQueryStopsTheBuild()
{
    QTemporaryDir dir;
    QVERIFY(writeCatalogue(dir.filePath("c.db"), {song(1, "A", "B"), song(2, "C", "D")}));
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(dir.filePath("c.db").toUtf8().constData(), &db), SQLITE_OK);
    // The catalogue still opens without the lyrics table; only the build fails.
    QCOMPARE(sqlite3_exec(db, "DROP TABLE media_lyrics;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    vyn_media_db_t *h = openCatalogue(dir.filePath("c.db"), dir.filePath("cache"));
    QVERIFY(h);
    QCOMPARE(vyn_start_indexing(h), 0);
    size_t position = 7, total = 7;
    // The failed query yields -1 without writing the outputs. Later calls keep failing, and the
    // index stays obsolete.
    QCOMPARE(vyn_index_next(h, &position, &total), -1);
    QCOMPARE(position, size_t(7)); // nothing reported
    QCOMPARE(vyn_index_next(h, &position, &total), -1);
    QVERIFY(vyn_index_obsolete(h));
    vyn_db_close(h);
}

void TestVynSearch::buildReleasesItsLookUpTables()
{
    // Enough distinct words for trees past one node chunk, which get a
    // look-up table while they grow.
    QTemporaryDir dir;
    QVector<CatalogueSong> songs;
    // Multiplying by 7919 and by 104729 gives each song its own title word and lyrics word, so
    // each tree receives 1500 distinct words.
    for (int n = 1; n <= 1500; ++n)
        songs << withLyrics(song(n, "TITLE" + QByteArray::number(n * 7919), "SINGER"),
                            "LYRICS" + QByteArray::number(n * 104729));
    QVERIFY(writeCatalogue(dir.filePath("c.db"), songs));
    vyn_media_db_t *h = openCatalogue(dir.filePath("c.db"), dir.filePath("cache"));
    QVERIFY(h);
    QCOMPARE(vyn_start_indexing(h), 0);
    bool grown = false;
    int rc = 0;
    // Null outputs are accepted, and the loop runs until the build returns 1 or fails.
    while ((rc = vyn_index_next(h, nullptr, nullptr)) == 0) {
        // Any tree that holds a look-up table during the build sets grown.
        for (vyn_index_tag_t *tag = vyn__media_db_search_index(h)->tags; tag; tag = tag->next)
            grown = grown || tag->tree->insert_cache;
    }
    QCOMPARE(rc, 1);
    QVERIFY(grown);
    // After the build, no tree keeps its table.
    for (vyn_index_tag_t *tag = vyn__media_db_search_index(h)->tags; tag; tag = tag->next)
        QVERIFY(!tag->tree->insert_cache);
    // Song 7's own lyrics word must still find it first.
    QCOMPARE(searchNumbers(h, "LYRICS" + QByteArray::number(7 * 104729), kAll).value(0), 7);
    vyn_db_close(h);
}

// Creates a core application without a GUI before running the slots.
QTEST_GUILESS_MAIN(TestVynSearch)
#include "tst_vynsearch.moc"

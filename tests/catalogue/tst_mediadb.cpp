/*
 * Checks MediaDB together with the raw vyn_ handle API, the song iterator and rankSongs, each time
 * over a fresh five-song catalogue and alternatives file in a temporary directory. MediaDB is
 * opened in place with open(), or on another thread with openInBackground() and prepareOpen();
 * rebuild() starts a search-index build. Builds and background opens run off the window thread,
 * and their results reach MediaDB's signals only while the event loop turns, so the tests pump it
 * with runUntil. The tests hold those threads at chosen points through setBuildStepHook and
 * setOpenHook, with atomics shared between hook and test, and record signals with QSignalSpy or
 * connected lambdas whose order is checked.
 */
#include "cataloguefixture.h"
#include "mediadb.h"
#include "mediadbiterator.h"
#include "songranks.h"
#include "testtranslator.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <cstdio>
#include <functional>
#include <numeric>

// Registers FixtureSong so that QVector<FixtureSong> can serve as a data column in
// lastSongDate_data.
Q_DECLARE_METATYPE(FixtureSong)

namespace {

// Title words only, every type and genre.
constexpr unsigned TitleOnly = VYN_SEARCH_ALL & ~unsigned(VYN_SEARCH_ARTIST | VYN_SEARCH_TEXT);

// Five songs whose title and artist orders differ from their number order.
QVector<FixtureSong> smallCatalogue()
{
    QVector<FixtureSong> songs;
    // The fourth argument is a release value. lastSongDate reports the highest one: here 201105,
    // song 50's.
    songs << fixtureSong(10, QStringLiteral("CHARLIE"), QStringLiteral("ECHO"), 200003)
          << fixtureSong(20, QStringLiteral("ALPHA"), QStringLiteral("DELTA"), 199912)
          << fixtureSong(30, QStringLiteral("BRAVO"), QStringLiteral("FOXTROT"), 200001)
          << fixtureSong(40, QStringLiteral("ALPHA"), QStringLiteral("ALPHA BAND"), 200002)
          << fixtureSong(50, QStringLiteral("DELTA"), QStringLiteral("BRAVO BAND"), 201105);
    // Only song 30 has lyrics, so "LOVE" under VYN_SEARCH_ALL finds song 30 alone.
    songs[2].lyrics = QStringLiteral("LA LA LOVE");
    return songs;
}

// Copies a search result's numbers, in the result's order, into a vector for QCOMPARE. A null
// result and an empty result both give an empty vector.
std::vector<int> numbersOf(const MediaDB::QueryResult &result)
{
    std::vector<int> numbers;
    if (!result)
        return numbers;
    const int64_t *found = vyn_media_db_query_result_numbers(result.get());
    for (uint64_t i = 0; i < result->count; ++i)
        numbers.push_back(int(found[i]));
    return numbers;
}

// Gives the event loop turns until done() holds, a millisecond apart so that
// a build thread has time to report; false when it never does.
bool runUntil(const std::function<bool()> &done, int turns = 20000)
{
    // With the default 20000 turns and about a millisecond per turn, it waits some twenty seconds
    // at most. Called with a condition that never holds, it serves as a fixed wait that lets late
    // signals arrive: 20 turns is about 20 ms.
    for (int i = 0; i < turns && !done(); ++i) {
        QCoreApplication::processEvents();
        // Skips the sleep once the condition holds, so the loop returns as soon as the last event
        // has been processed.
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

} // namespace

// Every test works on files under m_dir, which init rewrites. Most open MediaDB in place through
// openSmall; the rest use the background open paths.
class TestMediaDB : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void openNeedsCatalogueAndAlternatives_data();
    void openNeedsCatalogueAndAlternatives();
    void placeholderForUnknownNumbers();
    void placeholderTextsAreTranslatedInTheirContext();
    void placeholderWhileClosed();
    void weightsFollowTextOrder_data();
    void weightsFollowTextOrder();
    void equalTitlesGetConsecutiveWeights();
    void weightsAreOnePositionPerSong();
    void artistOrderIsByTitleAndTheSameOnEveryOpen();
    void ranksFollowTheLocalesOrder_data();
    void ranksFollowTheLocalesOrder();
    void lastSongDate_data();
    void lastSongDate();
    void iteratorWalksEverySongInNumberOrder();
    void buildReportsEverySongAndEndsReady();
    void buildOfAnEmptyCatalogueFinishes();
    void buildErrorStopsTheBuild();
    void catalogueReplacedDuringTheBuild();
    void buildRunsOffTheWindowThread();
    void stopDuringBuild_data();
    void stopDuringBuild();
    void progressIsToldOncePerPercent();
    void currentCacheSkipsTheBuild();
    void noSearchWithoutIndex();
    void blackListPassesThrough();
    void closingIsAnnouncedWithRecordsStillReadable();
    void backgroundOpenHandsOverTheSameCatalogue_data();
    void backgroundOpenHandsOverTheSameCatalogue();
    void backgroundOpenOfMissingFilesFails();
    void stopDuringBackgroundOpen_data();
    void stopDuringBackgroundOpen();
    void buildEndingBeforeTheOpenWaitsForIt();
    void preparedOpenIsTakenOverWhileItsFilesStay_data();
    void preparedOpenIsTakenOverWhileItsFilesStay();

private:
    QString dbPath() const { return m_dir->filePath(QStringLiteral("content.db")); }
    QString cachePath() const { return m_dir->filePath(QStringLiteral("search.index")); }
    QString altPath() const { return m_dir->filePath(QStringLiteral("alternate.txt")); }
    // Opens the three fixture files in place, on the calling thread, and returns what open
    // returns.
    bool openSmall(MediaDB &db);
    // Starts a build and pumps the event loop until completed is emitted. It returns false if a
    // build fails or never ends within runUntil's limit.
    bool buildAndWait(MediaDB &db);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestMediaDB::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(writeCatalogue(dbPath(), smallCatalogue()));
    QVERIFY(writeTextFile(altPath(), "ECHO ECKO\n"));
}

bool TestMediaDB::openSmall(MediaDB &db)
{
    return db.open(dbPath(), cachePath(), altPath());
}

bool TestMediaDB::buildAndWait(MediaDB &db)
{
    // The spy is connected before rebuild, so a completed emitted at any later point is counted.
    QSignalSpy completed(&db, &MediaDB::completed);
    db.rebuild();
    return runUntil([&] { return completed.count() > 0; });
}

void TestMediaDB::openNeedsCatalogueAndAlternatives_data()
{
    QTest::addColumn<bool>("catalogue");
    QTest::addColumn<bool>("alternatives");
    QTest::addColumn<bool>("opens");
    // An in-place open succeeds only when both the catalogue and the alternatives file exist.
    QTest::newRow("both present") << true << true << true;
    QTest::newRow("alternatives missing") << true << false << false;
    QTest::newRow("catalogue missing") << false << true << false;
}

void TestMediaDB::openNeedsCatalogueAndAlternatives()
{
    QFETCH(bool, catalogue);
    QFETCH(bool, alternatives);
    QFETCH(bool, opens);
    if (!catalogue)
        QVERIFY(QFile::remove(dbPath()));
    if (!alternatives)
        QVERIFY(QFile::remove(altPath()));

    MediaDB db;
    QSignalSpy opened(&db, &MediaDB::opened);
    QCOMPARE(openSmall(db), opens);
    QCOMPARE(db.ready(), opens);
    // opened is emitted once on success and never on failure. A failed open also leaves count at
    // 0.
    QCOMPARE(opened.count(), opens ? 1 : 0);
    QCOMPARE(db.count(), size_t(opens ? 5 : 0));
}

void TestMediaDB::placeholderForUnknownNumbers()
{
    MediaDB db;
    QVERIFY(openSmall(db));
    QVERIFY(db.hasSong(30));
    QCOMPARE(QByteArray(db.getSongByNumber(30)->title), QByteArray("BRAVO"));
    QCOMPARE(db.getSongByIndex(4)->num, 50);
    // Index 5 is one past the five songs, so getSongByIndex returns null. getSongByNumber, below,
    // never does.
    QVERIFY(!db.getSongByIndex(5));

    QVERIFY(!db.hasSong(31));
    const vyn_song_info_t *unknown = db.getSongByNumber(31);
    QVERIFY(unknown);
    // Asking twice for the same unknown number gives the same placeholder pointer, so holders can
    // compare records by address.
    QCOMPARE(db.getSongByNumber(31), unknown);
    QCOMPARE(unknown->num, 31);
    QCOMPARE(unknown->type, VYN_MEDIA_TYPE_LIVE);
    QCOMPARE(unknown->voice, 1);
    QCOMPARE(unknown->release, 199901);
    QCOMPARE(unknown->tempo, 60);
    QCOMPARE(unknown->duration, 0);
    QCOMPARE(unknown->key, 0);
    QCOMPARE(QString::fromUtf8(unknown->title), QStringLiteral("Unknown Title"));
    QCOMPARE(QString::fromUtf8(unknown->singer), QStringLiteral("Unknown Artist"));
    QCOMPARE(QByteArray(unknown->movie), QByteArray());
    QCOMPARE(QByteArray(unknown->aux_text), QByteArray());
    QCOMPARE(QByteArray(unknown->spare_text_1), QByteArray());
    QCOMPARE(QByteArray(unknown->spare_text_2), QByteArray());
    // A placeholder's rank is its own number.
    QCOMPARE(db.songWeightByTitle(31), 31);
    QCOMPARE(db.songWeightByArtist(31), 31);
}

void TestMediaDB::placeholderTextsAreTranslatedInTheirContext()
{
    // The translator is removed before the lookup. The test therefore passes only if MediaDB takes
    // its placeholder texts, in context "MediaDB", while it is being constructed.
    TestTranslator russian;
    russian.add("MediaDB", "Unknown Title", QStringLiteral("Неизвестное название"));
    russian.add("MediaDB", "Unknown Artist", QStringLiteral("Неизвестный исполнитель"));
    QCoreApplication::installTranslator(&russian);
    MediaDB db;
    QCoreApplication::removeTranslator(&russian);

    const vyn_song_info_t *unknown = db.getSongByNumber(7);
    QCOMPARE(QString::fromUtf8(unknown->title), QStringLiteral("Неизвестное название"));
    QCOMPARE(QString::fromUtf8(unknown->singer), QStringLiteral("Неизвестный исполнитель"));
}

void TestMediaDB::placeholderWhileClosed()
{
    MediaDB db;
    // A MediaDB that was never opened answers as an empty catalogue. It still serves placeholders,
    // and gives no search result even for an empty query.
    QVERIFY(!db.ready());
    QVERIFY(!db.hasSong(10));
    QCOMPARE(db.count(), size_t(0));
    QCOMPARE(db.lastSongDate(), 0);
    QCOMPARE(db.getSongByNumber(10)->release, 199901);
    QVERIFY(!db.search("", VYN_SEARCH_ALL));
}

void TestMediaDB::weightsFollowTextOrder_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("artistWeight");
    // Artists: ALPHA BAND (40), BRAVO BAND (50), DELTA (20), ECHO (10),
    // FOXTROT (30).
    QTest::newRow("ALPHA BAND") << 40 << 0;
    QTest::newRow("BRAVO BAND") << 50 << 1;
    QTest::newRow("DELTA") << 20 << 2;
    QTest::newRow("ECHO") << 10 << 3;
    QTest::newRow("FOXTROT") << 30 << 4;
    // A number in no catalogue falls back to the number itself, as for placeholders.
    QTest::newRow("never in a catalogue") << 12345 << 12345;
}

void TestMediaDB::weightsFollowTextOrder()
{
    QFETCH(int, number);
    QFETCH(int, artistWeight);
    MediaDB db;
    QVERIFY(openSmall(db));
    QCOMPARE(db.songWeightByArtist(number), artistWeight);
}

void TestMediaDB::equalTitlesGetConsecutiveWeights()
{
    MediaDB db;
    QVERIFY(openSmall(db));
    // Titles: ALPHA (20 and 40, either order), BRAVO, CHARLIE, DELTA.
    const int a = db.songWeightByTitle(20);
    // Songs 20 and 40 share the title ALPHA, so they take 0 and 1 in an order the test leaves
    // open. The other titles follow at 2, 3 and 4.
    const int b = db.songWeightByTitle(40);
    QCOMPARE(qMin(a, b), 0);
    QCOMPARE(qMax(a, b), 1);
    QCOMPARE(db.songWeightByTitle(30), 2);
    QCOMPARE(db.songWeightByTitle(10), 3);
    QCOMPARE(db.songWeightByTitle(50), 4);
}

void TestMediaDB::weightsAreOnePositionPerSong()
{
    // Many songs share an artist, some share a title as well.
    QVector<FixtureSong> songs;
    const QString artists[] = {QStringLiteral("ZETA"), QStringLiteral("ALPHA"),
                               QStringLiteral("MIDDLE")};
    // Titles repeat every seven songs (SONG 0 to SONG 6) and artists every three songs. Each
    // artist therefore has 10 of the 30 songs, and several songs share both title and artist.
    for (int i = 0; i < 30; ++i)
        songs << fixtureSong(100 + i, QStringLiteral("SONG %1").arg(i % 7), artists[i % 3]);
    QVERIFY(writeCatalogue(dbPath(), songs));
    MediaDB db;
    QVERIFY(openSmall(db));

    QVector<int> titleWeights;
    QVector<int> artistWeights;
    for (const FixtureSong &song : songs) {
        titleWeights << db.songWeightByTitle(song.num);
        artistWeights << db.songWeightByArtist(song.num);
    }
    QVector<int> positions(songs.size());
    std::iota(positions.begin(), positions.end(), 0);
    QVector<int> sortedTitles = titleWeights;
    QVector<int> sortedArtists = artistWeights;
    std::sort(sortedTitles.begin(), sortedTitles.end());
    std::sort(sortedArtists.begin(), sortedArtists.end());
    // Sorted weights equal 0 to 29 exactly, so no two songs share a weight and none is skipped,
    // even where texts tie.
    QCOMPARE(sortedTitles, positions);
    QCOMPARE(sortedArtists, positions);

    // The ten songs of each artist hold one block of ten positions.
    for (int i = 0; i < songs.size(); ++i) {
        // Artists sort ALPHA, MIDDLE, ZETA, so ALPHA's ten songs take 0 to 9, MIDDLE's 10 to 19
        // and ZETA's 20 to 29. Song 101 (i = 1, ALPHA) must weigh 0 to 9.
        const int block = artistWeights[i] / 10;
        QCOMPARE(block, songs[i].singer == QLatin1String("ALPHA")    ? 0
                        : songs[i].singer == QLatin1String("MIDDLE") ? 1
                                                                     : 2);
        QVERIFY(titleWeights[i] >= 0 && titleWeights[i] < songs.size());
    }
    // A title ranks below another exactly when its text does.
    for (int i = 0; i < songs.size(); ++i) {
        for (int j = 0; j < songs.size(); ++j) {
            // Only strictly smaller titles are checked. Songs with equal titles may rank either
            // way.
            if (songs[i].title < songs[j].title)
                QVERIFY(titleWeights[i] < titleWeights[j]);
        }
    }
}

void TestMediaDB::artistOrderIsByTitleAndTheSameOnEveryOpen()
{
    // One artist's songs in catalogue order unlike their titles, and two
    // artist texts that differ only in case, which the locale may hold
    // equal.
    const QVector<FixtureSong> songs = {
        fixtureSong(10, QStringLiteral("ZULU"), QStringLiteral("ALLA")),
        fixtureSong(11, QStringLiteral("ALPHA"), QStringLiteral("ALLA")),
        fixtureSong(12, QStringLiteral("MIKE"), QStringLiteral("ALLA")),
        fixtureSong(13, QStringLiteral("SONG"), QStringLiteral("Band")),
        fixtureSong(14, QStringLiteral("SONG"), QStringLiteral("BAND")),
        fixtureSong(15, QStringLiteral("ANOTHER"), QStringLiteral("band")),
    };
    QVERIFY(writeCatalogue(dbPath(), songs));
    QVector<int> firstOpen;
    // Two separate MediaDB objects open the same catalogue. The first round's weights are then
    // compared with the second's, so the order chosen for the Band, BAND and band ties must come
    // out the same on every open.
    for (int round = 0; round < 2; ++round) {
        MediaDB db;
        QVERIFY(openSmall(db));
        QVector<int> weights;
        for (const FixtureSong &song : songs)
            weights << db.songWeightByArtist(song.num);
        // ALLA's songs by title: ALPHA, MIKE, ZULU.
        QCOMPARE(weights[1], 0);
        QCOMPARE(weights[2], 1);
        QCOMPARE(weights[0], 2);
        if (round == 0)
            firstOpen = weights;
        else
            QCOMPARE(weights, firstOpen);
    }
}

void TestMediaDB::ranksFollowTheLocalesOrder_data()
{
    QTest::addColumn<QString>("locale");
    // Each name becomes one data row and is passed to QLocale as the default locale for that row.
    for (const char *name : {"C", "en_US", "ru_RU", "de_DE", "sv_SE"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Titles rank as the locale compares them, texts it holds equal by their
// code points, then by number; artists the same, an artist's songs by their
// titles.  Texts where locales, cases, accents, punctuation, digits and
// characters beyond the basic plane disagree.
void TestMediaDB::ranksFollowTheLocalesOrder()
{
    QFETCH(QString, locale);
    const QStringList texts = {
        QString(), QStringLiteral("zebra"), QStringLiteral("Zebra"), QStringLiteral("ZEBRA"),
        QStringLiteral("éclair"), QStringLiteral("eclair"), QStringLiteral("Eclair"),
        QStringLiteral("Ёлка"), QStringLiteral("Елка"), QStringLiteral("ёлка"),
        QStringLiteral("Жара"), QStringLiteral("Öl"), QStringLiteral("Ol"), QStringLiteral("Äpfel"),
        QStringLiteral("Straße"), QStringLiteral("Strasse"), QStringLiteral("rock'n'roll"),
        QStringLiteral("rock n roll"), QStringLiteral("-rock"), QStringLiteral(" rock"),
        QStringLiteral("10 years"), QStringLiteral("9 lives"), QStringLiteral("\U0001F600 smile"),
        QStringLiteral("\uFF01 bang"), QStringLiteral("\uFF21 wide"), QStringLiteral("A wide"),
        QStringLiteral("zebra")};
    QVector<FixtureSong> songs;
    // Only the first nine texts serve as artists, picked as (i * 5 + 3) % 9. Song 100 (i = 0)
    // takes texts[3] and song 101 takes texts[8], so several songs share an artist and need the
    // title tie-break.
    for (int i = 0; i < texts.size(); ++i)
        songs << fixtureSong(100 + i, texts[i], texts[(i * 5 + 3) % 9]);
    QVERIFY(writeCatalogue(dbPath(), songs));

    const int n = songs.size();
    const size_t count = size_t(n);
    // -1 marks a song that rankSongs left out, or a run where the handle did not open, and such a
    // song fails the checks below.
    std::vector<int> titles(count, -1), artists(count, -1);
    std::vector<int> byTitle(count), byArtist(count);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    // A thread of its own: the locale-aware comparison keeps the collator of
    // the locale its thread first compared in.
    std::thread([&] {
        vyn_media_db_t *handle = vyn_db_open(QFile::encodeName(dbPath()).constData(),
                                             QFile::encodeName(cachePath()).constData(),
                                             QFile::encodeName(altPath()).constData());
        // If the open fails, the vectors stay at -1 and every QVERIFY2 below reports the song.
        if (!handle)
            return;
        const SongRanks ranks = rankSongs(handle);
        vyn_db_close(handle);
        for (int i = 0; i < n; ++i) {
            // rankSongs maps numbers to positions. value(..., -1) turns an absent number into the
            // failure marker.
            titles[size_t(i)] = ranks.byTitle.value(songs[i].num, -1);
            artists[size_t(i)] = ranks.byArtist.value(songs[i].num, -1);
        }
        std::iota(byTitle.begin(), byTitle.end(), 0);
        // The expected title order is rebuilt here with the same three keys: locale comparison,
        // then code points for texts the locale holds equal, then song number. The two "zebra"
        // titles are told apart only by number.
        std::sort(byTitle.begin(), byTitle.end(), [&](int a, int b) {
            const int byLocale = QString::localeAwareCompare(songs[a].title, songs[b].title);
            if (byLocale != 0)
                return byLocale < 0;
            const int byCode = QString::compare(songs[a].title, songs[b].title);
            return byCode != 0 ? byCode < 0 : songs[a].num < songs[b].num;
        });
        std::vector<int> titleRank(count);
        // titleRank is indexed by song and holds that song's expected title position. It breaks
        // ties between equal artist texts.
        for (int position = 0; position < n; ++position)
            titleRank[size_t(byTitle[size_t(position)])] = position;
        std::iota(byArtist.begin(), byArtist.end(), 0);
        std::sort(byArtist.begin(), byArtist.end(), [&](int a, int b) {
            const int byLocale = QString::localeAwareCompare(songs[a].singer, songs[b].singer);
            if (byLocale != 0)
                return byLocale < 0;
            const int byCode = QString::compare(songs[a].singer, songs[b].singer);
            if (byCode != 0)
                return byCode < 0;
            return titleRank[size_t(a)] < titleRank[size_t(b)];
        });
    }).join();
    // Restores the default locale before any QVERIFY2 can return early, so later tests do not run
    // in this row's locale.
    QLocale::setDefault(before);

    // For each expected position, the song sorted there must have received exactly that rank, from
    // both rankSongs maps.
    for (int position = 0; position < n; ++position) {
        const int title = byTitle[size_t(position)];
        const int artist = byArtist[size_t(position)];
        QVERIFY2(titles[size_t(title)] == position,
                 qPrintable(QStringLiteral("title \"%1\"").arg(songs[title].title)));
        QVERIFY2(artists[size_t(artist)] == position,
                 qPrintable(QStringLiteral("artist \"%1\"").arg(songs[artist].singer)));
    }
}

void TestMediaDB::lastSongDate_data()
{
    QTest::addColumn<QVector<FixtureSong>>("songs");
    QTest::addColumn<int>("date");
    QTest::newRow("newest is the highest number") << smallCatalogue() << 201105;
    QVector<FixtureSong> middle = smallCatalogue();
    // The middle song gets the newest release, so a lastSongDate that read the highest-numbered
    // song would fail this row.
    middle[2].release = 202412;
    QTest::newRow("newest in the middle") << middle << 202412;
    // An empty catalogue gives 0.
    QTest::newRow("no songs") << QVector<FixtureSong>() << 0;
}

void TestMediaDB::lastSongDate()
{
    QFETCH(QVector<FixtureSong>, songs);
    QFETCH(int, date);
    QVERIFY(writeCatalogue(dbPath(), songs));
    MediaDB db;
    QVERIFY(openSmall(db));
    QCOMPARE(db.lastSongDate(), date);
}

void TestMediaDB::iteratorWalksEverySongInNumberOrder()
{
    // The raw open here is given no alternatives path and still succeeds. The iterator walks songs
    // by number whatever order writeCatalogue used.
    vyn_media_db_t *handle =
        vyn_db_open(dbPath().toUtf8().constData(), cachePath().toUtf8().constData(), nullptr);
    QVERIFY(handle);
    QVector<int> seen;
    const vyn_media_db_iterator end = vyn_media_db_end(handle);
    for (vyn_media_db_iterator it = vyn_media_db_begin(handle); it != end; ++it)
        seen << it->num;
    QCOMPARE(seen, (QVector<int>{10, 20, 30, 40, 50}));

    vyn_media_db_iterator first = vyn_media_db_begin(handle);
    vyn_media_db_iterator second = first;
    QVERIFY(first == second);
    // Post-increment yields the old position, so it still points at the first record while second
    // moves to number 20.
    QCOMPARE(&*second++, &*first);
    QVERIFY(first != second);
    QCOMPARE((*second).num, 20);
    vyn_db_close(handle);
}

void TestMediaDB::buildReportsEverySongAndEndsReady()
{
    MediaDB db;
    QVERIFY(openSmall(db));
    // No cache has been written yet, so the index is obsolete right after the open.
    QVERIFY(db.isCacheObsolete());
    QSignalSpy progress(&db, &MediaDB::progress);
    QSignalSpy completed(&db, &MediaDB::completed);
    QSignalSpy failed(&db, &MediaDB::indexBuildError);

    db.rebuild();
    // From rebuild until completion, MediaDB reports not ready and gives no search result.
    QVERIFY(!db.ready());
    QVERIFY(!db.search("BRAVO", TitleOnly));
    QVERIFY(runUntil([&] { return completed.count() > 0; }));

    QCOMPARE(completed.count(), 1);
    QCOMPARE(failed.count(), 0);
    // With five songs, every step is reported as (position, total), from (0, 5) to (4, 5).
    QCOMPARE(progress.count(), 5);
    for (int i = 0; i < progress.count(); ++i) {
        QCOMPARE(progress.at(i).at(0).toInt(), i);
        QCOMPARE(progress.at(i).at(1).toInt(), 5);
    }
    QVERIFY(db.ready());
    QVERIFY(!db.isCacheObsolete());
    QCOMPARE(numbersOf(db.search("BRAVO", TitleOnly)), std::vector<int>({30}));
    QCOMPARE(numbersOf(db.search("LOVE", VYN_SEARCH_ALL)), std::vector<int>({30}));
    // The build added the alternatives to the artist words.
    QCOMPARE(numbersOf(db.search("ECKO", VYN_SEARCH_ALL)), std::vector<int>({10}));

    // Nothing more happens once the build is over.
    runUntil([] { return false; }, 20);
    QCOMPARE(progress.count(), 5);
    QCOMPARE(completed.count(), 1);
}

void TestMediaDB::buildOfAnEmptyCatalogueFinishes()
{
    // An empty catalogue still opens, and its build still completes without an error signal.
    QVERIFY(writeCatalogue(dbPath(), {}));
    MediaDB db;
    QVERIFY(openSmall(db));
    QSignalSpy failed(&db, &MediaDB::indexBuildError);
    QVERIFY(buildAndWait(db));
    QCOMPARE(failed.count(), 0);
    QVERIFY(db.ready());
    QCOMPARE(numbersOf(db.search("", VYN_SEARCH_ALL)), std::vector<int>());
}

void TestMediaDB::buildErrorStopsTheBuild()
{
    // Without the lyrics table the first step's lyrics query cannot be made.
    QVERIFY(writeCatalogue(dbPath(), smallCatalogue(), false));
    MediaDB db;
    QVERIFY(openSmall(db));
    QSignalSpy progress(&db, &MediaDB::progress);
    QSignalSpy completed(&db, &MediaDB::completed);
    QSignalSpy failed(&db, &MediaDB::indexBuildError);

    db.rebuild();
    QVERIFY(runUntil([&] { return failed.count() > 0; }));
    // A fixed wait, so that a second error or a late progress or completed signal would be
    // counted.
    runUntil([] { return false; }, 20);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(progress.count(), 0);
    QCOMPARE(completed.count(), 0);
    QVERIFY(db.ready());
    QVERIFY(db.isCacheObsolete());
}

// The device client renames a new catalogue over the one being indexed: the
// build is no error and hands over nothing, and the handle stays on the old
// file, searched by nobody, until the new catalogue is opened and built.
void TestMediaDB::catalogueReplacedDuringTheBuild()
{
    const QString part = dbPath() + QStringLiteral(".part");
    QVERIFY(writeCatalogue(part, {fixtureSong(700, QStringLiteral("ZULU"), QStringLiteral("X"))}));
    MediaDB db;
    QVERIFY(openSmall(db));
    QSignalSpy completed(&db, &MediaDB::completed);
    QSignalSpy failed(&db, &MediaDB::indexBuildError);
    db.setBuildStepHook([&](size_t position) {
        if (position == 1)
            ::rename(QFile::encodeName(part).constData(), QFile::encodeName(dbPath()).constData());
    });
    db.rebuild();
    // Neither completed nor an error is emitted, so the test waits for ready to come back on.
    QVERIFY(runUntil([&] { return db.ready(); }));
    runUntil([] { return false; }, 20);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(completed.count(), 0);
    QVERIFY(!db.search("BRAVO", TitleOnly));
    QCOMPARE(db.count(), size_t(5));
    QVERIFY(!QFile::exists(cachePath()));

    // The hook is cleared first, so the rebuild of the new one-song catalogue runs through with
    // nothing renamed.
    db.setBuildStepHook(nullptr);
    QVERIFY(openSmall(db));
    QCOMPARE(db.count(), size_t(1));
    QVERIFY(buildAndWait(db));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(numbersOf(db.search("ZULU", TitleOnly)), std::vector<int>({700}));
}

void TestMediaDB::buildRunsOffTheWindowThread()
{
    MediaDB db;
    QVERIFY(openSmall(db));
    const std::thread::id windowThread = std::this_thread::get_id();
    std::atomic<int> stepsOnWindowThread{0};
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    db.setBuildStepHook([&](size_t position) {
        // Every step that ran on the window thread is counted. The count must end at 0.
        if (std::this_thread::get_id() == windowThread)
            ++stepsOnWindowThread;
        // Holds at the third song until the test releases it, while the window thread keeps
        // processing events.
        if (position != 2)
            return;
        held = true;
        while (!release)
            std::this_thread::yield();
    });
    QSignalSpy completed(&db, &MediaDB::completed);
    const vyn_song_info_t *record = db.getSongByNumber(30);
    const vyn_song_info_t *swapped = nullptr;
    // The closing handler checks that the old handle's record is still readable, then fetches the
    // record that will replace it.
    connect(&db, &MediaDB::closing, this, [&] {
        QCOMPARE(QByteArray(record->title), QByteArray("BRAVO"));
        swapped = db.getSongByNumber(30);
    });

    db.rebuild();
    QVERIFY(runUntil([&] { return held.load(); }));
    // The build waits in the middle of the catalogue; the window thread
    // meanwhile runs its timers, reads records and takes the black list.
    bool timerRan = false;
    // A zero-delay timer firing proves the event loop turns while the build thread is held.
    QTimer::singleShot(0, this, [&] { timerRan = true; });
    QVERIFY(runUntil([&] { return timerRan; }));
    QVERIFY(!db.ready());
    QVERIFY(!db.search("BRAVO", TitleOnly));
    QCOMPARE(QByteArray(db.getSongByNumber(30)->title), QByteArray("BRAVO"));
    // The black list is set and enabled while the build still runs, before the built handle
    // exists.
    db.setBlackList({50});
    db.setBlackListState(true);
    QCOMPARE(completed.count(), 0);
    QVERIFY(!QFile::exists(cachePath()));

    release = true;
    QVERIFY(runUntil([&] { return completed.count() > 0; }));
    QCOMPARE(stepsOnWindowThread.load(), 0);
    QVERIFY(db.ready());
    // Holders were told to take the built handle's records.
    QVERIFY(swapped && swapped != record);
    QCOMPARE(db.getSongByNumber(30), swapped);
    QCOMPARE(QByteArray(swapped->title), QByteArray("BRAVO"));
    QCOMPARE(numbersOf(db.search("BRAVO", TitleOnly)), std::vector<int>({30}));
    // The black list given during the build holds in the built handle.
    QCOMPARE(numbersOf(db.search("DELTA", TitleOnly)), std::vector<int>());
    // Turning the filter off brings song 50 back, so the earlier empty result came from the black
    // list and not from the index.
    db.setBlackListState(false);
    QCOMPARE(numbersOf(db.search("DELTA", TitleOnly)), std::vector<int>({50}));
    // The build thread wrote the cache, so saving has nothing left to do, and
    // the next open finds the index current.
    QVERIFY(QFile::exists(cachePath()));
    // save succeeds even though the build thread already wrote the cache.
    QVERIFY(db.save());
    MediaDB again;
    QVERIFY(openSmall(again));
    QVERIFY(!again.isCacheObsolete());
}

void TestMediaDB::stopDuringBuild_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close") << QStringLiteral("close");
    QTest::newRow("open again") << QStringLiteral("open");
    QTest::newRow("destroy") << QStringLiteral("destroy");
}

void TestMediaDB::stopDuringBuild()
{
    QFETCH(QString, how);
    auto db = std::make_unique<MediaDB>();
    QVERIFY(openSmall(*db));
    // The build holds at its second song until it is let go, or for a second
    // at most: the stop below waits for the build thread, which must then
    // find itself cancelled before its third song.
    std::atomic<bool> reached{false};
    std::atomic<bool> letGo{false};
    // Position 1 is the second song. The hold ends after a second even if letGo is never set,
    // which happens in the destroy row.
    db->setBuildStepHook([&](size_t position) {
        if (position != 1)
            return;
        reached = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!letGo && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    });
    QSignalSpy progress(db.get(), &MediaDB::progress);
    QSignalSpy completed(db.get(), &MediaDB::completed);
    QSignalSpy failed(db.get(), &MediaDB::indexBuildError);
    db->rebuild();
    // Spins without processing events, so no signal the build has posted is delivered before the
    // stop.
    while (!reached)
        std::this_thread::yield();

    if (how == QLatin1String("close")) {
        db->close();
        QVERIFY(!db->ready());
    } else if (how == QLatin1String("open")) {
        QVERIFY(openSmall(*db));
        QVERIFY(db->ready());
        // An in-place reopen during the build comes back ready but without an index: the cache is
        // still obsolete and search gives null.
        QVERIFY(db->isCacheObsolete());
        QVERIFY(!db->search("BRAVO", TitleOnly));
    } else {
        // Destroys MediaDB while its build thread is held at the second song.
        db.reset();
    }
    // Whatever the build had posted is dropped; nothing more comes.
    const int before = progress.count();
    runUntil([] { return false; }, 50);
    QCOMPARE(progress.count(), before);
    QCOMPARE(completed.count(), 0);
    QCOMPARE(failed.count(), 0);
    QVERIFY(!QFile::exists(cachePath()));
    // In the destroy row no MediaDB is left to check.
    if (!db)
        return;

    // A later build starts from the first song and completes.
    letGo = true;
    db->setBuildStepHook(nullptr);
    QVERIFY(openSmall(*db));
    QVERIFY(db->isCacheObsolete());
    progress.clear();
    QVERIFY(buildAndWait(*db));
    QCOMPARE(progress.count(), 5);
    // The new build reports from position 0, so it did not resume the stopped one.
    QCOMPARE(progress.first().at(0).toInt(), 0);
}

void TestMediaDB::progressIsToldOncePerPercent()
{
    QVector<FixtureSong> songs;
    for (int i = 1; i <= 1000; ++i)
        songs << fixtureSong(i, QStringLiteral("SONG %1").arg(i), QStringLiteral("SINGER"));
    QVERIFY(writeCatalogue(dbPath(), songs));
    MediaDB db;
    QVERIFY(openSmall(db));
    QSignalSpy progress(&db, &MediaDB::progress);
    QVERIFY(buildAndWait(db));
    // With 1000 songs, one signal per percent: the last song of each ten, positions 9, 19 and so
    // on up to 999. Row i = 0 expects 9, and i = 99 expects 999.
    QCOMPARE(progress.count(), 100);
    for (int i = 0; i < progress.count(); ++i) {
        QCOMPARE(progress.at(i).at(0).toInt(), (i + 1) * 10 - 1);
        QCOMPARE(progress.at(i).at(1).toInt(), 1000);
    }
}

void TestMediaDB::currentCacheSkipsTheBuild()
{
    {
        MediaDB db;
        QVERIFY(openSmall(db));
        QVERIFY(buildAndWait(db));
        // save after a completed build leaves a cache that the next open, in the outer scope,
        // reads as current.
        QVERIFY(db.save());
    }
    MediaDB db;
    QVERIFY(openSmall(db));
    QVERIFY(!db.isCacheObsolete());
    QVERIFY(db.ready());
    QCOMPARE(numbersOf(db.search("DELTA", TitleOnly)), std::vector<int>({50}));

    // A build over a held index is refused without a signal.
    QSignalSpy progress(&db, &MediaDB::progress);
    // rebuild over an index that is already current starts nothing: no progress and no change to
    // ready.
    db.rebuild();
    QVERIFY(db.ready());
    runUntil([] { return false; }, 10);
    QCOMPARE(progress.count(), 0);
}

void TestMediaDB::noSearchWithoutIndex()
{
    MediaDB db;
    QVERIFY(openSmall(db));
    QVERIFY(db.isCacheObsolete());
    QVERIFY(db.ready());
    // An open without a current cache is ready for record lookups but gives a null search result.
    QVERIFY(!db.search("", VYN_SEARCH_ALL));
}

void TestMediaDB::blackListPassesThrough()
{
    MediaDB db;
    QVERIFY(openSmall(db));
    QVERIFY(buildAndWait(db));
    const std::vector<int> everyone = numbersOf(db.search("", VYN_SEARCH_ALL));
    QCOMPARE(everyone.size(), size_t(5));

    db.setBlackList({30, 10});
    // A list that is set but not enabled filters nothing, and isBlackListed reports false.
    QCOMPARE(numbersOf(db.search("", VYN_SEARCH_ALL)), everyone); // listed, not enabled
    QVERIFY(!db.isBlackListed(30));
    db.setBlackListState(true);
    QVERIFY(db.isBlackListed(30));
    QVERIFY(!db.isBlackListed(20));
    std::vector<int> filtered = numbersOf(db.search("", VYN_SEARCH_ALL));
    QCOMPARE(filtered.size(), size_t(3));
    QVERIFY(std::find(filtered.begin(), filtered.end(), 30) == filtered.end());
    QVERIFY(std::find(filtered.begin(), filtered.end(), 10) == filtered.end());

    // An empty list empties the filter but leaves it switched on.
    db.setBlackList({});
    QCOMPARE(numbersOf(db.search("", VYN_SEARCH_ALL)), everyone);
    db.setBlackList({50});
    QCOMPARE(numbersOf(db.search("", VYN_SEARCH_ALL)).size(), size_t(4));
    QVERIFY(!db.isBlackListed(30));
    QVERIFY(db.isBlackListed(50));
    db.setBlackListState(false);
    QCOMPARE(numbersOf(db.search("", VYN_SEARCH_ALL)), everyone);
    QVERIFY(!db.isBlackListed(50));

    // Every open starts with an empty, disabled list (the build wrote the
    // cache, so this open has its index at once).
    db.setBlackListState(true);
    QVERIFY(openSmall(db));
    QVERIFY(!db.isCacheObsolete());
    QCOMPARE(numbersOf(db.search("", VYN_SEARCH_ALL)), everyone);
}

void TestMediaDB::closingIsAnnouncedWithRecordsStillReadable()
{
    MediaDB db;
    QVERIFY(openSmall(db));
    const vyn_song_info_t *record = db.getSongByNumber(30);
    int closings = 0;
    QByteArray titleSeen;
    const vyn_song_info_t *answerDuringClose = nullptr;
    // closing is emitted while the old handle still exists. Its records stay readable in the
    // handler, but lookups made there already give placeholders.
    connect(&db, &MediaDB::closing, this, [&] {
        ++closings;
        titleSeen = record->title;
        answerDuringClose = db.getSongByNumber(30);
    });

    QVERIFY(openSmall(db)); // replaces the handle
    QCOMPARE(closings, 1);
    QCOMPARE(titleSeen, QByteArray("BRAVO"));
    QVERIFY(answerDuringClose != record);
    // Release 199901 marks the lookup made during closing as a placeholder, not the old record.
    QCOMPARE(answerDuringClose->release, 199901);

    record = db.getSongByNumber(30); // the new catalogue's record
    titleSeen.clear();
    db.close();
    QCOMPARE(closings, 2);
    QCOMPARE(titleSeen, QByteArray("BRAVO"));
    // A second close with nothing open emits no closing.
    db.close(); // nothing open: nothing to announce
    QCOMPARE(closings, 2);
}

void TestMediaDB::backgroundOpenHandsOverTheSameCatalogue_data()
{
    QTest::addColumn<bool>("cached");
    QTest::newRow("index cache current") << true;
    QTest::newRow("no index cache") << false;
}

// The handle made on the open thread is the window thread's only after the
// hand-over: until then MediaDB answers as a closed catalogue, and after it
// everything matches a catalogue opened in place.
void TestMediaDB::backgroundOpenHandsOverTheSameCatalogue()
{
    QFETCH(bool, cached);
    MediaDB inPlace;
    QVERIFY(openSmall(inPlace));
    // In the cached row the in-place MediaDB builds and saves first, so the background open finds
    // a current cache.
    if (cached) {
        QVERIFY(buildAndWait(inPlace));
        QVERIFY(inPlace.save());
    }

    MediaDB db;
    // The open holds after its index check until the test has looked.
    std::atomic<bool> held{false};
    std::atomic<bool> letGo{false};
    // The hook runs on the open thread. It holds for ten seconds at most, so a broken test ends
    // instead of hanging.
    db.setOpenHook([&] {
        held = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!letGo && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    });
    QStringList told;
    bool obsoleteWhenOpened = false;
    connect(&db, &MediaDB::opened, this, [&] { told << QStringLiteral("opened"); });
    connect(&db, &MediaDB::backgroundOpenFinished, this, [&](bool ok) {
        told << (ok ? QStringLiteral("finished") : QStringLiteral("failed"));
        // Records isCacheObsolete as it stands when backgroundOpenFinished arrives, before any
        // build can change it.
        obsoleteWhenOpened = db.isCacheObsolete();
    });
    connect(&db, &MediaDB::completed, this, [&] { told << QStringLiteral("completed"); });
    QSignalSpy progress(&db, &MediaDB::progress);

    db.openInBackground(dbPath(), cachePath(), altPath());
    QVERIFY(db.isOpening());
    QVERIFY(runUntil([&] { return bool(held); }));
    QVERIFY(db.isOpening());
    QVERIFY(!db.ready());
    QCOMPARE(db.count(), size_t(0));
    // While the open is held, MediaDB answers as closed: placeholder records, count 0, no search.
    QCOMPARE(db.getSongByNumber(30)->release, 199901);
    QVERIFY(!db.search("BRAVO", TitleOnly));

    letGo = true;
    QVERIFY(runUntil([&] { return told.contains(QStringLiteral("finished")); }));
    QVERIFY(!db.isOpening());
    // opened comes before backgroundOpenFinished. In the uncached row, completed may only follow
    // them.
    QCOMPARE(told.mid(0, 2), QStringList({QStringLiteral("opened"), QStringLiteral("finished")}));
    QCOMPARE(db.count(), size_t(5));
    QCOMPARE(obsoleteWhenOpened, !cached);
    QCOMPARE(QByteArray(db.getSongByNumber(30)->title), QByteArray("BRAVO"));
    QCOMPARE(db.lastSongDate(), 201105);
    for (int number : {10, 20, 30, 40, 50}) {
        QCOMPARE(db.songWeightByTitle(number), inPlace.songWeightByTitle(number));
        QCOMPARE(db.songWeightByArtist(number), inPlace.songWeightByArtist(number));
    }
    if (!cached) {
        // The build began with the open; asking for one joins it.
        db.rebuild();
        QVERIFY(runUntil([&] { return told.contains(QStringLiteral("completed")); }));
        runUntil([] { return false; }, 20);
        QCOMPARE(told.count(QStringLiteral("completed")), 1);
        // Five progress signals and one completed, so the rebuild added no second build.
        QCOMPARE(progress.count(), 5);
    }
    QVERIFY(db.ready());
    QCOMPARE(numbersOf(db.search("BRAVO", TitleOnly)), std::vector<int>({30}));
}

void TestMediaDB::backgroundOpenOfMissingFilesFails()
{
    // Without the alternatives file the background open fails. It reports through
    // backgroundOpenFinished(false) alone, with no opened and no indexBuildError.
    QVERIFY(QFile::remove(altPath()));
    MediaDB db;
    QSignalSpy opened(&db, &MediaDB::opened);
    QSignalSpy finished(&db, &MediaDB::backgroundOpenFinished);
    QSignalSpy failed(&db, &MediaDB::indexBuildError);
    db.openInBackground(dbPath(), cachePath(), altPath());
    QVERIFY(runUntil([&] { return finished.count() > 0; }));
    QCOMPARE(finished.first().at(0).toBool(), false);
    QCOMPARE(opened.count(), 0);
    QVERIFY(!db.isOpening());
    QVERIFY(!db.ready());
    QCOMPARE(db.count(), size_t(0));
    runUntil([] { return false; }, 20);
    QCOMPARE(failed.count(), 0);
}

void TestMediaDB::stopDuringBackgroundOpen_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close") << QStringLiteral("close");
    QTest::newRow("open again") << QStringLiteral("open");
    QTest::newRow("open again in the background") << QStringLiteral("background");
    QTest::newRow("destroy") << QStringLiteral("destroy");
}

// Like a build, an open that is no longer wanted (a restart, a dropped
// connection, the program ending) hands nothing over: no stale handle, no
// signal, and its early build goes with it.
void TestMediaDB::stopDuringBackgroundOpen()
{
    QFETCH(QString, how);
    auto db = std::make_unique<MediaDB>();
    std::atomic<bool> held{false};
    std::atomic<bool> letGo{false};
    db->setOpenHook([&] {
        held = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!letGo && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    });
    QSignalSpy opened(db.get(), &MediaDB::opened);
    QSignalSpy finished(db.get(), &MediaDB::backgroundOpenFinished);
    QSignalSpy completed(db.get(), &MediaDB::completed);
    QSignalSpy failed(db.get(), &MediaDB::indexBuildError);
    db->openInBackground(dbPath(), cachePath(), altPath());
    // The index check is posted before the hold: the early build starts.
    QVERIFY(runUntil([&] { return bool(held); }));
    // A short fixed wait lets the early build start before the open is stopped.
    runUntil([] { return false; }, 5);

    if (how == QLatin1String("close")) {
        db->close();
    } else if (how == QLatin1String("open")) {
        QVERIFY(openSmall(*db));
        QCOMPARE(opened.count(), 1);
        opened.clear();
    } else if (how == QLatin1String("background")) {
        db->setOpenHook(nullptr);
        db->openInBackground(dbPath(), cachePath(), altPath());
    } else {
        db.reset();
    }
    if (db)
        QVERIFY(how == QLatin1String("background") || !db->isOpening());
    runUntil([] { return false; }, 50);
    if (how == QLatin1String("background")) {
        // Only the second open is handed over, once, and it is ready (the
        // first one's build may have written a cache for the same files).
        QVERIFY(runUntil([&] { return db->ready(); }));
        runUntil([] { return false; }, 20);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(finished.count(), 1);
        QVERIFY(completed.count() <= 1);
        QCOMPARE(numbersOf(db->search("BRAVO", TitleOnly)), std::vector<int>({30}));
        return;
    }
    QCOMPARE(opened.count(), 0);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(completed.count(), 0);
    QCOMPARE(failed.count(), 0);
    if (!db)
        return;
    // In the open row the in-place catalogue stays, with its five songs, and it is ready. After
    // close nothing is open.
    QCOMPARE(db->count(), size_t(how == QLatin1String("open") ? 5 : 0));
    QCOMPARE(db->ready(), how == QLatin1String("open"));
}

// A build that began with the open and ends before it waits: the lists take
// the catalogue up first, then the built handle replaces it.
void TestMediaDB::buildEndingBeforeTheOpenWaitsForIt()
{
    MediaDB db;
    std::atomic<bool> built{false};
    std::atomic<bool> letGo{false};
    db.setBuildStepHook([&](size_t position) {
        // Position 4 is the last of the five songs. The build therefore reaches its end while the
        // open is still held.
        if (position == 4)
            built = true;
    });
    db.setOpenHook([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!letGo && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    });
    QStringList told;
    connect(&db, &MediaDB::opened, this, [&] { told << QStringLiteral("opened"); });
    connect(&db, &MediaDB::completed, this, [&] { told << QStringLiteral("completed"); });
    connect(&db, &MediaDB::closing, this, [&] { told << QStringLiteral("closing"); });
    db.openInBackground(dbPath(), cachePath(), altPath());
    QVERIFY(runUntil([&] { return bool(built); }));
    // The build's end arrives and finds the open still under way.
    runUntil([] { return false; }, 100);
    // A build that ends during the open emits nothing and leaves isOpening true.
    QVERIFY(told.isEmpty());
    QVERIFY(db.isOpening());

    letGo = true;
    QVERIFY(runUntil([&] { return told.contains(QStringLiteral("completed")); }));
    // opened comes first. closing then announces that the opened handle gives way to the built
    // one, and completed follows.
    QCOMPARE(told, QStringList({QStringLiteral("opened"), QStringLiteral("closing"),
                                QStringLiteral("completed")}));
    QVERIFY(db.ready());
    QVERIFY(!db.isCacheObsolete());
    QCOMPARE(numbersOf(db.search("ECKO", VYN_SEARCH_ALL)), std::vector<int>({10}));
    QVERIFY(QFile::exists(cachePath()));
}

void TestMediaDB::preparedOpenIsTakenOverWhileItsFilesStay_data()
{
    QTest::addColumn<QString>("meanwhile");
    // Whether the open is asked for while the prepared one still runs.
    QTest::addColumn<bool>("running");
    // opens counts how often the open hook ran: 1 when the prepared open was taken over, 2 when
    // the files were opened again. songs is the count after the open.
    QTest::addColumn<int>("opens");
    QTest::addColumn<int>("songs");
    QTest::newRow("nothing, asked for after its end") << QStringLiteral("nothing") << false << 1 << 5;
    QTest::newRow("nothing, asked for while it runs") << QStringLiteral("nothing") << true << 1 << 5;
    QTest::newRow("prepared again") << QStringLiteral("prepare") << false << 1 << 5;
    QTest::newRow("catalogue replaced") << QStringLiteral("catalogue") << false << 2 << 3;
    QTest::newRow("alternatives replaced") << QStringLiteral("alternatives") << false << 2 << 5;
    QTest::newRow("cache written") << QStringLiteral("cache") << false << 2 << 5;
    QTest::newRow("given up") << QStringLiteral("drop") << false << 2 << 5;
    QTest::newRow("given up while it runs") << QStringLiteral("drop") << true << 2 << 5;
}

// A prepared open hands nothing over and starts no build until an open of
// the same files is asked for; then it is taken over, unless a file under
// those names was replaced meanwhile (the device sent a new catalogue) or it
// was given up: then the files are opened again.
void TestMediaDB::preparedOpenIsTakenOverWhileItsFilesStay()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, running);
    QFETCH(int, opens);
    QFETCH(int, songs);
    MediaDB db;
    std::atomic<int> started{0};
    // letGo starts true unless the row asks for a running prepared open, so in those rows the
    // prepared thread ends at once.
    std::atomic<bool> letGo{!running};
    db.setOpenHook([&] {
        // started counts every open thread that reaches its hook. Only the first is held, so a
        // reopen runs straight through.
        if (started++ > 0)
            return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!letGo && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    });
    QSignalSpy opened(&db, &MediaDB::opened);
    QSignalSpy finished(&db, &MediaDB::backgroundOpenFinished);
    QSignalSpy progress(&db, &MediaDB::progress);
    QSignalSpy completed(&db, &MediaDB::completed);

    db.prepareOpen(dbPath(), cachePath(), altPath());
    // A prepared open does not count as opening.
    QVERIFY(!db.isOpening());
    QVERIFY(runUntil([&] { return started.load() == 1; }));
    runUntil([] { return false; }, 100);
    QCOMPARE(opened.count(), 0);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(progress.count(), 0);
    QCOMPARE(db.count(), size_t(0));
    QVERIFY(!db.ready());

    // Replacements are written under another name and renamed over the original, so the original
    // name points at a new file.
    const QString replacement = m_dir->filePath(QStringLiteral("replacement"));
    if (meanwhile == QLatin1String("prepare")) {
        db.prepareOpen(dbPath(), cachePath(), altPath());
    } else if (meanwhile == QLatin1String("catalogue")) {
        QVERIFY(writeCatalogue(replacement,
                               {fixtureSong(1, QStringLiteral("ONE"), QStringLiteral("A")),
                                fixtureSong(2, QStringLiteral("TWO"), QStringLiteral("B")),
                                fixtureSong(3, QStringLiteral("THREE"), QStringLiteral("C"))}));
        QCOMPARE(std::rename(QFile::encodeName(replacement).constData(),
                             QFile::encodeName(dbPath()).constData()),
                 0);
    } else if (meanwhile == QLatin1String("alternatives")) {
        QVERIFY(writeTextFile(replacement, "ECHO ECKO\nDELTA DELLA\n"));
        QCOMPARE(std::rename(QFile::encodeName(replacement).constData(),
                             QFile::encodeName(altPath()).constData()),
                 0);
    } else if (meanwhile == QLatin1String("cache")) {
        // Overwrites the cache with bytes that are not an index. The row expects the files to be
        // opened again.
        QVERIFY(writeTextFile(cachePath(), "not an index"));
    } else if (meanwhile == QLatin1String("drop")) {
        db.dropPreparedOpen();
        // A thread still running ends at its next step.
        letGo = true;
    }

    db.openInBackground(dbPath(), cachePath(), altPath());
    QVERIFY(db.isOpening());
    letGo = true;
    QVERIFY(runUntil([&] { return finished.count() > 0; }));
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(opened.count(), 1);
    QVERIFY(!db.isOpening());
    // Compared with the row's opens column, this tells a take-over (1) from a second open (2).
    QCOMPARE(started.load(), opens);
    QCOMPARE(db.count(), size_t(songs));
    // No cache was current: the build follows the open asked for.
    QVERIFY(runUntil([&] { return completed.count() > 0; }));
    QVERIFY(db.ready());
    // Five songs means the fixture catalogue, where BRAVO is number 30. The three-song replacement
    // has TWO as number 2.
    QCOMPARE(numbersOf(db.search(songs == 5 ? "BRAVO" : "TWO", TitleOnly)),
             std::vector<int>({songs == 5 ? 30 : 2}));
}

QTEST_GUILESS_MAIN(TestMediaDB)
#include "tst_mediadb.moc"

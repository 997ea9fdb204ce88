// Word searches through the window's catalogue adapter order equal hits by
// how much people sing them: a table of queries over a small catalogue with
// a history, a top list and favourite lists as the program keeps them on
// disk.  Each source reorders ties alone and with the others, a better match
// always stays above a worse one, a typed number still answers first, and
// with the ranking switched off the order is by title as before.
#include "cataloguefixture.h"
#include "favouritesongs.h"
#include "historystore.h"
#include "mediadb.h"
#include "songpopularity.h"

#include <QCoreApplication>
#include <QDir>
#include <QPoint>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// The fixed "now" of the history's ages.
const QDateTime Now = QDateTime(QDate(2026, 12, 1), QTime(20, 0), Qt::UTC);

// "LOVE" finds, best match first: 107 (title and artist), then four exact
// title hits (101..104), two exact lyrics hits (106, 110) and one title
// that only starts with the word (105).
QVector<FixtureSong> catalogue()
{
    QVector<FixtureSong> songs;
    songs << fixtureSong(101, QStringLiteral("LOVE"), QStringLiteral("ANNA"))
          << fixtureSong(102, QStringLiteral("LOVE"), QStringLiteral("BORIS"))
          << fixtureSong(103, QStringLiteral("LOVE"), QStringLiteral("CLARA"))
          << fixtureSong(104, QStringLiteral("LOVE STORY"), QStringLiteral("DENIS"))
          << fixtureSong(105, QStringLiteral("LOVELY DAY"), QStringLiteral("EVA"))
          << fixtureSong(106, QStringLiteral("MY HEART"), QStringLiteral("FELIX"))
          << fixtureSong(107, QStringLiteral("LOVE"), QStringLiteral("LOVE BAND"))
          << fixtureSong(108, QStringLiteral("HELLO"), QStringLiteral("GLEB"))
          << fixtureSong(110, QStringLiteral("SUMMER"), QStringLiteral("HANNA"));
    // Index 5 is song 106 and index 8 is song 110: their lyrics give the two lyrics-only hits for
    // LOVE.
    songs[5].lyrics = QStringLiteral("I LOVE YOU");
    songs[8].lyrics = QStringLiteral("LOVE AGAIN");
    return songs;
}

// The result when nothing reorders ties: the best match, then the exact title hits, the lyrics
// hits and the prefix hit, each group by title; every row that should change nothing expects it.
const QVector<int> ByTitle = {107, 101, 102, 103, 104, 106, 110, 105};

// Pumps the event loop until done() holds, sleeping 1 ms between checks; with 20000 turns it gives
// up after roughly 20 s plus event time, and the final done() is the answer.
bool runUntil(const std::function<bool()> &done, int turns = 20000)
{
    for (int i = 0; i < turns && !done(); ++i) {
        QCoreApplication::processEvents();
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

QVector<int> numbersOf(const MediaDB::QueryResult &result)
{
    QVector<int> numbers;
    // A null result reads as no hits.
    if (!result)
        return numbers;
    // The C result holds count numbers in an array; each is narrowed to int, enough for the
    // catalogue's numbers.
    const int64_t *found = vyn_media_db_query_result_numbers(result.get());
    for (uint64_t i = 0; i < result->count; ++i)
        numbers.append(int(found[i]));
    return numbers;
}

// The scene's favourites database: users and their songs.
bool writeFavourites(const QString &path, const QVector<QPoint> &userSongs)
{
    // The favourites file may lie in folders that do not exist yet, and sqlite3_open does not
    // create folders.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    sqlite3 *db = nullptr;
    // The unique index on (id, songnum) makes a second insert of one user's song fail, so the
    // pairs in each row must be distinct.
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
              sqlite3_exec(db,
                           "CREATE TABLE users(id INTEGER PRIMARY KEY,username TEXT,usernote TEXT);"
                           "CREATE TABLE usersongs(id INTEGER,songnum INTEGER,songopts INTEGER);"
                           "CREATE UNIQUE INDEX user_song_index ON usersongs(id,songnum);",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    // Each point is (user, song); INSERT OR IGNORE lets one user own several songs, as in the
    // several-lists row where user 1 has both 104 and 102.
    for (const QPoint &entry : userSongs) {
        const QByteArray sql = QByteArray("INSERT OR IGNORE INTO users VALUES(") +
                               QByteArray::number(entry.x()) + ",'singer','');" +
                               "INSERT INTO usersongs VALUES(" + QByteArray::number(entry.x()) +
                               "," + QByteArray::number(entry.y()) + ",NULL);";
        // Once a statement fails, ok stays false and later statements are skipped by the
        // short-circuit.
        ok = ok && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Closed on every path, including a failed open, since sqlite3_open can hand back a handle
    // even when it fails.
    sqlite3_close(db);
    return ok;
}

// Each point is (song, days before Now); with Now fixed, {104, 1} is a play one day old. Every
// play is marked completed, and a zero id from addPlay counts as failure.
bool writeHistory(const QString &path, const QVector<QPoint> &plays)
{
    HistoryStore store;
    if (!store.open(path))
        return false;
    for (const QPoint &play : plays) {
        HistoryEntry e;
        e.started = Now.addDays(-play.y());
        e.number = play.x();
        e.title = QStringLiteral("T");
        e.artist = QStringLiteral("A");
        e.completed = true;
        if (store.addPlay(e) == 0)
            return false;
    }
    return true;
}

} // namespace

class TestSongPopularity : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ranking_data();
    void ranking();
    void newPlaysReachTheNextSearch();
    void rankingFollowsANewlyAdoptedIndex();
    void favouritesFileIsTheScenesDatabase();
    void unreadableSourcesRankNothing_data();
    void unreadableSourcesRankNothing();
    void topListIsKeptForTheNextStart();

private:
    QString path(const char *name) const { return m_dir->filePath(QString::fromLatin1(name)); }
    QString favouritesPath() const { return favouritesDatabasePath(m_dir->path()); }
    QVector<int> search(const char *text);

    // Built once in initTestCase and shared by every test together with its search index; m_dir is
    // new for each test, so history, favourites and top-list files never carry over.
    QTemporaryDir m_catalogueDir;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MediaDB> m_media;
    std::unique_ptr<HistoryStore> m_history;
    std::unique_ptr<SongPopularity> m_popularity;
};

void TestSongPopularity::initTestCase()
{
    QVERIFY(m_catalogueDir.isValid());
    const QString dir = m_catalogueDir.path();
    QVERIFY(writeCatalogue(dir + QStringLiteral("/content.db"), catalogue()));
    QVERIFY(writeTextFile(dir + QStringLiteral("/alternate.txt"), QByteArray()));
}

void TestSongPopularity::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QString dir = m_catalogueDir.path();
    m_media = std::make_unique<MediaDB>();
    QVERIFY(m_media->open(dir + QStringLiteral("/content.db"),
                          dir + QStringLiteral("/search.index"),
                          dir + QStringLiteral("/alternate.txt")));
    // The index in the shared folder is rebuilt only when reported obsolete, so later inits can
    // reuse an index built earlier.
    if (m_media->isCacheObsolete()) {
        QSignalSpy completed(m_media.get(), &MediaDB::completed);
        m_media->rebuild();
        QVERIFY(runUntil([&] { return completed.count() > 0; }));
    }
    QVERIFY(m_media->ready());
    m_history = std::make_unique<HistoryStore>();
    m_popularity = std::make_unique<SongPopularity>();
    // Pinning the clock to Now makes every play's age an exact number of days.
    m_popularity->setClock([] { return Now; });
    m_media->setPopularity(m_popularity->ranking());
}

void TestSongPopularity::cleanup()
{
    // The media drops the ranking before the SongPopularity that made it is destroyed.
    m_media->setPopularity(nullptr);
    m_popularity.reset();
    m_history.reset();
    m_media.reset();
    m_dir.reset();
}

QVector<int> TestSongPopularity::search(const char *text)
{
    return numbersOf(m_media->search(text, VYN_SEARCH_ALL));
}

void TestSongPopularity::ranking_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVector<int>>("topList");
    // (song, days ago) per play.
    QTest::addColumn<QVector<QPoint>>("plays");
    // (user, song) per favourite.
    QTest::addColumn<QVector<QPoint>>("favourites");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QVector<int>>("expected");

    const QVector<int> none;
    const QVector<QPoint> nothing;
    QTest::newRow("no source: equal hits by title")
        << "LOVE" << none << nothing << nothing << true << ByTitle;
    // 103 and 102 lead the exact title ties in list order, then the untouched 101 and 104; 107
    // stays first as the only title-and-artist match.
    QTest::newRow("top list alone: its order")
        << "LOVE" << QVector<int>{103, 102} << nothing << nothing << true
        << QVector<int>{107, 103, 102, 101, 104, 106, 110, 105};
    // One play a day old lifts 104 above 102 with two plays sixty days old; 101 and 103 keep title
    // order behind them.
    QTest::newRow("history alone: a fresh play beats two two months old")
        << "LOVE" << none << QVector<QPoint>{{104, 1}, {102, 60}, {102, 60}} << nothing << true
        << QVector<int>{107, 104, 102, 101, 103, 106, 110, 105};
    // Two plays of 103 three days old beat one play of 101 two days old.
    QTest::newRow("history alone: more plays beat fewer")
        << "LOVE" << none << QVector<QPoint>{{101, 2}, {103, 3}, {103, 3}} << nothing << true
        << QVector<int>{107, 103, 101, 102, 104, 106, 110, 105};
    // 102 and 104 each have one favourite, so they tie and keep title order, ahead of the unlisted
    // 101 and 103.
    QTest::newRow("favourites alone")
        << "LOVE" << none << nothing << QVector<QPoint>{{1, 104}, {2, 102}} << true
        << QVector<int>{107, 102, 104, 101, 103, 106, 110, 105};
    // 104 on three users' lists still ranks below 102, which has one list and a play today.
    QTest::newRow("a song on several lists counts once")
        << "LOVE" << none << QVector<QPoint>{{102, 0}}
        << QVector<QPoint>{{1, 104}, {2, 104}, {3, 104}, {1, 102}} << true
        << QVector<int>{107, 102, 104, 101, 103, 106, 110, 105};
    // Three plays of 103 yesterday beat the top-list 101, which beats the favourite 104; 102, with
    // nothing, comes last of the exact title hits.
    QTest::newRow("all together") << "LOVE" << QVector<int>{101}
                                  << QVector<QPoint>{{103, 1}, {103, 1}, {103, 1}}
                                  << QVector<QPoint>{{1, 104}} << true
                                  << QVector<int>{107, 103, 101, 104, 102, 106, 110, 105};
    // A play of 110 lifts it above 106 inside the lyrics group, but not above any title hit.
    QTest::newRow("ties among lyrics hits too")
        << "LOVE" << none << QVector<QPoint>{{110, 5}} << nothing << true
        << QVector<int>{107, 101, 102, 103, 104, 110, 106, 105};
    // Every source favours 105, 106 and 110, yet the order is unchanged: popularity only reorders
    // songs within the same match group.
    QTest::newRow("a better match never goes below a worse one")
        << "LOVE" << QVector<int>{105, 106, 110}
        << QVector<QPoint>{{105, 0}, {105, 0}, {105, 0}, {106, 0}, {106, 0}, {110, 0}}
        << QVector<QPoint>{{1, 105}, {1, 106}, {1, 110}} << true << ByTitle;
    // Searching 102 returns only song 102, whatever the sources say about 101 and 108.
    QTest::newRow("a typed number still answers first")
        << "102" << QVector<int>{101} << QVector<QPoint>{{101, 0}, {108, 0}}
        << QVector<QPoint>{{1, 101}} << true << QVector<int>{102};
    // The all-together sources with enabled false give the plain title order.
    QTest::newRow("switched off: by title as before")
        << "LOVE" << QVector<int>{101} << QVector<QPoint>{{103, 1}, {103, 1}, {103, 1}}
        << QVector<QPoint>{{1, 104}} << false << ByTitle;
}

void TestSongPopularity::ranking()
{
    QFETCH(QString, text);
    QFETCH(QVector<int>, topList);
    QFETCH(QVector<QPoint>, plays);
    QFETCH(QVector<QPoint>, favourites);
    QFETCH(bool, enabled);
    QFETCH(QVector<int>, expected);

    QVERIFY(writeHistory(path("history.db"), plays));
    QVERIFY(m_history->openReadOnly(path("history.db")));
    if (!favourites.isEmpty())
        QVERIFY(writeFavourites(favouritesPath(), favourites));

    m_popularity->setHistory(m_history.get());
    m_popularity->setFavouritesFile(favouritesPath());
    m_popularity->setTopList(std::vector<int>(topList.begin(), topList.end()));
    // rankingChanged is required only when setEnabled changes the state: enabling emits nothing,
    // disabling emits once.
    QSignalSpy switched(m_popularity.get(), &SongPopularity::rankingChanged);
    m_popularity->setEnabled(enabled);
    QCOMPARE(switched.count(), enabled ? 0 : 1);
    m_media->setPopularity(m_popularity->ranking());

    QCOMPARE(search(text.toUtf8().constData()), expected);
}

void TestSongPopularity::newPlaysReachTheNextSearch()
{
    QVERIFY(m_history->open(path("history.db")));
    m_popularity->setHistory(m_history.get());
    QCOMPARE(search("LOVE"), ByTitle);

    HistoryEntry e;
    e.started = Now.addSecs(-600);
    e.number = 104;
    QVERIFY(m_history->addPlay(e) != 0);
    // Until reloadHistory is called, the ranking does not see a play written after setHistory.
    QCOMPARE(search("LOVE"), ByTitle); // nothing read yet
    m_popularity->reloadHistory();
    // One play ten minutes old puts 104 straight after 107, the only better match.
    QCOMPARE(search("LOVE"), (QVector<int>{107, 104, 101, 102, 103, 106, 110, 105}));
}

void TestSongPopularity::rankingFollowsANewlyAdoptedIndex()
{
    // A build hands its own handle over; the table goes with the black list.
    m_popularity->setTopList({103});
    // Closing and reopening onto a new index in m_dir forces a fresh build instead of reusing the
    // shared one.
    m_media->close();
    const QString dir = m_catalogueDir.path();
    const QString cache = path("fresh.index");
    QVERIFY(m_media->open(dir + QStringLiteral("/content.db"), cache,
                          dir + QStringLiteral("/alternate.txt")));
    QSignalSpy completed(m_media.get(), &MediaDB::completed);
    m_media->rebuild();
    QVERIFY(runUntil([&] { return completed.count() > 0; }));
    // The top-list song 103 must still come right after 107 on the rebuilt index.
    QCOMPARE(search("LOVE").mid(0, 2), (QVector<int>{107, 103}));
}

void TestSongPopularity::favouritesFileIsTheScenesDatabase()
{
    // The file the scene's local storage opens for "favourites".
    QQmlEngine engine;
    engine.setOfflineStoragePath(m_dir->path());
    // offlineStorageDatabaseFilePath gives the path without the .sqlite suffix, so the suffix is
    // appended before the absolute paths are compared.
    QCOMPARE(QFileInfo(favouritesDatabasePath(m_dir->path())).absoluteFilePath(),
             QFileInfo(engine.offlineStorageDatabaseFilePath(QStringLiteral("favourites")) +
                       QStringLiteral(".sqlite"))
                 .absoluteFilePath());
}

void TestSongPopularity::unreadableSourcesRankNothing_data()
{
    QTest::addColumn<QByteArray>("favourites");
    QTest::addColumn<QByteArray>("topList");
    QTest::addColumn<bool>("readable");

    // A missing favourites file reads as readable with no songs; no top-list file is written
    // either.
    QTest::newRow("missing files") << QByteArray() << QByteArray() << true;
    QTest::newRow("garbage") << QByteArray("not a database at all, not at all")
                             << QByteArray("first\nsecond\n") << false;
    // 200 KiB of digits, above the 64 KiB size at which the test expects a too-large warning.
    QTest::newRow("top list far too large") << QByteArray() << QByteArray(200 * 1024, '1') << true;
}

void TestSongPopularity::unreadableSourcesRankNothing()
{
    QFETCH(QByteArray, favourites);
    QFETCH(QByteArray, topList);
    QFETCH(bool, readable);

    if (!favourites.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(favouritesPath()).absolutePath()));
        QVERIFY(writeTextFile(favouritesPath(), favourites));
    }
    if (!topList.isEmpty())
        QVERIFY(writeTextFile(path("toplist.txt"), topList));
    std::vector<int> numbers;
    QString error;
    // readFavouriteSongs must report readable, leave the error empty exactly when readable, and
    // add no numbers in any row.
    QCOMPARE(readFavouriteSongs(favouritesPath(), &numbers, &error), readable);
    QCOMPARE(error.isEmpty(), readable);
    QVERIFY(numbers.empty());

    // Unreadable favourites must warn with a message starting "popularity: ".
    if (!readable)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^popularity: ")));
    m_popularity->setFavouritesFile(favouritesPath());
    if (topList.size() > 64 * 1024)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("too large")));
    m_popularity->setTopListFile(path("toplist.txt"));
    // Neither source scores any of the exact title hits, and the search keeps title order.
    for (int song : {101, 102, 103, 104})
        QCOMPARE(m_popularity->score(song), 0u);
    QCOMPARE(search("LOVE"), ByTitle);
}

void TestSongPopularity::topListIsKeptForTheNextStart()
{
    m_popularity->setTopListFile(path("toplist.txt"));
    // The list also holds a negative number and one not in the catalogue; only 104 and 102 are
    // checked, with the earlier place scoring higher.
    m_popularity->setTopList({104, 102, -5, 999999999});
    QVERIFY(m_popularity->score(104) > m_popularity->score(102));

    // A second instance reading the same file must give the same scores, and 0 for 101, which was
    // never listed.
    SongPopularity next;
    next.setTopListFile(path("toplist.txt"));
    QCOMPARE(next.score(104), m_popularity->score(104));
    QCOMPARE(next.score(102), m_popularity->score(102));
    QCOMPARE(next.score(101), 0u);
}

QTEST_GUILESS_MAIN(TestSongPopularity)
#include "tst_songpopularity.moc"

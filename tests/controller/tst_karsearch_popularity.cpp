// The window's search, the guests' search and "vynctl search" rank equal
// hits alike: over one data folder with a history, the scene's favourites
// and the top list the device reported, each query lists the same songs in
// the same order in all three, with the ranking on and with it switched off
// in the settings.
#include "cataloguefixture.h"
#include "controllerharness.h"
#include "favouritesongs.h"
#include "historystore.h"
#include "karsearch.h"
#include "mediaguestbackend.h"
#include "queuemodel.h"
#include "songmodel.h"
#include "songpopularity.h"

#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

namespace {

const QString Address = QStringLiteral("127.0.0.75");

QVector<int> numbers(const std::vector<int>& v)
{
    return QVector<int>(v.begin(), v.end());
}

} // namespace

class TestKarSearchPopularity : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void frontEndsAgree_data();
    void frontEndsAgree();

private:
    QVector<int> windowSearch(const QString& text);
    QVector<int> guestsSearch(const QString& text);
    QVector<int> vynctlSearch(const QString& text);

    QTemporaryDir m_dir;
    DevSimProcess m_sim;
    std::unique_ptr<ControllerHarness> m_harness;
    HistoryStore m_history;
    std::unique_ptr<MediaGuestBackend> m_guests;
};

void TestKarSearchPopularity::initTestCase()
{
    QVERIFY(ControllerHarness::setUpProcess());
    QVERIFY(m_dir.isValid());
    const QString folder = m_dir.filePath(QStringLiteral("catalogue"));
    QVERIFY(QDir().mkpath(folder));
    QVector<FixtureSong> songs{
        fixtureSong(201, QStringLiteral("NIGHT"), QStringLiteral("ANNA")),
        fixtureSong(202, QStringLiteral("NIGHT"), QStringLiteral("BORIS")),
        fixtureSong(203, QStringLiteral("NIGHT"), QStringLiteral("CLARA")),
        fixtureSong(204, QStringLiteral("NIGHT FEVER"), QStringLiteral("DENIS")),
        fixtureSong(205, QStringLiteral("SILENT NIGHT"), QStringLiteral("EVA")),
        fixtureSong(206, QStringLiteral("NIGHTS"), QStringLiteral("FELIX")),
        fixtureSong(207, QStringLiteral("DAY"), QStringLiteral("GLEB"))};
    songs[6].lyrics = QStringLiteral("DAY AND NIGHT");
    QVERIFY(writeCatalogue(folder + QStringLiteral("/content.db"), songs));
    QVERIFY(writeTextFile(folder + QStringLiteral("/alternate.txt"), QByteArray()));
    m_sim.setLogPath(m_dir.filePath(QStringLiteral("device.log")));
    QVERIFY(m_sim.start(QStringLiteral(VYN_DEVSIM_PATH), Address, folder));
    m_harness = std::make_unique<ControllerHarness>();
    QVERIFY(m_harness->startAndWaitReady(Address));

    // The program's data folder, as vynctl reads it.
    const QDir data(ControllerHarness::dataFolder());
    QVERIFY(m_history.open(data.filePath(QStringLiteral("history.db"))));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const auto& play : {std::make_pair(205, 1), {205, 2}, {205, 3}, {203, 20}, {206, 1}}) {
        HistoryEntry e;
        e.number = play.first;
        e.started = now.addDays(-play.second);
        QVERIFY(m_history.addPlay(e) != 0);
    }
    const QString favourites = favouritesDatabasePath(data.path());
    QVERIFY(QDir().mkpath(QFileInfo(favourites).absolutePath()));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(favourites).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db,
                          "CREATE TABLE users(id INTEGER PRIMARY KEY,username TEXT,usernote TEXT);"
                          "CREATE TABLE usersongs(id INTEGER,songnum INTEGER,songopts INTEGER);"
                          "INSERT INTO users VALUES(1,'singer','');"
                          "INSERT INTO usersongs VALUES(1,204,NULL);",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);

    SongPopularity* popularity = m_harness->ctrl().songSearch()->popularity();
    popularity->setHistory(&m_history);
    popularity->setFavouritesFile(favourites);
    const QString topList = data.filePath(QStringLiteral("toplist.txt"));
    popularity->setTopListFile(topList);
    // The device reports its most sung songs; the program keeps them.
    QVERIFY(m_sim.control("send top-list 202 201"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(topList), 20000);

    QueueModel* entries = m_harness->ctrl().queueModel();
    m_guests = std::make_unique<MediaGuestBackend>(*entries->mediaDB(), *entries,
                                                   [](int, int, const QString&) {}, [] { return true; });
}

void TestKarSearchPopularity::cleanupTestCase()
{
    m_guests.reset();
    m_harness.reset();
    m_sim.stop();
}

QVector<int> TestKarSearchPopularity::windowSearch(const QString& text)
{
    m_harness->ctrl().songSearch()->search(text, VYN_SEARCH_ALL);
    return numbers(m_harness->ctrl().songModel()->songNumbers());
}

QVector<int> TestKarSearchPopularity::guestsSearch(const QString& text)
{
    QVector<int> found;
    for (const GuestSong& song : m_guests->search(text, 0, 100).rows)
        found.append(song.number);
    return found;
}

QVector<int> TestKarSearchPopularity::vynctlSearch(const QString& text)
{
    QProcess vynctl;
    vynctl.start(QStringLiteral(VYNCTL_PATH),
                 {QStringLiteral("--data"), ControllerHarness::dataFolder(),
                  QStringLiteral("search"), text});
    QVector<int> found;
    if (!vynctl.waitForFinished(60000) || vynctl.exitCode() != 0) {
        qWarning() << vynctl.readAllStandardError();
        return found;
    }
    for (const QByteArray& line : vynctl.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            found.append(line.split('\t').value(0).toInt());
    }
    return found;
}

void TestKarSearchPopularity::frontEndsAgree_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QVector<int>>("expected");

    // Five exact title hits: 205 sung three times this week, 202 first of
    // the top list, 201 its second and 204 a favourite (equal, so by
    // title), 203 sung once weeks ago; then the lyrics hit, then the title
    // that only starts with the word (sung yesterday, but a worse match).
    QTest::newRow("on") << "night" << true << QVector<int>{205, 202, 201, 204, 203, 207, 206};
    QTest::newRow("off") << "night" << false << QVector<int>{201, 202, 203, 204, 205, 207, 206};
}

void TestKarSearchPopularity::frontEndsAgree()
{
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    QFETCH(QVector<int>, expected);

    // The switch writes the setting (the scene's through its view of the
    // store), which the controller follows and vynctl reads from the same
    // file.
    m_harness->settings().setValue(QStringLiteral("search/popularity"), enabled);
    QTRY_COMPARE(m_harness->ctrl().songSearch()->popularity()->enabled(), enabled);
    const QString file = m_harness->settings().fileName();
    const auto stored = [&file] {
        // What another program reading the file finds; absent is on.
        return QSettings(file, QSettings::IniFormat)
            .value(QStringLiteral("search/popularity"), true)
            .toBool();
    };
    QTRY_COMPARE(stored(), enabled);

    const QVector<int> window = windowSearch(text);
    QCOMPARE(window, expected);
    QCOMPARE(guestsSearch(text), window);
    QCOMPARE(vynctlSearch(text), window);
}

QTEST_GUILESS_MAIN(TestKarSearchPopularity)
#include "tst_karsearch_popularity.moc"

// The recorder against the simulated device with songs a few hundred times
// faster than life: a song played to the end, one stopped early, one the
// catalogue lacks (named by the device), and one started by another remote
// (vynctl) while the recorder listens, and a connection lost mid-song with
// what the device did while the program was away.

#include "cataloguesongs.h"
#include "datafolder.h"
#include "devsimprocess.h"
#include "historyrecorder.h"
#include "historystore.h"
#include "vyndevicecontrol.h"

#include "vynapi.h"
#include "vynmediadb.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Loopback address handed to the simulator; the device control and vynctl both reach it there.
const QString deviceAddress = QStringLiteral("127.0.0.171");

// Lets the unique_ptr close the catalogue handle with vyn_db_close.
struct CatalogueCloser {
    void operator()(vyn_media_db_t *h) const { vyn_db_close(h); }
};

} // namespace

// All slots share one simulator, connection, store and recorder made in initTestCase, and they run
// in declared order. Each test therefore sees the rows left by those before it: 1 after
// playedToTheEnd, 2 after stoppedEarly, 3 after songMissingFromCatalogue, 4 after
// startedByAnotherRemote.
class TestHistoryRecorder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void playedToTheEnd();
    void stoppedEarly();
    void songMissingFromCatalogue();
    void startedByAnotherRemote();
    void lostConnectionMidSong_data();
    void lostConnectionMidSong();

private:
    bool playerStopped();
    bool runVynctl(const QStringList &arguments);
    QString title(int number);

    QTemporaryDir home;
    QTemporaryDir simFolder;
    DevSimProcess devsim;
    std::unique_ptr<VynDeviceControl> device;
    std::unique_ptr<HistoryStore> store;
    std::unique_ptr<HistoryRecorder> recorder;
    std::unique_ptr<vyn_media_db_t, CatalogueCloser> catalogue;
    std::vector<int> songs;
};

void TestHistoryRecorder::initTestCase()
{
    QVERIFY(home.isValid() && simFolder.isValid());
    // Points the per-user data location at the temporary home and names the application before
    // dataFolderPath() is first asked for.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication::setApplicationName(QStringLiteral("VYN Manager"));
    QVERIFY(QDir().mkpath(dataFolderPath()));
    QString error;
    // A song of two to six minutes lasts one to two seconds; the player
    // reports every 10 ms, a fraction of a song second.
    QVERIFY2(devsim.start(QStringLiteral(VYN_DEVSIM_PATH), deviceAddress,
                          simFolder.filePath(QStringLiteral("device")),
                          {QStringLiteral("--songs"), QStringLiteral("20"),
                           QStringLiteral("--time-scale"), QStringLiteral("0.005"),
                           QStringLiteral("--state-interval"), QStringLiteral("10")},
                          &error),
             qPrintable(error));
    device = std::make_unique<VynDeviceControl>(dataFolderPath());
    device->setIpAddress(deviceAddress);
    device->connect();
    // Waits up to 10 s for the connection to come online.
    QVERIFY(QTest::qWaitFor([this] { return device->state() == VYN_STATE_ONLINE; }, 10000));
    // Four catalogue song numbers; songs[0] to songs[3] each serve one of the tests below.
    songs = firstSongs(device->dbFilePath(), 4);
    QCOMPARE(songs.size(), size_t(4));
    // Opens the device's catalogue directly, with its search index in the temporary home, to
    // supply the titles the rows are checked against.
    catalogue.reset(vyn_db_open(
        QFile::encodeName(device->dbFilePath()).constData(),
        QFile::encodeName(home.filePath(QStringLiteral("search.index"))).constData(), nullptr));
    QVERIFY(catalogue);

    store = std::make_unique<HistoryStore>();
    QVERIFY(store->open(dataFolderPath() + QStringLiteral("/history.db")));
    recorder = std::make_unique<HistoryRecorder>(device.get(), store.get());
    // The third song stands for one the downloaded catalogue lacks.
    recorder->setCatalogueLookup([this](int number, QString *t, QString *a) {
        // The lookup refuses songs[2], so its title must come from elsewhere, which
        // songMissingFromCatalogue checks.
        if (number == songs[2] || !vyn_song_exists(catalogue.get(), number))
            return false;
        const vyn_song_info_t *s = vyn_song_info(catalogue.get(), number);
        *t = QString::fromUtf8(s->title);
        *a = QString::fromUtf8(s->singer);
        return true;
    });
    // Only songs[0] has a known singer; every other row must stay without one.
    recorder->setSingerResolver(
        [this](int number) { return number == songs[0] ? QStringLiteral("Анна") : QString(); });
    // Each test starts from a stopped player.
    QVERIFY(playerStopped());
}

QString TestHistoryRecorder::title(int number)
{
    return QString::fromUtf8(vyn_song_info(catalogue.get(), number)->title);
}

bool TestHistoryRecorder::playerStopped()
{
    // Only reports after the spy exists count. This therefore needs a fresh playerStateChanged
    // whose fourth argument is 0, and the wait gives up after 10 s.
    QSignalSpy player(device.get(), &VynDeviceControl::playerStateChanged);
    return QTest::qWaitFor([&] { return !player.isEmpty() && player.last().at(3).toInt() == 0; },
                           10000);
}

void TestHistoryRecorder::playedToTheEnd()
{
    QSignalSpy changed(recorder.get(), &HistoryRecorder::historyChanged);
    // Key 2 and tempo -1 are what the row must keep; a return of 0 means the device took the
    // command.
    QCOMPARE(device->play(songs[0], 2, -1, 2, LineCountOption::Default), 0);
    // The first historyChanged is taken as the play's start, and a second as its end.
    QVERIFY(changed.wait(5000));
    // Whole within a few seconds; then the device stops by itself.
    QVERIFY(QTest::qWaitFor([&] { return changed.count() >= 2; }, 15000));
    const QVector<HistoryEntry> rows = store->entries();
    QCOMPARE(rows.size(), 1);
    const HistoryEntry &e = rows.at(0);
    QCOMPARE(e.number, songs[0]);
    QCOMPARE(e.title, title(songs[0]));
    QCOMPARE(e.singer, QStringLiteral("Анна"));
    QCOMPARE(e.key, 2);
    QCOMPARE(e.tempo, -1);
    QVERIFY(e.completed);
    // started is close to the present wall-clock time.
    QVERIFY(qAbs(e.started.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    // This play's key and tempo are now what the singer is offered for the song.
    QCOMPARE(store->lastParameters(QStringLiteral("Анна"), songs[0]),
             std::make_optional(std::make_pair(2, -1)));
}

void TestHistoryRecorder::stoppedEarly()
{
    QSignalSpy changed(recorder.get(), &HistoryRecorder::historyChanged);
    // Starts with key -3 and tempo 4.
    QCOMPARE(device->play(songs[1], -3, 4, 2, LineCountOption::Default), 0);
    QVERIFY(changed.wait(5000));
    // The key changed mid-song is the one kept.
    QCOMPARE(device->playerSetKey(1), 0);
    // Leaves time for the key change to be reported before the stop.
    QTest::qWait(200);
    QCOMPARE(device->stop(), 0);
    QVERIFY(QTest::qWaitFor([&] { return changed.count() >= 2; }, 5000));
    const QVector<HistoryEntry> rows = store->entries();
    // The first test's row is still at index 0, so this play is at 1; stopped early, it is not
    // completed.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1).number, songs[1]);
    QCOMPARE(rows.at(1).key, 1);
    QCOMPARE(rows.at(1).tempo, 4);
    QCOMPARE(rows.at(1).singer, QString());
    QVERIFY(!rows.at(1).completed);
}

void TestHistoryRecorder::songMissingFromCatalogue()
{
    QSignalSpy changed(recorder.get(), &HistoryRecorder::historyChanged);
    QCOMPARE(device->play(songs[2], 0, 0, 2, LineCountOption::Default), 0);
    // Waits until the third row exists and has a title, which the lookup refuses to give for this
    // song.
    QVERIFY(QTest::qWaitFor(
        [&] { return store->entries().size() == 3 && !store->entries().at(2).title.isEmpty(); },
        5000));
    QCOMPARE(store->entries().at(2).title, title(songs[2]));
    QCOMPARE(device->stop(), 0);
    // Waits for the stop to be reported, so the next test starts from a stopped player.
    QVERIFY(playerStopped());
}

void TestHistoryRecorder::startedByAnotherRemote()
{
    QSignalSpy changed(recorder.get(), &HistoryRecorder::historyChanged);
    QProcess vynctl;
    // vynctl runs with a data folder of its own, apart from the one the test's device control
    // uses, and sets tempo 3.
    vynctl.start(QStringLiteral(VYNCTL_PATH),
                 {QStringLiteral("--host"), deviceAddress, QStringLiteral("--data"),
                  simFolder.filePath(QStringLiteral("client")), QStringLiteral("play"),
                  QString::number(songs[3]), QStringLiteral("--tempo"), QStringLiteral("3")});
    QVERIFY(vynctl.waitForFinished(15000));
    QCOMPARE(vynctl.exitCode(), 0);
    // Two historyChanged signals are taken as the play's start and end.
    QVERIFY(QTest::qWaitFor([&] { return changed.count() >= 2; }, 15000));
    const QVector<HistoryEntry> rows = store->entries();
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(3).number, songs[3]);
    QCOMPARE(rows.at(3).tempo, 3);
    QVERIFY(rows.at(3).completed);
}

bool TestHistoryRecorder::runVynctl(const QStringList &arguments)
{
    QProcess vynctl;
    vynctl.start(QStringLiteral(VYNCTL_PATH),
                 QStringList{QStringLiteral("--host"), deviceAddress, QStringLiteral("--data"),
                             simFolder.filePath(QStringLiteral("client"))} +
                     arguments);
    // True only when vynctl ends within 15 s with exit code 0.
    return vynctl.waitForFinished(15000) && vynctl.exitCode() == 0;
}

// The song is paused before the connection drops, so that it is still
// under way, wherever it was, when the program is back.  What the device
// does meanwhile decides the rows.
void TestHistoryRecorder::lostConnectionMidSong_data()
{
    QTest::addColumn<QString>("whileAway"); // a vynctl command, or nothing
    QTest::addColumn<int>("rowsAdded");
    QTest::addColumn<bool>("completed"); // the first play's row

    QTest::newRow("the same play goes on in its row") << QString() << 1 << true;
    QTest::newRow("stopped by another remote") << QStringLiteral("stop") << 1 << false;
    QTest::newRow("another song started") << QStringLiteral("play") << 2 << false;
}

void TestHistoryRecorder::lostConnectionMidSong()
{
    QFETCH(QString, whileAway);
    QFETCH(int, rowsAdded);
    QFETCH(bool, completed);

    // Rows from earlier tests stay; only those written after this count are checked.
    const int before = store->entries().size();
    QSignalSpy added(recorder.get(), &HistoryRecorder::playAdded);
    QSignalSpy finished(recorder.get(), &HistoryRecorder::playFinished);
    QSignalSpy player(device.get(), &VynDeviceControl::playerStateChanged);
    QCOMPARE(device->play(songs[1], 0, 0, 2, LineCountOption::Default), 0);
    QVERIFY(QTest::qWaitFor([&] { return added.count() == 1; }, 5000));
    // Paused once its row exists, so the song is under way when the connection drops.
    QCOMPARE(device->pause(), 0);
    // Cleared so only reports after the pause count; the wait is for one whose first argument is
    // false.
    player.clear();
    QVERIFY(QTest::qWaitFor(
        [&] { return !player.isEmpty() && !player.last().at(0).toBool(); }, 5000));

    // The simulator is told to drop the connection; the device control leaving ONLINE confirms it.
    QVERIFY(devsim.control("drop"));
    QVERIFY(QTest::qWaitFor([&] { return device->state() != VYN_STATE_ONLINE; }, 5000));
    // While the program is away, another remote either stops the player or starts songs[3].
    if (whileAway == QLatin1String("stop"))
        QVERIFY(runVynctl({QStringLiteral("stop")}));
    else if (whileAway == QLatin1String("play"))
        QVERIFY(runVynctl({QStringLiteral("play"), QString::number(songs[3])}));
    // Nothing is closed while the program is away.
    QCOMPARE(finished.count(), 0);

    device->connect();
    QVERIFY(QTest::qWaitFor([this] { return device->state() == VYN_STATE_ONLINE; }, 10000));
    // With nothing done meanwhile, a fresh report must come and the play must still be open. The
    // second pause then toggles the device back to playing.
    if (whileAway.isEmpty()) {
        player.clear();
        QVERIFY(QTest::qWaitFor([&] { return !player.isEmpty(); }, 5000));
        QCOMPARE(finished.count(), 0);
        QCOMPARE(device->pause(), 0); // the device's pause toggles: it plays on
    }
    // One play finishes per added row: the first alone, or the first and songs[3].
    QVERIFY(QTest::qWaitFor([&] { return finished.count() == rowsAdded; }, 15000));
    QVERIFY(playerStopped());

    const QVector<HistoryEntry> rows = store->entries().mid(before);
    QCOMPARE(rows.size(), rowsAdded);
    QCOMPARE(added.count(), rowsAdded);
    QCOMPARE(rows.at(0).number, songs[1]);
    QCOMPARE(rows.at(0).completed, completed);
    // playFinished's first argument is the id of the first play's row.
    QCOMPARE(finished.at(0).at(0).toLongLong(), rows.at(0).id);
    if (rowsAdded == 2)
        QCOMPARE(rows.at(1).number, songs[3]);
}

QTEST_GUILESS_MAIN(TestHistoryRecorder)
#include "tst_historyrecorder.moc"

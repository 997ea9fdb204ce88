// The adapter against the simulated device: every signal with its
// arguments, the error kinds, and the handshake as the adapter sees it.

#include "datafolder.h"
#include "cataloguesongs.h"
#include "devsimprocess.h"
#include "vyndevicecontrol.h"

#include "vynapi.h"

#include <QDir>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Two loopback addresses let the refusing device in notKaraokeModeError listen beside the main
// one.
const QString deviceAddress = QStringLiteral("127.0.0.21");
const QString refusingDeviceAddress = QStringLiteral("127.0.0.22");

// True once some emission recorded by spy satisfies matches.
template<typename Predicate>
bool waitForEmission(QSignalSpy &spy, Predicate matches, int timeoutMs = 10000)
{
    // qWaitFor processes events between checks. Every emission the spy recorded counts, including
    // ones from before the call, so tests clear the spy when only later emissions should match.
    return QTest::qWaitFor([&] { return std::any_of(spy.constBegin(), spy.constEnd(), matches); },
                           timeoutMs);
}

int countInFile(const QString &path, const QByteArray &needle)
{
    QFile f(path);
    // -1 for an unreadable log keeps a failed open apart from zero occurrences.
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.readAll().count(needle);
}

} // namespace

class TestVynDeviceControl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void handshakeDownloadsCatalogue();
    void secondHandshakeKeepsCatalogue();
    void subscriptionReportsReserveListAndPlayer();
    void reserveListCarriesLineOptions();
    void reserveModifyChangesEntry();
    void playerState_data();
    void playerState();
    void longPlayerStateDecodesUtf8_data();
    void longPlayerStateDecodesUtf8();
    void blackList();
    void topListAndCounter();
    void deviceErrorLineIsOtherError();
    void lostConnectionIsConnectionError();
    void notKaraokeModeError();
    void receiverMayDisconnect();
    void receiverMayDestroyAdapter();

private:
    bool goOnline(const QString &address);
    bool roundTrip();

    QTemporaryDir home;
    // The adapter's own folder, apart from the usual data folder.
    QTemporaryDir dataFolder;
    QTemporaryDir simFolder;
    QString logPath;
    DevSimProcess devsim;
    // One adapter is shared by all tests. cleanup disconnects it after each one, so every goOnline
    // starts from a fresh connection.
    std::unique_ptr<VynDeviceControl> device;
    // Filled by handshakeDownloadsCatalogue and used by later tests. Those tests check for three
    // songs first, so they fail clearly if that test did not run first or failed.
    std::vector<int> songs;
};

void TestVynDeviceControl::initTestCase()
{
#ifndef VYN_DEVSIM_PATH
    // Without the device program, no adapter is created, which is why cleanup checks device for
    // null.
    QSKIP("the simulated device is not part of this build");
#else
    QVERIFY(home.isValid() && dataFolder.isValid() && simFolder.isValid());
    // The environment and application name are set before the data folder path is first resolved
    // and created below.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication::setApplicationName(QStringLiteral("VYN Manager"));
    QVERIFY(QDir().mkpath(dataFolderPath()));

    logPath = simFolder.filePath(QStringLiteral("received.log"));
    QString error;
    QVERIFY2(
        devsim.start(QStringLiteral(VYN_DEVSIM_PATH), deviceAddress,
                     simFolder.filePath(QStringLiteral("device")),
                     {QStringLiteral("--songs"), QStringLiteral("40"), QStringLiteral("--firmware"),
                      QStringLiteral("3.2.1"), QStringLiteral("--state-interval"),
                      QStringLiteral("600000"), QStringLiteral("--log"), logPath},
                     &error),
        qPrintable(error));
    device = std::make_unique<VynDeviceControl>(dataFolder.path());
#endif
}

void TestVynDeviceControl::cleanup()
{
    if (device)
        device->disconnect();
}

bool TestVynDeviceControl::goOnline(const QString &address)
{
    device->setIpAddress(address);
    device->connect();
    // Waits up to 10 s, with events running, for the adapter to report being online.
    return QTest::qWaitFor([this] { return device->state() == VYN_STATE_ONLINE; }, 10000);
}

// The device answers in order: once the counter request is answered,
// everything it said about earlier commands has been emitted.
bool TestVynDeviceControl::roundTrip()
{
    QSignalSpy counter(device.get(), &VynDeviceControl::songCounterChanged);
    // The spy exists before the request is sent, so the answer cannot be missed. A zero return
    // means the request was sent.
    return device->querySongCounter() == 0 && counter.wait(5000);
}

void TestVynDeviceControl::handshakeDownloadsCatalogue()
{
    QStringList order;
    VynDeviceControl *dev = device.get();
    // The receivers go with this object, whatever way the test leaves.
    QObject recorder;
    connect(dev, &VynDeviceControl::fwInfoAvailable, &recorder,
            [&] { order << QStringLiteral("fw"); });
    connect(dev, &VynDeviceControl::databaseDownloadStarted, &recorder,
            [&] { order << QStringLiteral("started"); });
    connect(dev, &VynDeviceControl::databaseDownloadProgress, &recorder,
            [&](int current, int total) {
                // Only the final progress report, where current equals total, is recorded as
                // "complete".
                if (current == total)
                    order << QStringLiteral("complete");
            });
    connect(dev, &VynDeviceControl::connectionStateChanged, &recorder,
            [&] { order << QStringLiteral("state %1").arg(device->state()); });
    QSignalSpy progress(dev, &VynDeviceControl::databaseDownloadProgress);

    QVERIFY(!QFile::exists(device->dbFilePath()));
    QVERIFY(goOnline(deviceAddress));
    // Connecting is told as soon as the connection opens.
    QCOMPARE(order, (QStringList{"state 2", "fw", "started", "complete", "state 4"}));
    QCOMPARE(device->fwinfo(), VynFwInfo(3, 2, 1));
    // The local end of a loopback connection: the system picks which.
    QVERIFY2(QHostAddress(device->clientIpAddress()).isLoopback(),
             qPrintable(device->clientIpAddress()));
    QCOMPARE(device->error(), VynDeviceControl::NoError);

    QVERIFY(!progress.isEmpty());
    const QList<QVariant> last = progress.last();
    const qint64 size = QFileInfo(device->dbFilePath()).size();
    QVERIFY(size > 0);
    // The last progress report carries the content.db size in bytes for both current and total, so
    // progress is counted in bytes.
    QCOMPARE(last.at(0).toInt(), int(size));
    QCOMPARE(last.at(1).toInt(), int(size));
    QVERIFY(QFileInfo(device->alternativesFilePath()).size() > 0);

    // The first three song numbers of the downloaded catalogue are kept for the queue and error
    // tests.
    songs = firstSongs(device->dbFilePath(), 3);
    QCOMPARE(songs.size(), size_t(3));

    // Every catalogue file went to the folder the adapter was given, none
    // to the usual data folder.
    QCOMPARE(device->dbFilePath(), dataFolder.filePath(QStringLiteral("content.db")));
    QCOMPARE(device->alternativesFilePath(), dataFolder.filePath(QStringLiteral("alternate.txt")));
    QCOMPARE(QDir(dataFolderPath()).entryList(QDir::Files), QStringList());
}

// Connecting again with the catalogue already in place repeats the firmware report but starts no
// download.
void TestVynDeviceControl::secondHandshakeKeepsCatalogue()
{
    QSignalSpy started(device.get(), &VynDeviceControl::databaseDownloadStarted);
    QSignalSpy progress(device.get(), &VynDeviceControl::databaseDownloadProgress);
    QSignalSpy firmware(device.get(), &VynDeviceControl::fwInfoAvailable);
    QVERIFY(goOnline(deviceAddress));
    QCOMPARE(firmware.count(), 1);
    QCOMPARE(started.count(), 0);
    QCOMPARE(progress.count(), 0);
}

void TestVynDeviceControl::subscriptionReportsReserveListAndPlayer()
{
    QSignalSpy entries(device.get(), &VynDeviceControl::queueReported);
    QSignalSpy player(device.get(), &VynDeviceControl::playerStateChanged);
    QVERIFY(goOnline(deviceAddress));
    // Nothing was asked: the device tells a new subscriber on its own.
    QVERIFY(entries.count() > 0 || entries.wait(5000));
    QVERIFY(player.count() > 0 || player.wait(5000));
    // playerStateChanged carries seven arguments, the same shape as the lists in playerState_data.
    QCOMPARE(player.first().size(), 7);
}

void TestVynDeviceControl::reserveListCarriesLineOptions()
{
    QVERIFY2(songs.size() == 3, "the catalogue songs were not read");
    QVERIFY(goOnline(deviceAddress));
    QSignalSpy entries(device.get(), &VynDeviceControl::queueReported);
    // Clearing first keeps entries from earlier tests out of the report.
    QCOMPARE(device->queueClear(), 0);
    QCOMPARE(device->queueSong(songs[0], 1, -2, 3, LineCountOption::FourLines, false), 0);
    QCOMPARE(device->queueSong(songs[1], 0, 0, 2, LineCountOption::TwoLines, false), 0);
    // Queued songs[0], songs[1], then songs[2] with the last argument true. The report below lists
    // songs[2] first, followed by the other two in the order queued.
    QCOMPARE(device->queueSong(songs[2], -6, 7, 0, LineCountOption::Default, true), 0);

    const QueueEntries expected{
        {songs[2], -6, 7, 0, LineCountOption::Default},
        {songs[0], 1, -2, 3, LineCountOption::FourLines},
        {songs[1], 0, 0, 2, LineCountOption::TwoLines},
    };
    // Intermediate reports, such as one holding only the first two songs, do not match and are
    // skipped.
    QVERIFY(waitForEmission(entries, [&](const QList<QVariant> &args) {
        return args.at(0).value<QueueEntries>() == expected;
    }));

    // An emptied list is reported too.
    entries.clear();
    QCOMPARE(device->queueClear(), 0);
    QVERIFY(waitForEmission(entries, [](const QList<QVariant> &args) {
        return args.at(0).value<QueueEntries>().empty();
    }));
}

void TestVynDeviceControl::reserveModifyChangesEntry()
{
    QVERIFY2(songs.size() == 3, "the catalogue songs were not read");
    QVERIFY(goOnline(deviceAddress));
    QSignalSpy entries(device.get(), &VynDeviceControl::queueReported);
    QCOMPARE(device->queueSong(songs[0], 0, 0, 2, LineCountOption::Default, false), 0);
    // Index 0 addresses the only entry. Each modify changes one field, and the report awaited
    // below carries all four changes.
    QCOMPARE(device->queueModifyKey(0, 3), 0);
    QCOMPARE(device->queueModifyTempo(0, -4), 0);
    QCOMPARE(device->queueModifyMelody(0, 1), 0);
    QCOMPARE(device->queueModifyLineCount(0, LineCountOption::FourLines), 0);
    const QueueEntries expected{{songs[0], 3, -4, 1, LineCountOption::FourLines}};
    QVERIFY(waitForEmission(entries, [&](const QList<QVariant> &args) {
        return args.at(0).value<QueueEntries>() == expected;
    }));
    QCOMPARE(device->queueClear(), 0);
    // The round trip makes sure the device has handled the clear before the next test starts.
    QVERIFY(roundTrip());
}

void TestVynDeviceControl::playerState_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QVariantList>("expected");
    // Worked trace: the fields after the state are 12 1 -2 3 _ 65 240. They become {true, 65, 240,
    // 12, 1, -2, 3}: running gives true, the last two numbers come first, then the four after the
    // state. The "_" field appears nowhere.
    QTest::newRow("running") << QByteArray("player-state running 12 1 -2 3 _ 65 240")
                             << QVariantList{true, 65, 240, 12, 1, -2, 3};
    QTest::newRow("paused, nothing else")
        << QByteArray("player-state paused") << QVariantList{false, -1, -1, -1, 0, 0, 0};
    // "stopped", like "paused", gives false, and the "x" field is dropped like "_".
    QTest::newRow("stopped with a song") << QByteArray("player-state stopped 7 0 0 2 x 0 200")
                                         << QVariantList{false, 0, 200, 7, 0, 0, 2};
}

void TestVynDeviceControl::playerState()
{
    QFETCH(QByteArray, line);
    QFETCH(QVariantList, expected);
    QVERIFY(goOnline(deviceAddress));
    QSignalSpy player(device.get(), &VynDeviceControl::playerStateChanged);
    // The simulated device is told to send the line to the adapter as its own message.
    QVERIFY(devsim.control("send " + line));
    QVERIFY(waitForEmission(player, [&](const QList<QVariant> &args) { return args == expected; }));
}

void TestVynDeviceControl::longPlayerStateDecodesUtf8_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("num");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::newRow("artist and title")
        << QByteArray("player-state-long\trunning\t4321\tАлла Пугачёва\tМиллион алых роз\t240\t12")
        << 4321 << QStringLiteral("Миллион алых роз") << QStringLiteral("Алла Пугачёва");
    QTest::newRow("empty artist field")
        << QByteArray("player-state-long\tpaused\t77\t\tОчи чёрные\t180\t3") << 77
        << QStringLiteral("Очи чёрные") << QString();
}

void TestVynDeviceControl::longPlayerStateDecodesUtf8()
{
    QFETCH(QByteArray, line);
    QFETCH(int, num);
    QFETCH(QString, title);
    QFETCH(QString, artist);
    QVERIFY(goOnline(deviceAddress));
    QSignalSpy player(device.get(), &VynDeviceControl::playerStateLongChanged);
    QVERIFY(devsim.control("send " + line));
    QVERIFY(player.wait(5000));
    QCOMPARE(player.first(), (QVariantList{num, title, artist}));
}

void TestVynDeviceControl::blackList()
{
    QVERIFY(goOnline(deviceAddress));
    QSignalSpy list(device.get(), &VynDeviceControl::blackListChanged);
    QSignalSpy enabled(device.get(), &VynDeviceControl::blackListStateChanged);
    // listIs builds a predicate that compares the first signal argument, read as std::vector<int>,
    // with the given numbers.
    auto listIs = [](std::vector<int> numbers) {
        return [numbers](const QList<QVariant> &args) {
            return args.at(0).value<std::vector<int>>() == numbers;
        };
    };

    QCOMPARE(device->blackListClear(), 0);
    QCOMPARE(device->blackListAdd({5, 9, 1200}), 0);
    QVERIFY(waitForEmission(list, listIs({5, 9, 1200})));
    QCOMPARE(device->blackListRemove({9}), 0);
    // After the removal, the list is fetched so that the changed list is reported.
    QCOMPARE(device->blackListFetch(), 0);
    QVERIFY(waitForEmission(list, listIs({5, 1200})));

    QCOMPARE(device->blackListEnable(true), 0);
    QVERIFY(waitForEmission(enabled, [](const QList<QVariant> &a) { return a.at(0).toBool(); }));
    // Clearing makes only emissions after disabling count toward the false check.
    enabled.clear();
    QCOMPARE(device->blackListEnable(false), 0);
    QCOMPARE(device->blackListStateFetch(), 0);
    QVERIFY(waitForEmission(enabled, [](const QList<QVariant> &a) { return !a.at(0).toBool(); }));

    // Nothing to add is nothing to send.
    const int addsBefore = countInFile(logPath, "blacklist-add");
    QCOMPARE(device->blackListAdd({}), 0);
    QCOMPARE(device->blackListRemove({}), 0);
    // Once the counter answer is back, the device has received everything sent before it, so the
    // log is complete when counted.
    QVERIFY(roundTrip());
    QCOMPARE(countInFile(logPath, "blacklist-add"), addsBefore);
    QCOMPARE(countInFile(logPath, "blacklist-remove"), 1);
    // An emptied list is passed on as such.
    list.clear();
    QCOMPARE(device->blackListClear(), 0);
    QVERIFY(waitForEmission(list, listIs({})));
}

void TestVynDeviceControl::topListAndCounter()
{
    QVERIFY(goOnline(deviceAddress));
    QSignalSpy top(device.get(), &VynDeviceControl::topListChanged);
    QSignalSpy counter(device.get(), &VynDeviceControl::songCounterChanged);
    // "12 0 34" is reported as {12, 34}: the zero is dropped.
    QVERIFY(devsim.control("send top-list 12 0 34"));
    QVERIFY(devsim.control("send counter 77"));
    QVERIFY(
        waitForEmission(counter, [](const QList<QVariant> &a) { return a.at(0).toInt() == 77; }));
    // The device answers in order and the counter has arrived, so the top list already has;
    // exactly one was emitted.
    QCOMPARE(top.count(), 1);
    QCOMPARE(top.first().at(0).value<std::vector<int>>(), (std::vector<int>{12, 34}));
    // A top list without songs is an empty list, not nothing.
    QVERIFY(devsim.control("send top-list"));
    QVERIFY(top.wait(5000));
    QCOMPARE(top.last().at(0).value<std::vector<int>>(), std::vector<int>{});

    // The device's own answers arrive the same way.
    counter.clear();
    QCOMPARE(device->querySongCounter(), 0);
    QVERIFY(counter.wait(5000));
    // The device's real counter is not fixed by the test, so only a non-negative value is
    // required.
    QVERIFY(counter.first().at(0).toInt() >= 0);
}

void TestVynDeviceControl::deviceErrorLineIsOtherError()
{
    QVERIFY(goOnline(deviceAddress));
    QSignalSpy errors(device.get(), &VynDeviceControl::errorOccurred);
    // An error line from the device raises errorOccurred once, as OtherError with code -110 and no
    // description. The connection stays online.
    QVERIFY(devsim.control("send error busy"));
    QVERIFY(errors.wait(5000));
    QVERIFY(roundTrip());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(device->error(), VynDeviceControl::OtherError);
    QCOMPARE(device->errorCode(), -110);
    QCOMPARE(device->errorDescription(), QString());
    QCOMPARE(device->state(), int(VYN_STATE_ONLINE));

    device->disconnect();
    // Disconnecting resets the error kind, code and description.
    QCOMPARE(device->error(), VynDeviceControl::NoError);
    QCOMPARE(device->errorCode(), 0);
    QCOMPARE(device->errorDescription(), QString());
}

void TestVynDeviceControl::lostConnectionIsConnectionError()
{
    QVERIFY(goOnline(deviceAddress));
    QSignalSpy errors(device.get(), &VynDeviceControl::errorOccurred);
    // "drop" closes the connection from the device's side. The adapter reports ConnectionError
    // with code -102, and its state becomes the error state.
    QVERIFY(devsim.control("drop"));
    QVERIFY(errors.wait(5000));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(device->error(), VynDeviceControl::ConnectionError);
    QCOMPARE(device->errorCode(), -102);
    QCOMPARE(device->errorDescription(), QStringLiteral("Connection error"));
    QCOMPARE(device->state(), int(VYN_STATE_ERROR));
}

void TestVynDeviceControl::notKaraokeModeError()
{
    QVERIFY2(songs.size() == 3, "the catalogue songs were not read");
    QTemporaryDir folder;
    DevSimProcess refusing;
    QString error;
    // A second device started with --not-karaoke on the other address. It lives only for this test
    // and stops when refusing goes out of scope. goOnline switches the shared adapter to it, and
    // cleanup disconnects it afterwards.
    QVERIFY2(refusing.start(
                 QStringLiteral(VYN_DEVSIM_PATH), refusingDeviceAddress,
                 folder.filePath(QStringLiteral("device")),
                 {QStringLiteral("--songs"), QStringLiteral("40"), QStringLiteral("--not-karaoke")},
                 &error),
             qPrintable(error));
    QVERIFY(goOnline(refusingDeviceAddress));
    QSignalSpy errors(device.get(), &VynDeviceControl::errorOccurred);
    // The request itself succeeds. The refusal arrives later as KaraokeModeError with code -111,
    // and the connection stays online.
    QCOMPARE(device->queueSong(songs[0], 0, 0, 2, LineCountOption::Default, false), 0);
    QVERIFY(errors.wait(5000));
    QCOMPARE(device->error(), VynDeviceControl::KaraokeModeError);
    QCOMPARE(device->errorCode(), -111);
    QCOMPARE(device->errorDescription(),
             QStringLiteral("Please switch device to the Karaoke mode"));
    QCOMPARE(device->state(), int(VYN_STATE_ONLINE));
}

void TestVynDeviceControl::receiverMayDisconnect()
{
    QVERIFY(goOnline(deviceAddress));
    QSignalSpy state(device.get(), &VynDeviceControl::connectionStateChanged);
    QSignalSpy counter(device.get(), &VynDeviceControl::songCounterChanged);
    int errors = 0;
    QObject receiver;
    // The receiver disconnects the adapter from inside the error signal.
    connect(device.get(), &VynDeviceControl::errorOccurred, &receiver, [&] {
        ++errors;
        device->disconnect();
    });
    QVERIFY(devsim.control("send error busy"));
    // The counter line follows the error straight away. After the in-handler disconnect, it must
    // produce no emission.
    QVERIFY(devsim.control("send counter 5"));
    QVERIFY(QTest::qWaitFor([&] { return errors > 0; }, 5000));
    // Whatever else the tick held, disconnecting ended it quietly.
    QTest::qWait(200);
    QCOMPARE(errors, 1);
    // A disconnect made inside the handler emits no connectionStateChanged, leaves the adapter
    // offline and clears the error.
    QCOMPARE(state.count(), 0);
    QCOMPARE(counter.count(), 0);
    QCOMPARE(device->state(), int(VYN_STATE_OFFLINE));
    QCOMPARE(device->error(), VynDeviceControl::NoError);
}

void TestVynDeviceControl::receiverMayDestroyAdapter()
{
    // A separate adapter on the same data folder. Since the catalogue is already there, its
    // handshake reports firmware, and the handler deletes the adapter while that signal is being
    // emitted.
    auto *doomed = new VynDeviceControl(dataFolder.path());
    bool destroyed = false;
    connect(doomed, &VynDeviceControl::fwInfoAvailable, this, [&] {
        delete doomed;
        destroyed = true;
    });
    doomed->setIpAddress(deviceAddress);
    doomed->connect();
    QVERIFY(QTest::qWaitFor([&] { return destroyed; }, 10000));
    // The pause lets any leftover work of the deleted adapter run before the checks.
    QTest::qWait(200);
    // The doomed adapter took its own client with it; the fixture's adapter,
    // with a client of its own, saw nothing of it and still goes online.
    QCOMPARE(device->state(), int(VYN_STATE_OFFLINE));
    QVERIFY(goOnline(deviceAddress));
}

QTEST_GUILESS_MAIN(TestVynDeviceControl)
#include "tst_vyndevicecontrol.moc"

// The adapter without a device: configuration, connection bookkeeping and
// commands that must not depend on a link.

#include "datafolder.h"
#include "vyndevicecontrol.h"

#include "vynapi.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Nothing listens here inside the test's own network namespace.
static const QString silentAddress = QStringLiteral("127.0.0.29");

class TestVynDeviceControlOffline : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void filePathsFollowTheGivenFolder();
    void ipValidity_data();
    void ipValidity();
    void invalidAddressStaysOffline();
    void validAddressDiscoversAtOnce();
    void otherFolderWhileConnectedWorks();
    void offlineEventWaitsForNextConnect();
    void destructorDisconnects();
    void commandsOffline();
    void signalsCrossQueuedConnections();

private:
    QTemporaryDir home;
    std::unique_ptr<VynDeviceControl> device;
};

void TestVynDeviceControlOffline::initTestCase()
{
    QVERIFY(home.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication::setApplicationName(QStringLiteral("VYN Manager"));
    device = std::make_unique<VynDeviceControl>(dataFolderPath());
}

void TestVynDeviceControlOffline::cleanup()
{
    if (device)
        device->disconnect();
}

void TestVynDeviceControlOffline::filePathsFollowTheGivenFolder()
{
    const QString folder = home.path() + QStringLiteral("/VYN Manager");
    QCOMPARE(device->dataFolder(), folder);
    QCOMPARE(device->dbFilePath(), folder + QStringLiteral("/content.db"));
    QCOMPARE(device->alternativesFilePath(), folder + QStringLiteral("/alternate.txt"));

    // The folder is the one given, whatever the usual data folder is now.
    const VynDeviceControl own(QStringLiteral("/some/folder"));
    QCOMPARE(own.dataFolder(), QStringLiteral("/some/folder"));
    QCOMPARE(own.dbFilePath(), QStringLiteral("/some/folder/content.db"));
    QCOMPARE(own.alternativesFilePath(), QStringLiteral("/some/folder/alternate.txt"));
    QTemporaryDir other;
    qputenv("XDG_DATA_HOME", QFile::encodeName(other.path()));
    QCOMPARE(device->dbFilePath(), folder + QStringLiteral("/content.db"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
}

void TestVynDeviceControlOffline::ipValidity_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("kept"); // the canonical form, or the text
    QTest::newRow("dotted") << "192.168.1.20" << true << "192.168.1.20";
    QTest::newRow("loopback") << "127.0.0.1" << true << "127.0.0.1";
    QTest::newRow("leading zeros, decimal") << "192.168.1.010" << true << "192.168.1.10";
    QTest::newRow("three digits each") << "127.000.000.011" << true << "127.0.0.11";
    QTest::newRow("blanks around") << " 127.0.0.2 " << true << "127.0.0.2";
    QTest::newRow("two numbers") << "127.1" << true << "127.0.0.1";
    QTest::newRow("hexadecimal") << "0x7f.0.0.1" << true << "127.0.0.1";
    QTest::newRow("word") << "abc" << false << "abc";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("octet too big") << "192.168.1.256" << false << "192.168.1.256";
    QTest::newRow("trailing dot") << "10.0.0." << false << "10.0.0.";
    QTest::newRow("IPv6") << "::1" << false << "::1";
}

void TestVynDeviceControlOffline::ipValidity()
{
    QFETCH(QString, ip);
    QFETCH(bool, valid);
    QFETCH(QString, kept);
    device->setIpAddress(ip);
    QCOMPARE(device->ip(), kept);
    QCOMPARE(device->isIpValid(), valid);
}

void TestVynDeviceControlOffline::invalidAddressStaysOffline()
{
    QSignalSpy state(device.get(), &VynDeviceControl::connectionStateChanged);
    QSignalSpy errors(device.get(), &VynDeviceControl::errorOccurred);
    device->setIpAddress(QStringLiteral("abc"));
    QTest::ignoreMessage(QtWarningMsg, "invalid IP address: abc");
    device->connect();
    QCOMPARE(device->state(), 0);
    // Told at once, never a silent wait.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(device->error(), VynDeviceControl::AddressError);
    QCOMPARE(device->errorCode(), int(VYN_ERR_ADDRESS));
    // Long enough for a few pump ticks, had one been started.
    QTest::qWait(150);
    QCOMPARE(device->state(), 0);
    QCOMPARE(state.count(), 0);
    QCOMPARE(errors.count(), 1);
}

// Every adapter owns a client of its own: an adapter for another folder
// works beside one that is already connected, each with its own files and
// state, and neither disturbs the other.
void TestVynDeviceControlOffline::otherFolderWhileConnectedWorks()
{
    device->setIpAddress(silentAddress);
    device->connect();
    QCOMPARE(device->state(), int(VYN_STATE_DISCOVERING));
    QTemporaryDir folder;
    {
        VynDeviceControl other(folder.path());
        QCOMPARE(other.dbFilePath(), folder.filePath(QStringLiteral("content.db")));
        QVERIFY(other.client() != device->client());
        QCOMPARE(other.state(), int(VYN_STATE_OFFLINE));
        other.setIpAddress(QStringLiteral("127.0.0.30"));
        other.connect();
        QCOMPARE(other.state(), int(VYN_STATE_DISCOVERING));
        QCOMPARE(QByteArray(vyn_hostname(other.client())), QByteArray("127.0.0.30"));
        QCOMPARE(QByteArray(vyn_hostname(device->client())), silentAddress.toLatin1());
        other.disconnect();
        QCOMPARE(other.state(), int(VYN_STATE_OFFLINE));
        QCOMPARE(device->state(), int(VYN_STATE_DISCOVERING));
    }
    QCOMPARE(device->state(), int(VYN_STATE_DISCOVERING));
}

void TestVynDeviceControlOffline::validAddressDiscoversAtOnce()
{
    QSignalSpy state(device.get(), &VynDeviceControl::connectionStateChanged);
    device->setIpAddress(silentAddress);
    device->connect();
    QCOMPARE(device->state(), int(VYN_STATE_DISCOVERING));
    QCOMPARE(state.count(), 0);
    QCOMPARE(device->error(), VynDeviceControl::NoError);

    device->disconnect();
    QCOMPARE(device->state(), int(VYN_STATE_OFFLINE));
    QCOMPARE(device->error(), VynDeviceControl::NoError);
    QCOMPARE(device->errorCode(), 0);
    QTest::qWait(150);
    QCOMPARE(state.count(), 0);
}

void TestVynDeviceControlOffline::offlineEventWaitsForNextConnect()
{
    // Leave a discovering link: the offline event is queued, not emitted.
    device->setIpAddress(silentAddress);
    device->connect();
    device->disconnect();

    QSignalSpy state(device.get(), &VynDeviceControl::connectionStateChanged);
    QTest::qWait(120);
    QCOMPARE(state.count(), 0);

    device->connect();
    QVERIFY(state.wait(2000));
    QCOMPARE(device->state(), int(VYN_STATE_DISCOVERING));
}

void TestVynDeviceControlOffline::destructorDisconnects()
{
    QSignalSpy state(device.get(), &VynDeviceControl::connectionStateChanged);
    {
        VynDeviceControl local(dataFolderPath());
        local.setIpAddress(silentAddress);
        local.connect();
        QCOMPARE(local.state(), int(VYN_STATE_DISCOVERING));
        QVERIFY(local.client());
    }
    // The local adapter's client went with it (the sanitizer build sees
    // anything left open); the fixture's adapter was never involved.
    QCOMPARE(device->state(), int(VYN_STATE_OFFLINE));
    QTest::qWait(120);
    QCOMPARE(state.count(), 0);
}

void TestVynDeviceControlOffline::commandsOffline()
{
    // No control connection was ever opened: real commands fail...
    QVERIFY(device->queueDelete(0) < 0);
    QVERIFY(device->blackListAdd({5}) < 0);
    QVERIFY(device->queryTopList() < 0);
    // ...while these do not even reach the client.
    QCOMPARE(device->blackListAdd({}), 0);
    QCOMPARE(device->blackListRemove({}), 0);
    QCOMPARE(device->queueModifyTempo(0, 3), 0);
    QCOMPARE(device->queueModifyKey(1, -2), 0);
    QCOMPARE(device->queueModifyMelody(2, 1), 0);
    QCOMPARE(device->queueModifyLineCount(3, LineCountOption::FourLines), 0);
    // Out-of-range player values are refused before anything is sent.
    QCOMPARE(device->playerSetTempo(8), -1);
    QCOMPARE(device->playerSetKey(-7), -1);
    QCOMPARE(device->playerSetMelody(4), -1);
    QCOMPARE(device->playerSetVolume(101), -1);
    // Moving an entry onto itself is nothing to send.
    QCOMPARE(device->queueMove(2, 2), 0);
}

void TestVynDeviceControlOffline::signalsCrossQueuedConnections()
{
    QueueEntries entries;
    std::vector<int> top;
    QObject receiver;
    connect(
        device.get(), &VynDeviceControl::queueReported, &receiver,
        [&](const QueueEntries &r) { entries = r; }, Qt::QueuedConnection);
    connect(
        device.get(), &VynDeviceControl::topListChanged, &receiver,
        [&](const std::vector<int> &n) { top = n; }, Qt::QueuedConnection);

    const QueueEntries sent{{12, 1, -2, 3, LineCountOption::FourLines}};
    emit device->queueReported(sent);
    emit device->topListChanged({12, 34});
    QVERIFY(entries.empty());
    QTRY_COMPARE(entries, sent);
    QCOMPARE(top, (std::vector<int>{12, 34}));
}

QTEST_GUILESS_MAIN(TestVynDeviceControlOffline)
#include "tst_vyndevicecontroloffline.moc"

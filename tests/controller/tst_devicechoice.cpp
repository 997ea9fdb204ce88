// Several devices on one network: a search that reaches two simulated
// devices lists both and connects to neither until the host picks one,
// whose address is then stored; a search that reaches one connects to it
// at once.  The devices sit on loopback addresses that the client asks in
// place of the network's broadcast addresses.
#include "controllerharness.h"
#include "devicechoice.h"
#include "devsimprocess.h"
#include "karconnection.h"
#include "vynapi.h"
#include "vyndevicecontrol.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QStringList rooms = {QStringLiteral("127.0.0.141"), QStringLiteral("127.0.0.142")};

void askRooms(KarCtrl& ctrl)
{
    const QByteArray first = rooms[0].toLatin1(), second = rooms[1].toLatin1();
    const char* targets[] = {first.constData(), second.constData()};
    QCOMPARE(vyn_set_discovery_targets(ctrl.device()->client(), targets, 2), 0);
}

QStringList rows(const DeviceChoice& model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex index = model.index(i);
        out << model.data(index, DeviceChoice::NameRole).toString() + QLatin1Char(' ') +
                   model.data(index, DeviceChoice::AddressRole).toString();
    }
    return out;
}

} // namespace

class TestDeviceChoice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void modelRows();
    void searchOfferWaits();
    void twoDevicesWaitForThePick();
    void oneDeviceConnectsAtOnce();

private:
    QTemporaryDir m_dir;
    QString m_catalogue;
};

void TestDeviceChoice::initTestCase()
{
    QVERIFY(ControllerHarness::setUpProcess());
    QVERIFY(m_dir.isValid());
    m_catalogue = m_dir.filePath(QStringLiteral("catalogue"));
    QVERIFY(generateCatalogue(QStringLiteral(VYN_DEVSIM_PATH), m_catalogue, 120, 1));
}

void TestDeviceChoice::modelRows()
{
    DeviceChoice model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy count(&model, &DeviceChoice::countChanged);
    QSignalSpy chosen(&model, &DeviceChoice::chosen);

    const DiscoveredDevices two = {{"HALL", "127.0.0.5"}, {"", "127.0.0.6"}};
    model.setDevices(two);
    QCOMPARE(rows(model), (QStringList{"HALL 127.0.0.5", " 127.0.0.6"}));
    QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), QString("HALL 127.0.0.5"));
    QCOMPARE(model.data(model.index(1), Qt::DisplayRole).toString(), QString("127.0.0.6"));
    QCOMPARE(count.count(), 1);
    // The same list again changes nothing.
    model.setDevices(two);
    QCOMPARE(count.count(), 1);

    for (int row : {-1, 2, 1000}) {
        model.choose(row);
        QCOMPARE(chosen.count(), 0);
    }
    QCOMPARE(model.count(), 2);
    model.choose(1);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), QString("127.0.0.6"));
    // Picked: the list is done with.
    QCOMPARE(model.count(), 0);
    QCOMPARE(count.count(), 2);
}

void TestDeviceChoice::searchOfferWaits()
{
    DeviceChoice model;
    QSignalSpy offered(&model, &DeviceChoice::searchOfferedChanged);
    // A device found soon after the start shows no offer.
    model.setDeviceMissing(true);
    QTest::qWait(DeviceChoice::searchOfferDelay() / 3);
    model.setDeviceMissing(false);
    QTest::qWait(DeviceChoice::searchOfferDelay());
    QCOMPARE(offered.count(), 0);
    QVERIFY(!model.searchOffered());

    // No device for a while: the offer, once, however often the state
    // changes meanwhile; a device takes it back at once.
    model.setDeviceMissing(true);
    model.setDeviceMissing(true);
    QVERIFY(offered.wait(DeviceChoice::searchOfferDelay() * 3));
    QVERIFY(model.searchOffered());
    model.setDeviceMissing(true);
    QTest::qWait(100);
    QCOMPARE(offered.count(), 1);
    model.setDeviceMissing(false);
    QCOMPARE(offered.count(), 2);
    QVERIFY(!model.searchOffered());
}

void TestDeviceChoice::twoDevicesWaitForThePick()
{
    DevSimProcess first, second;
    first.setLogPath(m_dir.filePath(QStringLiteral("71.log")));
    second.setLogPath(m_dir.filePath(QStringLiteral("72.log")));
    QVERIFY(first.start(QStringLiteral(VYN_DEVSIM_PATH), rooms[0], m_catalogue));
    QVERIFY(second.start(QStringLiteral(VYN_DEVSIM_PATH), rooms[1], m_catalogue));

    ControllerHarness h;
    askRooms(h.ctrl());
    DeviceChoice& devices = *h.ctrl().devices();
    QSignalSpy count(&devices, &DeviceChoice::countChanged);
    QVERIFY(h.start(QString()));
    QVERIFY(QTest::qWaitFor([&] { return devices.count() == 2; }, 15000));
    QCOMPARE(rows(devices).size(), 2);
    QVERIFY(rows(devices).contains("VYN-SIM 127.0.0.141"));
    QVERIFY(rows(devices).contains("VYN-SIM 127.0.0.142"));

    // Neither is connected while the host has not chosen.
    QTest::qWait(1500);
    QCOMPARE(h.connection().state(), KarConnection::Discovering);
    QVERIFY(first.receivedLines().isEmpty());
    QVERIFY(second.receivedLines().isEmpty());
    QCOMPARE(h.settings().value(QStringLiteral("net/ip")).toString(), QString());
    QVERIFY(QTest::qWaitFor([&] { return devices.searchOffered(); }, 10000));

    const int row = rows(devices).indexOf("VYN-SIM 127.0.0.142");
    devices.choose(row);
    QVERIFY(QTest::qWaitFor([&] { return h.connection().state() == KarConnection::Ok; }, 30000));
    QCOMPARE(h.settings().value(QStringLiteral("net/ip")).toString(), rooms[1]);
    QCOMPARE(h.connection().karIp(), rooms[1]);
    QVERIFY(first.receivedLines().isEmpty());
    QVERIFY(second.waitForLine(QStringLiteral("subscribe")));
    QCOMPARE(devices.count(), 0);
    QVERIFY(!devices.searchOffered());

    // Searching again from the window lists both once more.
    devices.search();
    QCOMPARE(h.settings().value(QStringLiteral("net/ip")).toString(), QString());
    QVERIFY(QTest::qWaitFor([&] { return devices.count() == 2; }, 15000));
    QCOMPARE(h.connection().state(), KarConnection::Discovering);
}

void TestDeviceChoice::oneDeviceConnectsAtOnce()
{
    // Only the first room has a device.
    DevSimProcess only;
    QVERIFY(only.start(QStringLiteral(VYN_DEVSIM_PATH), rooms[0], m_catalogue));

    ControllerHarness h;
    askRooms(h.ctrl());
    QSignalSpy count(h.ctrl().devices(), &DeviceChoice::countChanged);
    QVERIFY(h.start(QString()));
    QVERIFY(QTest::qWaitFor([&] { return h.connection().state() == KarConnection::Ok; }, 30000));
    QCOMPARE(count.count(), 0);
    QVERIFY(!h.ctrl().devices()->searchOffered());
    QCOMPARE(QString::fromLatin1(vyn_hostname(h.ctrl().device()->client())), rooms[0]);
    // The address stays empty: the next start searches again.
    QCOMPARE(h.settings().value(QStringLiteral("net/ip")).toString(), QString());
}

QTEST_MAIN(TestDeviceChoice)
#include "tst_devicechoice.moc"

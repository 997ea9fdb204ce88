// The device address from where the user types it to the datagram that
// goes out: the settings dialog's field, the controller, the device
// adapter and the protocol client's discovery.  Every address the field
// accepts, and every spelling that reaches the controller from the
// settings file or the scene, must end as the same dotted quad at each
// step; one that cannot be used is told to the user, never left to a
// silent discovery loop.  Datagrams go to a recording seam, not the network.

#include "datafolder.h"
#include "karctrl.h"
#include "karsettings.h"
#include "settingskeys.h"
#include "settingsdialog.h"
#include "vyndevicecontrol.h"

#include "vynapi.h"
#include "vynapi_internal.h"

#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>

#include <memory>

namespace {

QStringList g_destinations;

void recordDatagram(const struct sockaddr_in *destination, const void *, size_t)
{
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &destination->sin_addr, text, sizeof text);
    g_destinations
        << QStringLiteral("%1:%2").arg(QLatin1String(text)).arg(ntohs(destination->sin_port));
}

} // namespace

class TestAddressPath : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void addressReachesTheDatagram_data();
    void addressReachesTheDatagram();
    void storedAddressAtStart_data();
    void storedAddressAtStart();

private:
    QTemporaryDir m_home;
};

void TestAddressPath::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
    QCoreApplication::setApplicationName(QStringLiteral("VYN Manager"));
    QVERIFY(QDir().mkpath(dataFolderPath()));
}

void TestAddressPath::addressReachesTheDatagram_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("typed");   // typed into the dialog, else given to the controller
    QTest::addColumn<QString>("kept"); // empty: the address cannot be used

    QTest::newRow("typed plain") << "192.168.1.10" << true << "192.168.1.10";
    QTest::newRow("typed with three digits each") << "127.000.000.011" << true << "127.0.0.11";
    // Decimal as the user means it; inet_aton would read 010 as 8.
    QTest::newRow("typed with a leading zero") << "192.168.1.010" << true << "192.168.1.10";
    QTest::newRow("typed all zero-padded") << "010.001.000.099" << true << "10.1.0.99";
    QTest::newRow("stored with leading zeros") << "127.000.000.011" << false << "127.0.0.11";
    QTest::newRow("stored with blanks") << " 127.0.0.2 " << false << "127.0.0.2";
    QTest::newRow("stored as two numbers") << "127.1" << false << "127.0.0.1";
    QTest::newRow("stored in hexadecimal") << "0x7f.0.0.1" << false << "127.0.0.1";
    QTest::newRow("stored IPv6") << "::1" << false << "";
    QTest::newRow("stored word") << "karaoke" << false << "";
    QTest::newRow("stored octet too big") << "10.0.0.256" << false << "";
}

void TestAddressPath::addressReachesTheDatagram()
{
    QFETCH(QString, text);
    QFETCH(bool, typed);
    QFETCH(QString, kept);

    QTemporaryDir dir;
    KarSettings settings(dir.filePath(QStringLiteral("ip.ini")));
    KarCtrl ctrl(dir.path());
    ctrl.setSettings(&settings);
    QSignalSpy errors(ctrl.connection(), &KarConnection::errorOccurred);
    // The controller's adapter has set up its client; that client's
    // datagrams go to the recorder.
    QCOMPARE(vyn__set_datagram_sender(ctrl.device()->client(), recordDatagram), 0);
    g_destinations.clear();

    QString given = text;
    if (typed) {
        SettingsDialog dialog(settings);
        QSignalSpy emitted(&dialog, &SettingsDialog::ipAddressChanged);
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("ipAddressEdit"));
        QVERIFY(edit);
        edit->clear(); // it opens on the stored address
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(emitted.count(), 1);
        given = emitted.at(0).at(0).toString();
        QCOMPARE(given, kept);
    }
    ctrl.connection()->setKarIp(given);

    if (kept.isEmpty()) {
        QCOMPARE(errors.count(), 1);
        QVERIFY2(errors.at(0).at(0).toString().contains(QStringLiteral("Error code: 113.")),
                 qPrintable(errors.at(0).at(0).toString()));
        QCOMPARE(ctrl.connection()->karIp(), QString());
        QTest::qWait(200);
        QCOMPARE(g_destinations, QStringList());
        return;
    }
    QCOMPARE(errors.count(), 0);
    QCOMPARE(ctrl.connection()->karIp(), kept);
    QCOMPARE(settings.value(QStringLiteral("net/ip")).toString(), kept);
    QCOMPARE(ctrl.device()->ip(), kept);
    QVERIFY(ctrl.device()->isIpValid());
    QTRY_VERIFY(!g_destinations.isEmpty());
    QCOMPARE(g_destinations.first(), kept + QStringLiteral(":2201"));
}

void TestAddressPath::storedAddressAtStart_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("used");
    QTest::addColumn<bool>("told");

    QTest::newRow("zero-padded") << "127.000.000.011" << "127.0.0.11" << false;
    // The program starts on the default address and says why.
    QTest::newRow("unusable") << "karaoke" << QString::fromLatin1(DefaultDeviceIp)
                              << true;
}

void TestAddressPath::storedAddressAtStart()
{
    QFETCH(QString, stored);
    QFETCH(QString, used);
    QFETCH(bool, told);

    QTemporaryDir dir;
    KarSettings settings(dir.filePath(QStringLiteral("ip.ini")));
    settings.setValue(QString::fromLatin1(SettingsKey::DeviceIp), stored);
    KarCtrl ctrl(dir.path());
    ctrl.setSettings(&settings);
    QSignalSpy errors(ctrl.connection(), &KarConnection::errorOccurred);
    QCOMPARE(vyn__set_datagram_sender(ctrl.device()->client(), recordDatagram), 0);
    g_destinations.clear();

    QVERIFY(ctrl.start());
    QTRY_COMPARE(ctrl.connection()->karIp(), used);
    QCOMPARE(errors.count(), told ? 1 : 0);
    if (told)
        QVERIFY2(errors.at(0).at(0).toString().contains(QStringLiteral("Error code: 113.")),
                 qPrintable(errors.at(0).at(0).toString()));
    // Datagrams go to the recorder only.
    QTRY_VERIFY(!g_destinations.isEmpty());
    QCOMPARE(g_destinations.first(), used + QStringLiteral(":2201"));
}

QTEST_MAIN(TestAddressPath)
#include "tst_addresspath.moc"

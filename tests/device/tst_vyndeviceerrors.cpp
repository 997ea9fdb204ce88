/*
 * Checks the static mapping from numeric client codes to VynDeviceControl::Error values, and from
 * those values to their descriptions. Each data row pairs one code with the enum it must map to
 * and the text that enum must yield. Codes without an enum of their own fall to OtherError: 0, an
 * ordinary negative return, and some inside the -101..-111 span. Rows expecting AddressError or
 * OtherError expect an empty QString as the description.
 */
#include "vyndevicecontrol.h"

#include <QtTest>

class TestVynDeviceErrors : public QObject
{
    Q_OBJECT
private slots:
    void mapping_data();
    void mapping();
};

void TestVynDeviceErrors::mapping_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<VynDeviceControl::Error>("error");
    QTest::addColumn<QString>("description");

    QTest::newRow("-102") << -102 << VynDeviceControl::ConnectionError << "Connection error";
    QTest::newRow("-107") << -107 << VynDeviceControl::FirmwareVersionError
                          << "Incompatible device firmware version";
    QTest::newRow("-108") << -108 << VynDeviceControl::FirmwareInfoError
                          << "Failed to request firmware version information";
    QTest::newRow("-103") << -103 << VynDeviceControl::DatabaseRequestError
                          << "Failed to request database";
    QTest::newRow("-104") << -104 << VynDeviceControl::DatabaseSyncError
                          << "Failed to synchronize database";
    QTest::newRow("-105") << -105 << VynDeviceControl::DatabaseDownloadError
                          << "Failed to download database";
    QTest::newRow("-111") << -111 << VynDeviceControl::KaraokeModeError
                          << "Please switch device to the Karaoke mode";
    // From here the expected description is an empty QString. This covers codes inside the
    // -101..-111 span as well as 0 and -22, which lie outside it.
    QTest::newRow("-101 bind") << -101 << VynDeviceControl::OtherError << QString();
    QTest::newRow("-110 device word") << -110 << VynDeviceControl::OtherError << QString();
    // The controller words the unusable address itself.
    QTest::newRow("-106 address") << -106 << VynDeviceControl::AddressError << QString();
    QTest::newRow("-109 gap") << -109 << VynDeviceControl::OtherError << QString();
    QTest::newRow("-22 return code") << -22 << VynDeviceControl::OtherError << QString();
    QTest::newRow("0") << 0 << VynDeviceControl::OtherError << QString();
}

void TestVynDeviceErrors::mapping()
{
    QFETCH(int, code);
    QFETCH(VynDeviceControl::Error, error);
    QFETCH(QString, description);
    QCOMPARE(VynDeviceControl::errorForCode(code), error);
    QCOMPARE(VynDeviceControl::errorDescriptionFor(error), description);
    // This check ignores the fetched row and runs on every row: NoError must also describe itself
    // as an empty string.
    QCOMPARE(VynDeviceControl::errorDescriptionFor(VynDeviceControl::NoError), QString());
}

QTEST_GUILESS_MAIN(TestVynDeviceErrors)
#include "tst_vyndeviceerrors.moc"

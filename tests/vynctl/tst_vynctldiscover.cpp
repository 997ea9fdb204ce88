// "vynctl discover" run as a program: the devices on two loopback
// addresses are both listed, a third address with nothing on it adds no
// line, and nothing is connected.  The addresses are asked in place of the
// network's broadcast addresses, which the test's namespace does not have.

#include "devsimprocess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Starts two simulated devices that share one generated 20-song catalogue, then runs vynctl
// discover as a child process with explicit addresses. The cases check the text and JSON listings,
// exit 3 with nothing printed when no device answers, exit 2 with an empty standard output for bad
// arguments, and the help text.
const QString hall = QStringLiteral("127.0.0.181");
const QString bar = QStringLiteral("127.0.0.182");
// Nothing answers here inside the test's network namespace.
const QString silent = QStringLiteral("127.0.0.89");

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Waits up to 30 seconds and then kills the process; a timeout or crash leaves exitCode at -1 and
// the output empty.
Run vynctl(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral(VYNCTL_PATH), arguments);
    Run r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Answers can arrive in any order, so the lines are sorted before comparing, and empty lines are
// dropped.
QStringList sortedLines(const QByteArray &out)
{
    QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

} // namespace

class TestVynCtlDiscover : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void listsBothDevices();
    void listsAsJson();
    void noAnswer();
    void badArguments_data();
    void badArguments();
    void helpNamesTheCommand();

private:
    QTemporaryDir folder;
    DevSimProcess first;
    DevSimProcess second;
};

void TestVynCtlDiscover::initTestCase()
{
    QVERIFY(folder.isValid());
    const QString catalogue = folder.filePath(QStringLiteral("catalogue"));
    // Both simulators serve this one catalogue folder.
    QVERIFY(generateCatalogue(QStringLiteral(VYN_DEVSIM_PATH), catalogue, 20, 1));
    first.setLogPath(folder.filePath(QStringLiteral("hall.log")));
    second.setLogPath(folder.filePath(QStringLiteral("bar.log")));
    QVERIFY(first.start(QStringLiteral(VYN_DEVSIM_PATH), hall, catalogue));
    QVERIFY(second.start(QStringLiteral(VYN_DEVSIM_PATH), bar, catalogue));
}

void TestVynCtlDiscover::listsBothDevices()
{
    // The silent address between the two others adds no line and does not keep the others from
    // being listed.
    const Run r = vynctl({QStringLiteral("discover"), hall, silent, bar});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(sortedLines(r.out), (QStringList{"127.0.0.181 VYN-SIM", "127.0.0.182 VYN-SIM"}));
    // Listed, not connected: neither device received a line.
    QVERIFY(first.receivedLines().isEmpty());
    QVERIFY(second.receivedLines().isEmpty());
}

void TestVynCtlDiscover::listsAsJson()
{
    // The JSON form is one array document, not one object per line, so the whole output is parsed
    // at once.
    const Run r = vynctl({QStringLiteral("--json"), QStringLiteral("discover"), bar, hall});
    QCOMPARE(r.exitCode, 0);
    const QJsonArray devices = QJsonDocument::fromJson(r.out).array();
    QCOMPARE(devices.size(), 2);
    QStringList addresses;
    for (const QJsonValue &d : devices) {
        addresses << d.toObject().value(QStringLiteral("address")).toString();
        QCOMPARE(d.toObject().value(QStringLiteral("name")).toString(), QString("VYN-SIM"));
    }
    // Sorted, because the order of answers is not fixed.
    addresses.sort();
    QCOMPARE(addresses, (QStringList{hall, bar}));
}

void TestVynCtlDiscover::noAnswer()
{
    // With only the silent address, the run must wait out its 5-second timeout and then exit 3.
    const Run r = vynctl(
        {QStringLiteral("discover"), QStringLiteral("--timeout"), QStringLiteral("5"), silent});
    QCOMPARE(r.exitCode, 3);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains("no device answered"), r.err.constData());
}

void TestVynCtlDiscover::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("not an address")
        << QStringList{"discover", "127.0.0.300"} << QByteArray("IPv4 addresses");
    QTest::newRow("a host name") << QStringList{"discover", "karaoke.local"}
                                 << QByteArray("IPv4 addresses");
    QTest::newRow("unknown option")
        << QStringList{"discover", "--loud"} << QByteArray("unknown option \"--loud\"");
    QTest::newRow("timeout zero") << QStringList{"discover", "--timeout", "0"}
                                  << QByteArray("--timeout must be a number from 1 to 3600");
    QTest::newRow("timeout without value")
        << QStringList{"discover", "--timeout"} << QByteArray("--timeout needs a value");
    // 33 addresses are one more than the limit of 32 that the message states.
    QStringList many{"discover"};
    for (int i = 0; i < 33; ++i)
        many << QStringLiteral("127.0.2.%1").arg(i + 1);
    QTest::newRow("33 addresses") << many << QByteArray("at most 32 addresses");
}

void TestVynCtlDiscover::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    const Run r = vynctl(arguments);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), r.err.constData());
    QVERIFY(r.out.isEmpty());
}

void TestVynCtlDiscover::helpNamesTheCommand()
{
    const Run r = vynctl({QStringLiteral("--help")});
    QCOMPARE(r.exitCode, 0);
    // The help text must name discover with its options.
    QVERIFY(r.out.contains("vynctl discover [--json] [--timeout SEC] [IPv4...]"));
}

QTEST_GUILESS_MAIN(TestVynCtlDiscover)
#include "tst_vynctldiscover.moc"

// The vyn-devsim program itself: its command line, the log of received
// lines, the control commands on standard input and on a control port,
// and the catalogue it writes with --generate or finds missing.

#include "devsimclient.h"

#include "catgen/catgen.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>

namespace {

// Runs the simulator program as a child process and checks it from outside: catalogue generation
// against the catgen library, refusal of bad command lines, the log of received lines, and control
// commands given on standard input or on a TCP control port. start() launches it bound to kDevice
// and waits for its first output line, after which controlReply() writes one command to its
// standard input and reads one reply line. One catalogue made in initTestCase() serves every test
// that passes --data, and cleanup() kills any process still running so each test starts a fresh
// one.
const QHostAddress kDevice(QStringLiteral("127.0.0.211"));

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// equal only to another missing or empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDevSimProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void generateWritesTheLibrarysCatalogue_data();
    void generateWritesTheLibrarysCatalogue();
    void badArguments_data();
    void badArguments();
    void generatesMissingCatalogueAndTakesVersions();
    void logRecordsEveryLine();
    void controlOnStandardInput();
    void controlPort();
    void dropAfterBytes();

private:
    bool start(const QStringList &arguments);
    QByteArray controlReply(const QByteArray &command);

    // Holds every catalogue and log this test writes; all of it goes when the object is destroyed.
    QTemporaryDir m_dir;
    // Catalogue made once in initTestCase() with 150 songs and seed 3, shared by the tests that
    // start the device with --data.
    QString m_data;
    // Reused by every test through start(); cleanup() makes sure it has stopped before the next
    // test.
    QProcess m_process;
};

void TestDevSimProcess::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_data = m_dir.filePath(QStringLiteral("data"));
    QString error;
    // generateCatalogue reports its failure through error, which is printed when the check fails.
    QVERIFY2(generateCatalogue(m_data, 150, 3, &error), qPrintable(error));
}

void TestDevSimProcess::cleanup()
{
    // A test that ends early on a failed check leaves the program running; killing it here lets
    // the next start() bind the same address.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool TestDevSimProcess::start(const QStringList &arguments)
{
    m_process.setProgram(QStringLiteral(VYN_DEVSIM_BINARY));
    // --bind always comes first and the test's own arguments follow; with forwarded errors,
    // diagnostics reach the test output while standard output stays readable here.
    m_process.setArguments(QStringList{QStringLiteral("--bind"), kDevice.toString()} + arguments);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return false;
    // The program announces readiness with a line beginning "listening", so nothing connects
    // before that; the long per-read wait leaves room for work done before the line, such as
    // generating a missing catalogue.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(20000))
            return false;
    }
    return m_process.readLine().startsWith("listening");
}

QByteArray TestDevSimProcess::controlReply(const QByteArray &command)
{
    // Each command is one line and is answered with exactly one line, trimmed of its line end; an
    // empty result on timeout fails any comparison with "ok".
    m_process.write(command + '\n');
    // The program is served by its own loop; ours only waits for output.
    if (!QTest::qWaitFor([this] { return m_process.canReadLine(); }, 5000))
        return QByteArray();
    return m_process.readLine().trimmed();
}

void TestDevSimProcess::generateWritesTheLibrarysCatalogue_data()
{
    QTest::addColumn<QStringList>("tableOption");
    QTest::addColumn<int>("table");
    // Giving no option must produce the plain table, the same as asking for it by name.
    QTest::newRow("default") << QStringList{} << int(catgen::LyricsTable::Plain);
    QTest::newRow("keyed") << QStringList{"--lyrics-table", "keyed"}
                           << int(catgen::LyricsTable::Keyed);
    QTest::newRow("plain") << QStringList{"--lyrics-table", "plain"}
                           << int(catgen::LyricsTable::Plain);
}

void TestDevSimProcess::generateWritesTheLibrarysCatalogue()
{
    QFETCH(QStringList, tableOption);
    QFETCH(int, table);
    // The data tag gives each row its own output folder, so rows do not overwrite each other.
    const QString out = m_dir.filePath(QStringLiteral("generated") + QTest::currentDataTag());
    // With --generate the program only writes the catalogue and must exit with code 0.
    QCOMPARE(QProcess::execute(QStringLiteral(VYN_DEVSIM_BINARY),
                               QStringList{"--generate", "40", "--out", out, "--seed", "9"} +
                                   tableOption),
             0);
    QString error;
    const QString reference = m_dir.filePath(QStringLiteral("reference") + QTest::currentDataTag());
    // The library, run with the same song count and seed, must produce byte-identical files.
    QVERIFY2(generateCatalogue(reference, 40, 9, &error, catgen::LyricsTable(table)),
             qPrintable(error));
    QCOMPARE(readFile(out + "/content.db"), readFile(reference + "/content.db"));
    QCOMPARE(readFile(out + "/alternate.txt"), readFile(reference + "/alternate.txt"));
}

void TestDevSimProcess::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Each row is one malformed command line; every one must be refused with exit code 2 and a
    // message starting with the program's name.
    QTest::newRow("songs not a number") << QStringList{"--songs", "many"};
    QTest::newRow("firmware of two parts") << QStringList{"--firmware", "3.4"};
    QTest::newRow("bind not an address") << QStringList{"--bind", "karaoke"};
    QTest::newRow("generate without out") << QStringList{"--generate", "5"};
    QTest::newRow("time scale zero") << QStringList{"--time-scale", "0"};
    QTest::newRow("unknown option") << QStringList{"--loud"};
    QTest::newRow("unknown lyrics table") << QStringList{"--lyrics-table", "sorted"};
}

void TestDevSimProcess::badArguments()
{
    QFETCH(QStringList, arguments);
    QProcess p;
    // Merged channels find the message whichever stream it is written to.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(VYN_DEVSIM_BINARY), arguments);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 2);
    QVERIFY(p.readAll().startsWith("vyn-devsim: "));
}

void TestDevSimProcess::generatesMissingCatalogueAndTakesVersions()
{
    // This folder does not exist yet, so the program has to create the catalogue itself.
    const QString data = m_dir.filePath(QStringLiteral("empty"));
    QVERIFY(start({"--data", data, "--songs", "120", "--firmware", "3.2.5", "--protocol-version",
                   "0x00040001"}));
    QString error;
    const QString reference = m_dir.filePath(QStringLiteral("reference120"));
    // The reference uses seed 1, the seed the program is expected to use for a catalogue it
    // generates on its own.
    QVERIFY2(generateCatalogue(reference, 120, 1, &error), qPrintable(error));
    QCOMPARE(readFile(data + "/content.db"), readFile(reference + "/content.db"));

    LineClient c;
    QVERIFY(c.connectTo(kDevice));
    // The firmware version from the command line is reported in the fwinfo reply.
    QCOMPARE(c.ask("fwinfo", "fwinfo"), QByteArray("fwinfo VYN-SIM devsim 3.2.5"));
    QUdpSocket udp;
    QVERIFY(udp.bind(QHostAddress(QHostAddress::LocalHost), 0));
    // The device answers this datagram on UDP port 2201, and its reply carries the protocol
    // version as a little-endian 32-bit value at byte 56.
    udp.writeDatagram(QByteArray::fromHex("ABAAACAA0000000000000000"), kDevice, 2201);
    QVERIFY(QTest::qWaitFor([&udp] { return udp.hasPendingDatagrams(); }, 5000));
    // The buffer is sized to the whole pending datagram, so nothing is cut off.
    QByteArray reply(int(udp.pendingDatagramSize()), '\0');
    udp.readDatagram(reply.data(), reply.size());
    QCOMPARE(qFromLittleEndian<quint32>(reply.constData() + 56), quint32(0x00040001));
}

void TestDevSimProcess::logRecordsEveryLine()
{
    const QString log = m_dir.filePath(QStringLiteral("received.log"));
    QVERIFY(start({"--data", m_data, "--log", log}));
    LineClient c;
    QVERIFY(c.connectTo(kDevice));
    // Trailing spaces, an empty line and a tab must all be logged exactly as sent.
    const QByteArrayList sent = {"fwinfo",
                                 "player-play 7 0 0 2 lines:2 ",
                                 "reserve-modify 4 lines 4",
                                 "blacklist-add 5 9 ",
                                 "",
                                 "two\twords",
                                 "counter"};
    for (const QByteArray &line : sent)
        c.send(line);
    // A bare line feed ends a line too.
    c.socket().write("top-list\n");
    QVERIFY(!c.waitFor("top-list").isEmpty());

    const QByteArrayList logged = readFile(log).split('\n');
    QCOMPARE(logged.size(), sent.size() + 2); // and the empty piece after the last line end
    const QRegularExpression stamp(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} $"));
    QByteArray previous;
    // Entry i holds sent line i, and entry sent.size() holds top-list; each begins with a
    // 24-character stamp: 10 for the date, 1 for T, 8 for the time, 4 for the milliseconds, and a
    // space.
    for (int i = 0; i <= sent.size(); ++i) {
        const QByteArray &entry = logged.at(i);
        const QByteArray time = entry.left(24);
        QVERIFY2(stamp.match(QString::fromLatin1(time)).hasMatch(), entry.constData());
        QCOMPARE(entry.mid(24), i < sent.size() ? sent.at(i) : QByteArray("top-list"));
        // Stamps of this fixed form sort as strings in time order, so they must never go
        // backwards.
        QVERIFY(time >= previous);
        previous = time;
    }
}

void TestDevSimProcess::controlOnStandardInput()
{
    QVERIFY(start({"--data", m_data}));
    LineClient c;
    QVERIFY(c.connectTo(kDevice));
    QVERIFY(!c.ask("fwinfo", "fwinfo").isEmpty());
    // send makes the device emit the given line verbatim, tabs included, which the client then
    // receives.
    QCOMPARE(controlReply("send player-state-long\trunning\t12"), QByteArray("ok"));
    QCOMPARE(c.waitFor("player-state-long"), QByteArray("player-state-long\trunning\t12"));
    // An unknown command and a bad argument are both answered with a line starting "error ".
    QVERIFY(controlReply("shout").startsWith("error "));
    QVERIFY(controlReply("overrun lots").startsWith("error "));
    // While silent the device answers nothing, and quietFor checks that no reply arrives for 150
    // ms.
    QCOMPARE(controlReply("silent"), QByteArray("ok"));
    c.send("counter");
    QVERIFY(c.quietFor(150));
    QCOMPARE(controlReply("resume"), QByteArray("ok"));
    QVERIFY(!c.ask("counter", "counter").isEmpty());
    // drop closes the client connection but leaves the program running; quit then ends it with a
    // normal exit and code 0.
    QCOMPARE(controlReply("drop"), QByteArray("ok"));
    QVERIFY(c.waitForDisconnected());
    QCOMPARE(controlReply("quit"), QByteArray("ok"));
    QVERIFY(QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; }, 5000));
    QCOMPARE(m_process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_process.exitCode(), 0);
}

void TestDevSimProcess::controlPort()
{
    // --not-karaoke makes the device refuse player-stop; port 2299 accepts control commands as
    // standard input does, with one reply line each.
    QVERIFY(start({"--data", m_data, "--control", "2299", "--not-karaoke"}));
    LineClient c;
    QVERIFY(c.connectTo(kDevice));
    QCOMPARE(c.ask("player-stop", "error"), QByteArray("error command-denied-in-non-karaoke-mode"));
    QTcpSocket control;
    control.connectToHost(kDevice, 2299);
    QVERIFY(control.waitForConnected(5000));
    control.write("karaoke on\n");
    QVERIFY(QTest::qWaitFor([&control] { return control.canReadLine(); }, 5000));
    QCOMPARE(control.readLine(), QByteArray("ok\n"));
    // After karaoke on, player-stop must pass without an error; the counter reply shows that the
    // device has dealt with both lines.
    c.send("player-stop");
    c.send("counter");
    QVERIFY(c.waitFor("counter").startsWith("counter "));
    QVERIFY(!c.buffer().contains("error"));
}

void TestDevSimProcess::dropAfterBytes()
{
    // The first dbsync transfer is cut after 700 bytes.
    QVERIFY(start({"--data", m_data, "--drop-after-bytes", "700"}));
    const QByteArray file = readFile(m_data + "/content.db");
    LineClient c;
    QVERIFY(c.connectTo(kDevice));
    c.send("dbsync");
    QVERIFY(c.waitForDisconnected());
    // The bytes that arrived before the cut are exactly the first 700 bytes of the file.
    QCOMPARE(c.readRaw(file.size(), 0), file.left(700));
    // Only the first transfer breaks.
    LineClient again;
    QVERIFY(again.connectTo(kDevice));
    again.send("dbsync");
    // The second client gets the whole file, so the cut happened only once.
    QCOMPARE(again.readRaw(file.size()), file);
}

QTEST_GUILESS_MAIN(TestDevSimProcess)
#include "tst_devsim_process.moc"

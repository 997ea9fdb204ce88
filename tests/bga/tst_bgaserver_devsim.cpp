// The background audio server with a device that really fetches: the
// simulated device runs as a child process on 127.0.0.43, the application's
// device adapter talks to it, and the server's "bga-play-url" makes the
// device connect back from its own address and read the file.  The device
// reports the bytes it got, and their SHA-1, in its log and on request.
// Runs inside the test's own network namespace.

#include "bgaserver.h"
#include "vyndevicecontrol.h"
#include "vynapi.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/prctl.h>

namespace {

// The simulated device binds this loopback address through --bind and the adapter is pointed at
// it, so the device's fetches come from an address other than 127.0.0.1.
const QString deviceAddress = QStringLiteral("127.0.0.43");

// Builds deterministic bytes that differ by seed, so two files of the same size still get
// different SHA-1s. For example, size 3 with seed 1 gives 1, 8 and 15. The i / 331 term shifts the
// pattern every 331 bytes, so it does not simply repeat every 256 bytes.
QByteArray contentOf(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed + i / 331) & 0xff);
    return bytes;
}

// Returns lowercase hex, the form concatenated after "sha1=" and compared with the device's log
// lines and status replies.
QByteArray sha1Of(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

// A missing or unreadable file yields an empty array instead of failing, so fetchesLogged finds no
// lines and the surrounding QTRY keeps polling.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stops the whole run when the file can't be written in full, because every later size and hash
// comparison depends on the exact content.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the test file");
}

// The device as a child process that dies with the test, steered through
// its standard input.
class DeviceProcess : public QProcess
{
public:
    // Asks the device to quit over its standard input, and kills it if it is still running after 3
    // s. Members are destroyed in reverse order, so the server and the adapter go first and the
    // temporary directory goes last, after the child has ended.
    ~DeviceProcess() override
    {
        if (state() == NotRunning)
            return;
        write("quit\n");
        if (!waitForFinished(3000)) {
            kill();
            waitForFinished(3000);
        }
    }

    // Returns false on a timeout, or when the process ended without a complete line left. A
    // partial line without a newline never counts. The returned line is trimmed, so the newline is
    // not part of it.
    bool waitForLine(QByteArray *line, int timeoutMs)
    {
        // The test's own loop keeps turning meanwhile: the adapter and the
        // server live on it.
        if (!QTest::qWaitFor([this] { return canReadLine() || state() == NotRunning; },
                             timeoutMs) ||
            !canReadLine())
            return false;
        *line = readLine().trimmed();
        return true;
    }

    // Sends one command and takes whatever line comes next on standard output as its reply. An
    // empty array means no line arrived within 5 s.
    QByteArray control(const QByteArray &command)
    {
        write(command + '\n');
        QByteArray reply;
        return waitForLine(&reply, 5000) ? reply : QByteArray();
    }

protected:
    // Runs in the child between fork and exec. PR_SET_PDEATHSIG has the kernel SIGKILL the device
    // if the test process dies without running the destructor.
    void setupChildProcess() override { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }
};

} // namespace

// A single device process and a single adapter are set up in initTestCase and shared by every test
// function. init gives each function a fresh server and an empty event list.
class TestBgaServerDevsim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void deviceFetchesWholeFile();
    void playlistStreamsFileAfterFile();
    void playbackControlsReachDevice();

private:
    // The device's background player: "ok bga STATE BYTES SHA1 ...".
    QByteArray deviceStatus() { return devsim.control("bga-status"); }
    // The device's log lines of ended fetches, since the test began.
    QByteArrayList fetchesLogged() const;

    QTemporaryDir dir;
    QString logPath;
    // Holds the log's size when the current test function began. fetchesLogged reads only past
    // this offset, so fetches from earlier functions are not counted.
    qint64 logStart = 0;
    DeviceProcess devsim;
    std::unique_ptr<VynDeviceControl> device;
    std::unique_ptr<BGAServer> server;
    // Holds the server's signals in the order they were emitted: "current/total" for progress,
    // "finished", and "error: " followed by the message.
    QStringList events;
};

void TestBgaServerDevsim::initTestCase()
{
#ifndef VYN_DEVSIM_PATH
    QSKIP("the simulated device is not part of this build");
#else
    QVERIFY(dir.isValid());
    const QString clientData = dir.filePath(QStringLiteral("client"));
    QVERIFY(QDir().mkpath(clientData));
    logPath = dir.filePath(QStringLiteral("device.log"));

    // The device's stderr goes straight to the test's stderr, while its stdout stays readable for
    // waitForLine and control.
    devsim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    devsim.start(QStringLiteral(VYN_DEVSIM_PATH),
                 {QStringLiteral("--bind"), deviceAddress, QStringLiteral("--data"),
                  dir.filePath(QStringLiteral("device")), QStringLiteral("--songs"),
                  QStringLiteral("40"), QStringLiteral("--state-interval"),
                  QStringLiteral("600000"), QStringLiteral("--log"), logPath});
    QVERIFY2(devsim.waitForStarted(5000), qPrintable(devsim.errorString()));
    QByteArray line;
    // The device's first stdout line must start with "listening" before the adapter may connect.
    // Starting up is given up to 20 s.
    QVERIFY(devsim.waitForLine(&line, 20000));
    QVERIFY2(line.startsWith("listening"), line.constData());

    device = std::make_unique<VynDeviceControl>(clientData);
    device->setIpAddress(deviceAddress);
    device->connect();
    QTRY_COMPARE_WITH_TIMEOUT(device->state(), int(VYN_STATE_ONLINE), 15000);
    // On loopback the computer's end of the control connection is
    // 127.0.0.1, not the device's address.
    QVERIFY(!device->clientIpAddress().isEmpty());
#endif
}

void TestBgaServerDevsim::init()
{
    events.clear();
    // QFileInfo reports 0 for a log that doesn't exist yet, so the first function reads from the
    // start of the log.
    logStart = QFileInfo(logPath).size();
    // Each test function gets a new server bound to the shared adapter. cleanup destroys it, so no
    // transfer carries over into the next function.
    server = std::make_unique<BGAServer>();
    server->setDevice(*device);
    connect(server.get(), &BGAServer::progress, this, [this](qlonglong current, qlonglong total) {
        events << QStringLiteral("%1/%2").arg(current).arg(total);
    });
    connect(server.get(), &BGAServer::finished, this,
            [this] { events << QStringLiteral("finished"); });
    connect(server.get(), &BGAServer::error, this,
            [this](const QString &message) { events << QStringLiteral("error: ") + message; });
}

void TestBgaServerDevsim::cleanup()
{
    server.reset();
}

void TestBgaServerDevsim::cleanupTestCase()
{
    // device is still null when initTestCase was skipped or failed before creating the adapter.
    if (device)
        device->disconnect();
}

// Strips the time prefix from each line and keeps only lines for ended fetches. Each kept line is
// cut before " reads=". For example, "TIME bga-received 100000 bytes sha1=H reads=N" becomes
// "bga-received 100000 bytes sha1=H". A line without a space or without " reads=" is kept whole,
// because indexOf returns -1.
QByteArrayList TestBgaServerDevsim::fetchesLogged() const
{
    QByteArrayList fetches;
    const QByteArrayList lines = readFile(logPath).mid(int(logStart)).split('\n');
    for (const QByteArray &line : lines) {
        // Each line is the time, a space, then what was logged.
        const QByteArray text = line.mid(line.indexOf(' ') + 1);
        if (text.startsWith("bga-received ") || text.startsWith("bga-aborted ") ||
            text.startsWith("bga-failed "))
            fetches << text.left(text.indexOf(" reads="));
    }
    return fetches;
}

void TestBgaServerDevsim::deviceFetchesWholeFile()
{
    const QByteArray content = contentOf(100000, 1);
    const QString path = dir.filePath(QStringLiteral("song.mp3"));
    writeFile(path, content);

    server->start({{QStringLiteral("filepath"), path}});

    // "finished" means the server has sent every byte. The device may log its fetch later, so the
    // log is checked with its own retry.
    QTRY_COMPARE_WITH_TIMEOUT(events.count(QStringLiteral("finished")), 1, 10000);
    QCOMPARE(events.last(), QStringLiteral("finished"));
    QCOMPARE(events.at(events.size() - 2), QStringLiteral("100000/100000"));
    QCOMPARE(events.filter(QStringLiteral("error")).size(), 0);

    const QByteArray expected = "bga-received 100000 bytes sha1=" + sha1Of(content);
    QTRY_COMPARE_WITH_TIMEOUT(fetchesLogged(), QByteArrayList{expected}, 10000);
    const QByteArray status = deviceStatus();
    QVERIFY2(status.startsWith("ok bga playing 100000 " + sha1Of(content) + ' '),
             status.constData());
    QVERIFY2(status.endsWith(" fetch=received"), status.constData());
}

void TestBgaServerDevsim::playlistStreamsFileAfterFile()
{
    const QDir folder(dir.filePath(QStringLiteral("music")));
    QVERIFY(folder.mkpath(QStringLiteral("more")));
    writeFile(folder.filePath(QStringLiteral("a.mp3")), contentOf(100000, 2));
    writeFile(folder.filePath(QStringLiteral("b.WAV")), contentOf(70000, 3));
    writeFile(folder.filePath(QStringLiteral("more/c.ogg")), contentOf(3000, 4));
    writeFile(folder.filePath(QStringLiteral("notes.txt")), contentOf(500, 5));

    // The folder holds four files, including one in a subfolder and one with an upper-case
    // extension. Exactly three of them must be listed.
    const QVariantList playlist = server->buildFileList({QUrl::fromLocalFile(folder.path())});
    QCOMPARE(playlist.size(), 3);

    // Like the player view: the next file once the last one is sent.
    QByteArrayList expected;
    for (int i = 0; i < playlist.size(); ++i) {
        const QVariantMap item = playlist.at(i).toMap();
        const QByteArray content = readFile(item.value(QStringLiteral("filepath")).toString());
        expected << "bga-received " + QByteArray::number(content.size()) +
                        " bytes sha1=" + sha1Of(content);
        server->start(item);
        // The loop waits for this file's "finished" before starting the next, so transfers never
        // overlap.
        QTRY_COMPARE_WITH_TIMEOUT(events.count(QStringLiteral("finished")), i + 1, 10000);
    }

    QTRY_COMPARE_WITH_TIMEOUT(fetchesLogged(), expected, 10000);
    QCOMPARE(events.filter(QStringLiteral("error")).size(), 0);
    for (const QString &total : {QStringLiteral("100000/100000"), QStringLiteral("70000/70000"),
                                 QStringLiteral("3000/3000")})
        QVERIFY2(events.contains(total), qPrintable(total));
}

void TestBgaServerDevsim::playbackControlsReachDevice()
{
    const QString path = dir.filePath(QStringLiteral("short.mp3"));
    writeFile(path, contentOf(2000, 6));
    server->start({{QStringLiteral("filepath"), path}});
    QTRY_COMPARE_WITH_TIMEOUT(events.count(QStringLiteral("finished")), 1, 10000);

    // A status reads "ok bga STATE BYTES SHA1 volume=N ...", so field 2 is the state and field 5
    // the volume. value() returns an empty array for a missing field, so a missing reply fails the
    // comparison instead of crashing.
    const auto field = [this](int index) { return deviceStatus().split(' ').value(index); };
    server->setVolume(35);
    server->pause();
    QTRY_COMPARE_WITH_TIMEOUT(field(2), QByteArray("paused"), 5000);
    // This is checked without retry, once the pause is visible, because the volume was set before
    // the pause was requested.
    QCOMPARE(field(5), QByteArray("volume=35"));
    server->resume();
    QTRY_COMPARE_WITH_TIMEOUT(field(2), QByteArray("playing"), 5000);
    server->stop();
    QTRY_COMPARE_WITH_TIMEOUT(field(2), QByteArray("stopped"), 5000);
}

// Uses a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestBgaServerDevsim)
#include "tst_bgaserver_devsim.moc"

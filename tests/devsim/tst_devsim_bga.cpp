// The simulated device's background music player, run in this process: it
// fetches streams from local servers on loopback, from its own address,
// keeps count and hash of what arrived, and refuses every address but
// loopback and the sender's without touching the network.

#include "devsimclient.h"

#include "simbgaplayer.h"
#include "simdevice.h"
#include "simserver.h"

#include <QCryptographicHash>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// The device's address in this file. The stream sources must see it as the connecting peer.
const QHostAddress kDevice(QStringLiteral("127.0.0.205"));
// The status of a device that has fetched nothing: stopped, 0 bytes, "-" for the hash, volume 80,
// no reads and fetch none.
const QByteArray kIdle("ok bga stopped 0 - volume=80 reads=0 fetch=none");

// Each byte is the low eight bits of i*31 + seed + i/509. With seed 0, byte 1 is 31 and byte 509
// is (15779 + 1) & 0xff = 164. The i/509 term shifts the pattern so it does not repeat every 256
// bytes.
QByteArray contentOf(int size, int seed = 0)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed + i / 509) & 0xff);
    return bytes;
}

// Lowercase hex, the form the status and log lines use.
QByteArray sha1Of(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The computer's side: serves content to whoever connects, then closes the
// connection, or keeps it open when told to hold.
class StreamSource : public QObject
{
public:
    // Listens on a port the system picks. For every connection it notes the peer, keeps the socket
    // and writes all the content, then closes unless hold is set. ended turns true once a
    // connection has disconnected.
    StreamSource(const QByteArray &content, bool hold = false,
                 const QHostAddress &address = QHostAddress::LocalHost)
        : m_content(content)
        , m_hold(hold)
    {
        m_server.listen(address, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                peers << s->peerAddress();
                // Only the latest connection is kept. streamEndedBeforeNextUrlCountsWhole writes
                // more through it later.
                socket = s;
                connect(s, &QTcpSocket::disconnected, this, [this] { ended = true; });
                s->write(m_content);
                if (!m_hold)
                    s->disconnectFromHost();
            }
        });
    }

    QByteArray url() const
    {
        return "tcp://" + m_server.serverAddress().toString().toLatin1() + ':' +
               QByteArray::number(m_server.serverPort());
    }

    QList<QHostAddress> peers;
    QTcpSocket *socket = nullptr;
    bool ended = false;

private:
    QTcpServer m_server;
    QByteArray m_content;
    bool m_hold;
};

} // namespace

// init starts a fresh device with an empty log before every row, and cleanup destroys it
// afterwards.
class TestDevSimBga : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { m_server.reset(); }

    void fetchesWholeStream_data();
    void fetchesWholeStream();
    void refusedUrls_data();
    void refusedUrls();
    void urlRule_data();
    void urlRule();
    void playbackControls_data();
    void playbackControls();
    void runningFetchLeft_data();
    void runningFetchLeft();
    void streamEndedBeforeNextUrlCountsWhole();
    void unreachableSourceFails();

private:
    bool startDevice();
    // Read through the control channel. After "ok bga" come the state, the byte count, the hash,
    // then volume=, reads= and fetch=.
    QByteArray status() { return m_server->control("bga-status"); }
    // Polls the status for up to 10 s until it ends with " fetch=" followed by the word.
    bool waitForFetch(const QByteArray &word);
    // The lines the device answered to commands, up to the reply of a
    // closing "counter" request (left out).
    QByteArrayList repliesTo(LineClient &client, const QByteArrayList &commands);
    QByteArray log() const { return readFile(m_logPath); }

    QTemporaryDir m_dir;
    QString m_logPath;
    std::unique_ptr<SimServer> m_server;
};

void TestDevSimBga::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestDevSimBga::init()
{
    // Removing the log first means the checks see only this row's lines.
    m_logPath = m_dir.filePath(QStringLiteral("received.log"));
    QFile::remove(m_logPath);
    QVERIFY(startDevice());
}

bool TestDevSimBga::startDevice()
{
    SimOptions options;
    options.bind = kDevice;
    options.dataDir = m_dir.filePath(QStringLiteral("data"));
    options.songs = 100;
    options.logFile = m_logPath;
    m_server = std::make_unique<SimServer>(options);
    QString error;
    if (!m_server->start(&error)) {
        qWarning("%s", qPrintable(error));
        m_server.reset();
    }
    return m_server != nullptr;
}

bool TestDevSimBga::waitForFetch(const QByteArray &word)
{
    return QTest::qWaitFor([&] { return status().endsWith(" fetch=" + word); }, 10000);
}

// Replies come in order and counter is answered, so the lines before counter's reply are exactly
// the commands' replies. Commands that work answer nothing.
QByteArrayList TestDevSimBga::repliesTo(LineClient &client, const QByteArrayList &commands)
{
    for (const QByteArray &command : commands)
        client.send(command);
    client.send("counter");
    QByteArrayList replies;
    QByteArray line;
    // Stops at counter's reply, or when nextLine fails.
    while (client.nextLine(&line) && !line.startsWith("counter"))
        replies << line;
    return replies;
}

void TestDevSimBga::fetchesWholeStream_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("source");
    QTest::newRow("empty stream") << 0 << "127.0.0.1";
    QTest::newRow("one byte") << 1 << "127.0.0.1";
    QTest::newRow("100000 bytes") << 100000 << "127.0.0.1";
    QTest::newRow("4 MiB in many reads") << 4 * 1024 * 1024 << "127.0.0.1";
    QTest::newRow("another loopback address") << 70000 << "127.0.0.77";
}

void TestDevSimBga::fetchesWholeStream()
{
    QFETCH(int, size);
    QFETCH(QString, source);
    // The size doubles as the seed, so each row streams different bytes.
    const QByteArray content = contentOf(size, size);
    StreamSource computer(content, false, QHostAddress(source));
    LineClient c;
    QVERIFY(c.connectTo(kDevice));

    // Taken silently, like every command that works.
    QCOMPARE(repliesTo(c, {"bga-play-url " + computer.url()}), QByteArrayList());
    QVERIFY(waitForFetch("received"));

    // The computer saw the device's own address, once.
    QCOMPARE(computer.peers, QList<QHostAddress>{kDevice});
    // Split on spaces, fields 0 to 5 are the fixed words, the count, the hash and the volume.
    const QByteArrayList fields = status().split(' ');
    QCOMPARE(fields.mid(0, 6), QByteArrayList({"ok", "bga", "playing", QByteArray::number(size),
                                               sha1Of(content), "volume=80"}));
    // mid(6) drops "reads=".
    const int reads = fields.at(6).mid(6).toInt();
    QVERIFY(size == 0 ? reads == 0 : reads >= 1);
    if (size > 1024 * 1024)
        QVERIFY2(reads > 1, "a large stream arrives in several reads");
    // Ending the match with '\n' keeps reads=1 from matching reads=12.
    QVERIFY(log().contains(" bga-received " + QByteArray::number(size) + " bytes sha1=" +
                           sha1Of(content) + " reads=" + QByteArray::number(reads) + '\n'));
}

void TestDevSimBga::refusedUrls_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::newRow("private network") << QByteArray("tcp://192.168.1.10:5000");
    QTest::newRow("public address") << QByteArray("tcp://8.8.8.8:53");
    QTest::newRow("any address") << QByteArray("tcp://0.0.0.0:5000");
    QTest::newRow("broadcast") << QByteArray("tcp://255.255.255.255:5000");
    QTest::newRow("multicast") << QByteArray("tcp://239.0.0.1:5000");
    // 010 is read as decimal 10, giving 10.0.0.1. That is neither loopback nor the sender, so it
    // is refused.
    QTest::newRow("leading zero read as decimal") << QByteArray("tcp://010.0.0.1:5000");
    QTest::newRow("host name") << QByteArray("tcp://localhost:5000");
    QTest::newRow("IPv6 loopback") << QByteArray("tcp://[::1]:5000");
    // Only four dotted octets are accepted.
    QTest::newRow("short address") << QByteArray("tcp://127.1:5000");
    QTest::newRow("octet too big") << QByteArray("tcp://127.0.0.256:5000");
    QTest::newRow("other scheme") << QByteArray("http://127.0.0.1:5000");
    QTest::newRow("no port") << QByteArray("tcp://127.0.0.1");
    QTest::newRow("port zero") << QByteArray("tcp://127.0.0.1:0");
    QTest::newRow("port too big") << QByteArray("tcp://127.0.0.1:65536");
    QTest::newRow("path after the port") << QByteArray("tcp://127.0.0.1:5000/song.mp3");
    QTest::newRow("user part") << QByteArray("tcp://me@127.0.0.1:5000");
    // Exactly one word may follow the command.
    QTest::newRow("two words") << QByteArray("tcp://127.0.0.1:5000 tcp://127.0.0.1:5001");
    QTest::newRow("missing") << QByteArray();
}

void TestDevSimBga::refusedUrls()
{
    QFETCH(QByteArray, url);
    LineClient c;
    QVERIFY(c.connectTo(kDevice));
    // A missing URL sends the bare command.
    const QByteArray command = url.isEmpty() ? QByteArray("bga-play-url") : "bga-play-url " + url;
    QCOMPARE(repliesTo(c, {command}), QByteArrayList{"error invalid-parameter"});
    // No fetch was begun at all, so nothing was sent anywhere.
    QCOMPARE(status(), kIdle);
    for (const char *end : {" bga-received ", " bga-aborted ", " bga-failed "})
        QVERIFY(!log().contains(end));
}

// The rows give the URL, the sender's address, and the host and port that readUrl should yield.
void TestDevSimBga::urlRule_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("host"); // empty when refused
    QTest::addColumn<int>("port");
    QTest::newRow("loopback") << QByteArray("tcp://127.0.0.1:4000") << "127.0.0.1"
                              << "127.0.0.1" << 4000;
    QTest::newRow("any 127 address, any sender")
        << QByteArray("tcp://127.9.8.7:65535") << "192.168.1.20"
        << "127.9.8.7" << 65535;
    QTest::newRow("the sender's address") << QByteArray("tcp://192.168.1.20:4000") << "192.168.1.20"
                                          << "192.168.1.20" << 4000;
    QTest::newRow("the sender seen as IPv6")
        << QByteArray("tcp://192.168.1.20:4000") << "::ffff:192.168.1.20"
        << "192.168.1.20" << 4000;
    QTest::newRow("the sender's neighbour")
        << QByteArray("tcp://192.168.1.21:4000") << "192.168.1.20"
        << "" << 0;
    // An empty string gives a null sender, so only 127 addresses can pass.
    QTest::newRow("no sender") << QByteArray("tcp://192.168.1.20:4000") << ""
                               << "" << 0;
    // Leading zeros in the port are read as decimal, so 00080 gives 80.
    QTest::newRow("port with leading zeros") << QByteArray("tcp://127.0.0.1:00080") << ""
                                             << "127.0.0.1" << 80;
}

void TestDevSimBga::urlRule()
{
    QFETCH(QByteArray, url);
    QFETCH(QString, sender);
    QFETCH(QString, host);
    QFETCH(int, port);
    // readUrl is static and is called directly, without a device or network. Its out-parameters
    // start at values no row expects, so a refusal must leave them untouched.
    QHostAddress address(QStringLiteral("1.2.3.4"));
    quint16 number = 9;
    const bool allowed = SimBgaPlayer::readUrl(url, QHostAddress(sender), &address, &number);
    QCOMPARE(allowed, !host.isEmpty());
    if (allowed) {
        QCOMPARE(address, QHostAddress(host));
        QCOMPARE(int(number), port);
    } else {
        QCOMPARE(address, QHostAddress(QStringLiteral("1.2.3.4")));
        QCOMPARE(int(number), 9);
    }
}

void TestDevSimBga::playbackControls_data()
{
    QTest::addColumn<QByteArrayList>("commands");
    QTest::addColumn<QByteArrayList>("replies");
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<int>("volume");
    // none: commands that work add no reply lines.
    const QByteArrayList none;
    const QByteArray bad("error invalid-parameter");
    // %1 stands for the URL of a short stream.
    QTest::newRow("pause while stopped")
        << QByteArrayList{"bga-pause"} << none << QByteArray("stopped") << 80;
    QTest::newRow("resume while stopped")
        << QByteArrayList{"bga-resume"} << none << QByteArray("stopped") << 80;
    QTest::newRow("play") << QByteArrayList{"bga-play-url %1"} << none << QByteArray("playing")
                          << 80;
    QTest::newRow("pause") << QByteArrayList{"bga-play-url %1", "bga-pause"} << none
                           << QByteArray("paused") << 80;
    QTest::newRow("pause twice") << QByteArrayList{"bga-play-url %1", "bga-pause", "bga-pause"}
                                 << none << QByteArray("paused") << 80;
    QTest::newRow("resume") << QByteArrayList{"bga-play-url %1", "bga-pause", "bga-resume"} << none
                            << QByteArray("playing") << 80;
    QTest::newRow("stop while paused") << QByteArrayList{"bga-play-url %1", "bga-pause", "bga-stop"}
                                       << none << QByteArray("stopped") << 80;
    QTest::newRow("new URL while paused")
        << QByteArrayList{"bga-play-url %1", "bga-pause", "bga-play-url %1"} << none
        << QByteArray("playing") << 80;
    // A refused URL leaves the paused stream as it was.
    QTest::newRow("refused URL changes nothing")
        << QByteArrayList{"bga-play-url %1", "bga-pause", "bga-play-url tcp://10.1.1.1:80"}
        << QByteArrayList{bad} << QByteArray("paused") << 80;
    QTest::newRow("volume limits")
        << QByteArrayList{"bga-volume 0", "bga-volume 100"} << none << QByteArray("stopped") << 100;
    QTest::newRow("silence") << QByteArrayList{"bga-volume 0"} << none << QByteArray("stopped")
                             << 0;
    // 101 and -1 each draw an error, and the volume stays at the 30 set first.
    QTest::newRow("volume out of range")
        << QByteArrayList{"bga-volume 30", "bga-volume 101", "bga-volume -1"}
        << QByteArrayList{bad, bad} << QByteArray("stopped") << 30;
    QTest::newRow("volume not a number") << QByteArrayList{"bga-volume loud", "bga-volume"}
                                         << QByteArrayList{bad, bad} << QByteArray("stopped") << 80;
}

void TestDevSimBga::playbackControls()
{
    QFETCH(QByteArrayList, commands);
    QFETCH(QByteArrayList, replies);
    QFETCH(QByteArray, state);
    QFETCH(int, volume);
    // Ten bytes, closed after sending, so fetches finish quickly.
    StreamSource computer(contentOf(10));
    LineClient c;
    QVERIFY(c.connectTo(kDevice));
    for (QByteArray &command : commands)
        command.replace("%1", computer.url());
    QCOMPARE(repliesTo(c, commands), replies);
    const QByteArrayList fields = status().split(' ');
    // value() gives an empty array on a short status, so the comparison fails instead of reading
    // past the end.
    QCOMPARE(fields.value(2), state);
    QCOMPARE(fields.value(5), "volume=" + QByteArray::number(volume));
}

void TestDevSimBga::runningFetchLeft_data()
{
    QTest::addColumn<bool>("byStop");
    QTest::newRow("by bga-stop") << true;
    QTest::newRow("by the next URL") << false;
}

void TestDevSimBga::runningFetchLeft()
{
    QFETCH(bool, byStop);
    const QByteArray first = contentOf(1000, 1);
    const QByteArray second = contentOf(300, 2);
    // endless sends 1000 bytes and holds the connection, so the fetch stays receiving until the
    // device leaves it.
    StreamSource endless(first, true);
    StreamSource next(second);
    LineClient c;
    QVERIFY(c.connectTo(kDevice));
    c.send("bga-play-url " + endless.url());
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QByteArray now = status();
            return now.startsWith("ok bga playing 1000 " + sha1Of(first) + " volume=80 ") &&
                   now.endsWith(" fetch=receiving");
        },
        10000));

    // Both ways are accepted silently and must close the held connection.
    QCOMPARE(repliesTo(c, {byStop ? QByteArray("bga-stop") : "bga-play-url " + next.url()}),
             QByteArrayList());
    QTRY_VERIFY(endless.ended);
    // The aborted log line keeps the 1000 bytes and the hash received so far.
    const QByteArray left = " bga-aborted 1000 bytes sha1=" + sha1Of(first) + " reads=";
    QVERIFY(log().contains(left));
    if (byStop) {
        // After a stop, the counts stay, fetch reads aborted, and next was never contacted.
        QVERIFY(status().startsWith("ok bga stopped 1000 " + sha1Of(first) + " volume=80 reads="));
        QVERIFY(status().endsWith(" fetch=aborted"));
        QVERIFY(next.peers.isEmpty());
    } else {
        QVERIFY(waitForFetch("received"));
        QVERIFY(status().startsWith("ok bga playing 300 " + sha1Of(second) + ' '));
        // The abort is logged before the second stream's receipt.
        QVERIFY(log().indexOf(left) < log().indexOf(" bga-received 300 bytes"));
    }
}

void TestDevSimBga::streamEndedBeforeNextUrlCountsWhole()
{
    // The computer sends a whole stream and closes it, then names the next
    // one; the device had not looked at the first connection in between.
    const QByteArray first = contentOf(50000, 3);
    // Empty content with hold keeps the connection open, so the fetch stays receiving until the
    // test writes.
    StreamSource computer(QByteArray(), true);
    StreamSource next(contentOf(10, 4));
    SimDevice *device = m_server->device();
    // handle() runs a command for the given sender and returns its reply lines. An empty list
    // means the command was accepted.
    QCOMPARE(device->handle("bga-play-url " + computer.url(), QHostAddress::LocalHost),
             QList<QByteArray>());
    QTRY_VERIFY(computer.socket && device->bga().fetch() == SimBgaPlayer::Receiving);

    QTcpSocket *s = computer.socket;
    s->write(first);
    // waitForBytesWritten blocks without returning to the event loop, so the device gets no chance
    // to read before the next URL is named.
    while (s->bytesToWrite() > 0)
        QVERIFY(s->waitForBytesWritten(5000));
    s->disconnectFromHost();
    // Loopback delivers as it sends; this only covers a machine so busy that
    // the kernel lags behind.
    QThread::msleep(20);

    // Naming the next URL must first take what is left on the closed connection and count it as
    // received in full, logging no abort.
    QCOMPARE(device->handle("bga-play-url " + next.url(), QHostAddress::LocalHost),
             QList<QByteArray>());
    QVERIFY(log().contains(" bga-received 50000 bytes sha1=" + sha1Of(first)));
    QVERIFY(!log().contains("bga-aborted"));
    QVERIFY(waitForFetch("received"));
    QVERIFY(status().startsWith("ok bga playing 10 "));
}

void TestDevSimBga::unreachableSourceFails()
{
    quint16 closedPort = 0;
    {
        // The probe takes a free port and frees it again when the block ends, so the device's
        // connection finds no listener there.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    LineClient c;
    QVERIFY(c.connectTo(kDevice));
    QCOMPARE(repliesTo(c, {"bga-play-url tcp://127.0.0.1:" + QByteArray::number(closedPort)}),
             QByteArrayList());
    // The connection fails, although the command itself was accepted silently.
    QVERIFY(waitForFetch("failed"));
    // Nothing to play: the player stops.
    QCOMPARE(status(),
             "ok bga stopped 0 " + sha1Of(QByteArray()) + " volume=80 reads=0 fetch=failed");
    // The failure line carries an error text after " error ".
    QVERIFY(log().contains(" bga-failed 0 bytes sha1=" + sha1Of(QByteArray()) + " reads=0 error "));
}

QTEST_GUILESS_MAIN(TestDevSimBga)
#include "tst_devsim_bga.moc"

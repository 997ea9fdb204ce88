// The background audio server end to end on loopback: the address it hands
// the device, one transfer per start on the worker thread, and connections
// from anyone but the device turned away.  Runs inside the test's own
// network namespace; the device is 127.0.0.2, a stranger 127.0.0.3.

#include "bgaserver.h"
#include "fetcher.h"
#include "vyndevicecontrol.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Fetcher binds to these as source addresses, which is how the server sees a device or a stranger.
const QHostAddress deviceAddress(QStringLiteral("127.0.0.2"));
const QHostAddress strangerAddress(QStringLiteral("127.0.0.3"));

// The i/253 term shifts the pattern: i = 0 gives seed, but i = 256 gives (3328 + 1) & 0xff = 1 +
// seed, so the bytes do not repeat every 256 and a misplaced block fails the comparison.
QByteArray contentOf(int size, int seed = 0)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 13 + seed + i / 253) & 0xff);
    return bytes;
}

// start is given just the filepath key.
QVariantMap itemFor(const QString &path)
{
    return {{QStringLiteral("filepath"), path}};
}

} // namespace

class TestBgaServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void deviceFetchesWholeFile();
    void strangerRefusedDeviceServed();
    void nextStartListensAnew();
    void twoStartsAnnounceSameAddress();
    void emptyFileFinishes();
    void missingFileClosesConnectionSilently();
    void transferEnded_data();
    void transferEnded();
    void discoveredDeviceServed();

private:
    QString writeFile(const QString &name, const QByteArray &content);
    // Starts serving path and returns the port of the address announced.
    quint16 serve(const QString &path);

    QTemporaryDir dir;
    std::unique_ptr<VynDeviceControl> device;
    std::unique_ptr<BGAServer> server;
    QStringList events;
};

void TestBgaServer::initTestCase()
{
    QVERIFY(dir.isValid());
    // One device control serves the whole run; init points each fresh server at it.
    device = std::make_unique<VynDeviceControl>(dir.path());
    device->setIpAddress(deviceAddress.toString());
}

void TestBgaServer::init()
{
    events.clear();
    server = std::make_unique<BGAServer>();
    server->setDevice(*device);
    // Progress as current/total, finished and errors are recorded in arrival order for the tests
    // to compare.
    connect(server.get(), &BGAServer::progress, this, [this](qlonglong current, qlonglong total) {
        events << QStringLiteral("%1/%2").arg(current).arg(total);
    });
    connect(server.get(), &BGAServer::finished, this,
            [this] { events << QStringLiteral("finished"); });
    connect(server.get(), &BGAServer::error, this,
            [this](const QString &message) { events << QStringLiteral("error: ") + message; });
}

void TestBgaServer::cleanup()
{
    // Destroying the server ends any transfer it is running.
    server.reset();
}

QString TestBgaServer::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = QDir(dir.path()).filePath(name);
    QFile file(path);
    // qFatal ends the whole run, since no test can go on without its file.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the test file");
    return path;
}

quint16 TestBgaServer::serve(const QString &path)
{
    QSignalSpy announced(server.get(), &BGAServer::urlAnnounced);
    server->start(itemFor(path));
    // Checked right after start, so the announcement must be emitted during the call.
    if (announced.size() != 1)
        return 0;
    // The device is told the computer's address on the control connection;
    // without a connection that part is empty.
    const QString url = announced.first().first().toString();
    const QString prefix = QStringLiteral("tcp://%1:").arg(device->clientIpAddress());
    if (!url.startsWith(prefix))
        return 0;
    bool ok = false;
    // Any mismatch gives 0, which every caller rejects.
    const quint16 port = url.mid(prefix.size()).toUShort(&ok);
    return ok ? port : 0;
}

void TestBgaServer::deviceFetchesWholeFile()
{
    const QByteArray content = contentOf(100000);
    const quint16 port = serve(writeFile(QStringLiteral("song.mp3"), content));
    QVERIFY(port != 0);

    Fetcher fetcher(deviceAddress, port);

    QTRY_VERIFY(fetcher.ended);
    QCOMPARE(fetcher.data.size(), content.size());
    QVERIFY(fetcher.data == content);
    QTRY_COMPARE(events.last(), QStringLiteral("finished"));
    QCOMPARE(events.count(QStringLiteral("finished")), 1);
    QCOMPARE(events.filter(QStringLiteral("error")).size(), 0);
    // The last progress report before finished covers the whole file.
    QCOMPARE(events[events.size() - 2], QStringLiteral("100000/100000"));
}

void TestBgaServer::strangerRefusedDeviceServed()
{
    const QByteArray content = contentOf(100000, 1);
    const quint16 port = serve(writeFile(QStringLiteral("song.mp3"), content));
    QVERIFY(port != 0);

    Fetcher stranger(strangerAddress, port);
    // The stranger's connection is closed without data and without any event.
    QTRY_VERIFY(stranger.ended);
    QVERIFY(stranger.data.isEmpty());
    QVERIFY(events.isEmpty());

    // The one transfer is still there for the device.
    Fetcher fetcher(deviceAddress, port);
    QTRY_VERIFY(fetcher.ended);
    QVERIFY(fetcher.data == content);
    QTRY_COMPARE(events.count(QStringLiteral("finished")), 1);

    // Once the device has its file, nobody else gets in.
    Fetcher late(strangerAddress, port);
    QTRY_VERIFY(late.ended);
    QVERIFY(late.data.isEmpty());
    // After the one transfer the server listens no more, so the connection is refused.
    QCOMPARE(late.lastError, QAbstractSocket::ConnectionRefusedError);
}

void TestBgaServer::nextStartListensAnew()
{
    const QByteArray first = contentOf(5000, 2);
    const QByteArray second = contentOf(7000, 3);
    const quint16 firstPort = serve(writeFile(QStringLiteral("one.mp3"), first));
    QVERIFY(firstPort != 0);
    Fetcher one(deviceAddress, firstPort);
    QTRY_VERIFY(one.ended);
    QVERIFY(one.data == first);
    QTRY_COMPARE(events.count(QStringLiteral("finished")), 1);

    // Each start serves one connection: the old port is shut.
    Fetcher again(deviceAddress, firstPort);
    QTRY_VERIFY(again.ended);
    // The old port refuses outright.
    QCOMPARE(again.lastError, QAbstractSocket::ConnectionRefusedError);

    const quint16 secondPort = serve(writeFile(QStringLiteral("two.mp3"), second));
    QVERIFY(secondPort != 0);
    Fetcher two(deviceAddress, secondPort);
    QTRY_VERIFY(two.ended);
    QVERIFY(two.data == second);
    QTRY_COMPARE(events.count(QStringLiteral("finished")), 2);
    QCOMPARE(events.filter(QStringLiteral("error")).size(), 0);
}

void TestBgaServer::twoStartsAnnounceSameAddress()
{
    const QByteArray later = contentOf(3000, 4);
    QSignalSpy announced(server.get(), &BGAServer::urlAnnounced);
    server->start(itemFor(writeFile(QStringLiteral("first.mp3"), contentOf(2000, 5))));
    server->start(itemFor(writeFile(QStringLiteral("second.mp3"), later)));

    QCOMPARE(announced.size(), 2);
    QCOMPARE(announced[0].first().toString(), announced[1].first().toString());
    const quint16 port = announced[1].first().toString().section(QLatin1Char(':'), -1).toUShort();

    // The file of the last start is the one served.
    Fetcher fetcher(deviceAddress, port);
    QTRY_VERIFY(fetcher.ended);
    QVERIFY(fetcher.data == later);
}

void TestBgaServer::emptyFileFinishes()
{
    const quint16 port = serve(writeFile(QStringLiteral("empty.mp3"), QByteArray()));
    QVERIFY(port != 0);

    Fetcher fetcher(deviceAddress, port);

    QTRY_VERIFY(fetcher.ended);
    QVERIFY(fetcher.data.isEmpty());
    // An empty file finishes with no progress report before it.
    QTRY_COMPARE(events, QStringList{QStringLiteral("finished")});
}

void TestBgaServer::missingFileClosesConnectionSilently()
{
    const quint16 port = serve(QDir(dir.path()).filePath(QStringLiteral("gone.mp3")));
    QVERIFY(port != 0);

    Fetcher fetcher(deviceAddress, port);

    QTRY_VERIFY(fetcher.ended);
    QVERIFY(fetcher.data.isEmpty());
    // Queued signals from the worker are delivered before checking that none came.
    QCoreApplication::processEvents();
    QVERIFY(events.isEmpty());
}

void TestBgaServer::transferEnded_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("by stop") << "stop";
    QTest::newRow("by the next start") << "start";
    QTest::newRow("by the server's end") << "destroy";
}

void TestBgaServer::transferEnded()
{
    QFETCH(QString, how);
    // 32 MiB, so the transfer cannot complete while the fetcher is paused.
    const int size = 32 * 1024 * 1024;
    const QString path = writeFile(QStringLiteral("long.mp3"), contentOf(size, 6));
    const quint16 port = serve(path);
    QVERIFY(port != 0);

    // The device takes a little and then pauses, so the transfer is still
    // running when it is ended.
    Fetcher fetcher(deviceAddress, port);
    fetcher.pause();
    // The first event is a progress report, so the transfer has begun.
    QTRY_VERIFY(!events.isEmpty());

    QElapsedTimer clock;
    clock.start();
    if (how == QLatin1String("stop"))
        server->stop();
    else if (how == QLatin1String("start"))
        QVERIFY(serve(path) != 0);
    else
        server.reset();
    // Each way of ending must return within 5 s even though the worker is blocked on a paused
    // reader.
    QVERIFY2(clock.elapsed() < 5000, "the worker thread lingered");

    fetcher.resume();
    QTRY_VERIFY(fetcher.ended);
    // Fewer bytes than the file means the connection was cut mid-transfer.
    QVERIFY(fetcher.data.size() < size);
    QCoreApplication::processEvents();
    QVERIFY(!events.contains(QStringLiteral("finished")));
    QCOMPARE(events.filter(QStringLiteral("error")).size(), 0);
}

void TestBgaServer::discoveredDeviceServed()
{
    // The client looks for the device at 127.0.0.2 and remembers it; the
    // configured address changes afterwards.  Nothing answers in this
    // namespace, which does not matter here.
    device->connect();
    device->setIpAddress(QStringLiteral("127.0.0.9"));

    const QByteArray content = contentOf(1000, 7);
    const quint16 port = serve(writeFile(QStringLiteral("song.mp3"), content));
    QVERIFY(port != 0);
    Fetcher fetcher(deviceAddress, port);
    QTRY_VERIFY(fetcher.ended);
    const QByteArray got = fetcher.data;

    // The device is restored before the check, since a failing QVERIFY returns at once and later
    // tests share it.
    device->disconnect();
    device->setIpAddress(deviceAddress.toString());
    QVERIFY(got == content);
}

QTEST_GUILESS_MAIN(TestBgaServer)
#include "tst_bgaserver.moc"

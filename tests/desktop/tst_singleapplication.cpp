/*
 * Tests SingleApplication, which guards against a second instance with a shared memory segment
 * under Key. The test process is itself the first instance, built in main with TMPDIR pointing at
 * a private folder, and the helper program singleapp_peer plays a second instance or a crashed
 * one. The helpers below read and write the segment directly, as another process would, to check
 * the one-byte flag, message polling, window activation, starts after a crash, and window
 * placement. Tests that set an activation window clear it again, since the application object
 * outlives each local window.
 */
#include "karsettings.h"
#include "singleapplication.h"

#include <QProcess>
#include <QScreen>
#include <QSharedMemory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <cstring>

#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

const QString Key = QStringLiteral("the only vynmanager instance");

// Attaches read-only and copies the whole segment under its lock; "<no segment>" stands for a
// failed attach.
QByteArray segmentContent()
{
    QSharedMemory peer(Key);
    if (!peer.attach(QSharedMemory::ReadOnly))
        return QByteArray("<no segment>");
    peer.lock();
    const QByteArray content(static_cast<const char*>(peer.constData()), peer.size());
    peer.unlock();
    return content;
}

void writeSegment(const QByteArray& content)
{
    QSharedMemory peer(Key);
    if (!peer.attach())
        return;
    peer.lock();
    // Copies no more than the segment holds: given "1hi\0" and a one-byte segment, only '1' lands.
    std::memcpy(peer.data(), content.constData(), size_t(qMin(peer.size(), content.size())));
    peer.unlock();
}

} // namespace

class TestSingleApplication : public QObject
{
    Q_OBJECT
private slots:
    void firstInstanceOwnsOneByteSegment();
    void sendMessageWithoutOtherInstanceWritesNothing();
    void pollDeliversMessageAndResetsFlag();
    void secondProcessActivatesWindow();
    void activationCanBeSwitchedOff();
    void crashedInstanceDoesNotBlockNextStart();
    void oldSegmentUnderReusedInodeDoesNotUnguardFirstStart();
    void centerWindowStoresGeometry();
    void isMaximizedComparesWithAvailableArea();

private:
    SingleApplication* app() { return static_cast<SingleApplication*>(qApp); }
};

void TestSingleApplication::firstInstanceOwnsOneByteSegment()
{
    QVERIFY(!app()->isRunning());
    QCOMPARE(segmentContent(), QByteArray("0"));
    QVERIFY(!app()->checkForMessage());
}

void TestSingleApplication::sendMessageWithoutOtherInstanceWritesNothing()
{
    // The first instance has no one to send to, so the call fails and the flag is left at 0.
    QVERIFY(!app()->sendMessage(QStringLiteral("hello")));
    QCOMPARE(segmentContent(), QByteArray("0"));
}

void TestSingleApplication::pollDeliversMessageAndResetsFlag()
{
    QSignalSpy spy(app(), &SingleApplication::messageAvailable);
    writeSegment(QByteArray("1hi\0", 4));
    QVERIFY(app()->checkForMessage());
    QCOMPARE(spy.count(), 1);
    // Only the flag fits into the one-byte segment; the text is empty.
    QCOMPARE(spy.at(0).at(0).toString(), QString());
    QCOMPARE(segmentContent(), QByteArray("0"));
    // The poll reset the flag, so a second poll finds nothing and emits no signal.
    QVERIFY(!app()->checkForMessage());
    QCOMPARE(spy.count(), 1);
}

void TestSingleApplication::secondProcessActivatesWindow()
{
    QWindow window;
    window.resize(300, 200);
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    app()->setActivationWindow(&window, true);
    QSignalSpy spy(app(), &SingleApplication::messageAvailable);

    QProcess peer;
    // The peer finds this process holding Key, so it sends and exits with 0 after printing "sent
    // 1".
    peer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/singleapp_peer"), {Key});
    QVERIFY(peer.waitForFinished(10000));
    QCOMPARE(peer.exitCode(), 0);
    QCOMPARE(peer.readAllStandardOutput().trimmed(), QByteArray("sent 1"));

    // The poll runs once a second.
    QVERIFY(spy.wait(3000));
    QCOMPARE(spy.count(), 1);
    // Activation was switched on, so the message must bring the window out of its minimized state.
    QVERIFY(!(window.windowStates() & Qt::WindowMinimized));
    app()->setActivationWindow(nullptr, false);
}

void TestSingleApplication::activationCanBeSwitchedOff()
{
    QWindow window;
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    app()->setActivationWindow(&window, true);
    // The second call switches activation off again; the message below is still taken, but the
    // window stays minimized.
    app()->setActivationWindow(&window, false);
    writeSegment(QByteArray("1"));
    QVERIFY(app()->checkForMessage());
    QVERIFY(window.windowStates() & Qt::WindowMinimized);
    app()->setActivationWindow(nullptr, false);
}

void TestSingleApplication::crashedInstanceDoesNotBlockNextStart()
{
    const QString peerPath =
        QCoreApplication::applicationDirPath() + QStringLiteral("/singleapp_peer");
    const QString key = QStringLiteral("a copy that crashed");
    QProcess crashed;
    crashed.start(peerPath, {key, QStringLiteral("crash")});
    QVERIFY(crashed.waitForFinished(10000));
    QCOMPARE(crashed.exitCode(), 3);
    // Its segment is still there, with nobody attached.
    QSharedMemory left(key);
    QVERIFY(left.attach(QSharedMemory::ReadOnly));
    left.detach();

    // The attach and detach above removed it already; crash once more so
    // that the next start meets a segment left behind.
    crashed.start(peerPath, {key, QStringLiteral("crash")});
    QVERIFY(crashed.waitForFinished(10000));
    QCOMPARE(crashed.exitCode(), 3);
    QProcess next;
    // Run without a second argument, the peer exits with 2 only when it counted itself the first
    // instance despite the leftover segment.
    next.start(peerPath, {key});
    QVERIFY(next.waitForFinished(10000));
    QCOMPARE(next.exitCode(), 2);
    QSharedMemory gone(key);
    QVERIFY(!gone.attach(QSharedMemory::ReadOnly));
}

void TestSingleApplication::oldSegmentUnderReusedInodeDoesNotUnguardFirstStart()
{
    // A segment left behind under the name the next key file will get: a
    // key file made and deleted again frees its inode number for the next.
    const QString peerPath =
        QCoreApplication::applicationDirPath() + QStringLiteral("/singleapp_peer");
    const QString key = QStringLiteral("a key met by an old segment");
    QSharedMemory probe(key);
    const QString keyFile = probe.nativeKey();
    // The lock's own key file comes first, so that it takes no freed inode.
    QVERIFY(!probe.attach());
    QFile file(keyFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // ftok derives a System V key from the file's inode and the projection 'Q'; the segment
    // created under it plays one left behind by an old program.
    const key_t oldName = ftok(QFile::encodeName(keyFile).constData(), 'Q');
    const int oldSegment = shmget(oldName, 1, IPC_CREAT | IPC_EXCL | 0600);
    QVERIFY(oldSegment != -1);
    QVERIFY(QFile::remove(keyFile));

    QProcess first;
    first.start(peerPath, {key, QStringLiteral("hold")});
    // The holding peer prints "first" once it owns the key; waiting for that line, or for its
    // exit, keeps the second start from racing it.
    QVERIFY(QTest::qWaitFor(
        [&] { return first.canReadLine() || first.state() == QProcess::NotRunning; }, 10000));
    // Only when the recreated key file got the freed inode does the new key equal the old one, and
    // only then does the case under test arise.
    const bool sameName = ftok(QFile::encodeName(keyFile).constData(), 'Q') == oldName;
    QProcess second;
    second.start(peerPath, {key});
    QVERIFY(second.waitForFinished(10000));
    first.closeWriteChannel();
    QVERIFY(first.waitForFinished(10000));
    shmid_ds info;
    const bool oldSegmentLeft = shmctl(oldSegment, IPC_STAT, &info) == 0;
    // The old segment is removed before any check, since a failed check or the skip returns at
    // once and would leave it in the system.
    if (oldSegmentLeft)
        shmctl(oldSegment, IPC_RMID, nullptr);
    if (!sameName)
        QSKIP("the file system gave the new key file another inode");

    QCOMPARE(first.readLine(), QByteArray("first\n"));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(!oldSegmentLeft);
}

void TestSingleApplication::centerWindowStoresGeometry()
{
    QTemporaryDir dir;
    KarSettings settings(dir.filePath(QStringLiteral("ip.ini")));
    app()->setSettings(&settings);
    QWindow window;
    app()->setActivationWindow(&window, false);
    app()->centerWindow();

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The centre is the midpoint of the first and the last pixel, rounded down.
    const int centreX = (area.left() + area.right()) / 2;
    const int centreY = (area.top() + area.bottom()) / 2;
    const QRect expected(centreX - 500, centreY - 280, 1000, 560);
    QCOMPARE(window.geometry(), expected);
    QCOMPARE(settings.value(QStringLiteral("main/geometry")).toRect(), expected);
    app()->setActivationWindow(nullptr, false);
    app()->setSettings(nullptr);
}

void TestSingleApplication::isMaximizedComparesWithAvailableArea()
{
    QWindow window;
    app()->setActivationWindow(&window, false);
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    QVERIFY(app()->isMaximized());
    window.setGeometry(QRect(0, 0, 100, 100));
    QVERIFY(!app()->isMaximized());
    app()->setActivationWindow(nullptr, false);
}

int main(int argc, char** argv)
{
    // The segment's name is tied to a file in the temporary folder, so a
    // folder of our own keeps this test apart from a running program.
    QTemporaryDir tmp;
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    // Built before the tests run, so every test sees this process as the first instance.
    SingleApplication app(argc, argv, Key);
    TestSingleApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleapplication.moc"

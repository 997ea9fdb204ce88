/*
 * Tests the single-instance application object, created once in main() on a fixed key, against the
 * shared-memory segment it owns. From outside, segmentContent() reads that segment and
 * writeSegment() plays the part of a second instance. The segment holds a one-byte flag: '0' when
 * idle, '1' when a message waits. Further tests start the peer program beside this binary and
 * check window activation, centring against the primary screen and maximised detection. Because
 * every test shares the one application object, each test that installs a window or settings
 * removes it again at its end.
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

namespace {

const QString Key = QStringLiteral("the only vynmanager instance");

QByteArray segmentContent()
{
    QSharedMemory peer(Key);
    // Without a segment, a marker string is returned so that a failing QCOMPARE shows why instead
    // of an empty value.
    if (!peer.attach(QSharedMemory::ReadOnly))
        return QByteArray("<no segment>");
    // The lock keeps the application from changing the flag in the middle of the copy.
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
    // At most the segment's size is copied, so "1hi\0" writes only the '1' into the one-byte
    // segment.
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
    void centerWindowStoresGeometry();
    void isMaximizedComparesWithAvailableArea();

private:
    // qApp is the SingleApplication made in main(), so the cast holds.
    SingleApplication* app() { return static_cast<SingleApplication*>(qApp); }
};

void TestSingleApplication::firstInstanceOwnsOneByteSegment()
{
    QVERIFY(!app()->isRunning());
    // The first instance starts with the idle flag.
    QCOMPARE(segmentContent(), QByteArray("0"));
    QVERIFY(!app()->checkForMessage());
}

void TestSingleApplication::sendMessageWithoutOtherInstanceWritesNothing()
{
    // With no other instance, sending fails and leaves the flag idle.
    QVERIFY(!app()->sendMessage(QStringLiteral("hello")));
    QCOMPARE(segmentContent(), QByteArray("0"));
}

void TestSingleApplication::pollDeliversMessageAndResetsFlag()
{
    QSignalSpy spy(app(), &SingleApplication::messageAvailable);
    writeSegment(QByteArray("1hi\0", 4));
    // A raised flag is reported once and lowered: the second poll returns false and emits no
    // second signal.
    QVERIFY(app()->checkForMessage());
    QCOMPARE(spy.count(), 1);
    // Only the flag fits into the one-byte segment; the text is empty.
    QCOMPARE(spy.at(0).at(0).toString(), QString());
    QCOMPARE(segmentContent(), QByteArray("0"));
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
    // The peer uses the same key, so it finds this process's segment. Exit code 0 and "sent 1"
    // mean sendMessage returned true there.
    peer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/singleapp_peer"),
               {Key});
    QVERIFY(peer.waitForFinished(10000));
    QCOMPARE(peer.exitCode(), 0);
    QCOMPARE(peer.readAllStandardOutput().trimmed(), QByteArray("sent 1"));

    // The poll runs once a second.
    QVERIFY(spy.wait(3000));
    QCOMPARE(spy.count(), 1);
    // Activation brought the minimised window back.
    QVERIFY(!(window.windowStates() & Qt::WindowMinimized));
    // The window is local, so it is uninstalled before it is destroyed.
    app()->setActivationWindow(nullptr, false);
}

void TestSingleApplication::activationCanBeSwitchedOff()
{
    QWindow window;
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    app()->setActivationWindow(&window, true);
    // A second call with false switches activation off for the same window.
    app()->setActivationWindow(&window, false);
    writeSegment(QByteArray("1"));
    QVERIFY(app()->checkForMessage());
    // The message was taken, but the window was left alone.
    QVERIFY(window.windowStates() & Qt::WindowMinimized);
    app()->setActivationWindow(nullptr, false);
}

void TestSingleApplication::crashedInstanceDoesNotBlockNextStart()
{
    const QString peerPath = QCoreApplication::applicationDirPath() + QStringLiteral("/singleapp_peer");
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
    next.start(peerPath, {key});
    QVERIFY(next.waitForFinished(10000));
    // Exit code 2: the peer became the first instance.
    QCOMPARE(next.exitCode(), 2);
    QSharedMemory gone(key);
    QVERIFY(!gone.attach(QSharedMemory::ReadOnly));
}

void TestSingleApplication::centerWindowStoresGeometry()
{
    QTemporaryDir dir;
    KarSettings settings(dir.filePath(QStringLiteral("ip.ini")));
    // The settings give centerWindow() a place to store the geometry.
    app()->setSettings(&settings);
    QWindow window;
    app()->setActivationWindow(&window, false);
    app()->centerWindow();

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The centre is the midpoint of the first and the last pixel, rounded down.
    const int centreX = (area.left() + area.right()) / 2;
    const int centreY = (area.top() + area.bottom()) / 2;
    // The window is 1000 by 560, centred on the available area. For example, with an area of
    // (0,0,1920,1040) the right edge is 1919 and the bottom is 1039, giving a centre of (959,519)
    // and the rectangle (459,239,1000,560).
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
    // A window covering exactly the available area counts as maximised; a 100 by 100 window does
    // not.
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
    // Created once, before qExec, so every test shares this object and the segment it owns.
    SingleApplication app(argc, argv, Key);
    TestSingleApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleapplication.moc"

// The whole program against the simulated device, watched from the outside
// on a virtual X server: faults of the device, of the network and of the
// files in the data folder, each followed through the window title and the
// message box to the state the program settles in.
#include "programharness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

const int Songs = 2000;
const QString Title = QStringLiteral("VYN Manager v\\.3\\.0\\.73");
const QString Ready = Title;

QString titleIn(const QString& state)
{
    return Title + QStringLiteral(" \\(") + state + QStringLiteral("\\)");
}

// A state with progress shows either as "(State)" or as "State (N%)". The
// program may set both within milliseconds; the X server then reports only
// the last one, so a wait must accept either form.
QString titleInOrProgress(const QString& state)
{
    return Title + QStringLiteral(" (\\(") + state + QStringLiteral("\\)|") + state +
           QStringLiteral(" \\(\\d+%\\))");
}

// What is done to the data folder before the watched start.
enum Prepare {
    Fresh,             // an empty data folder
    IndexGarbage,      // a run to ready, then the index cache overwritten
    IndexTruncated,    // a run to ready, then the cache cut to half
    CatalogueGarbage,  // a run to ready, then "content.db" overwritten
    KilledWhileSaving, // a run killed as soon as the cache file appears
};

// What happens during the watched run, besides the device's own faults.
enum Stimulus {
    Nothing,
    ResumeAfterError, // the silent device speaks again after the error
    PlayFromSearch,   // once ready, the user searches and plays a song
};

// The search index cache keeps its own length at this offset, written last.
const int CacheLengthOffset = 30;

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The cache writes its own length last: a whole cache holds its size.
bool cacheIsWhole(const QByteArray& cache)
{
    return cache.size() >= CacheLengthOffset + 8 &&
           qFromLittleEndian<quint64>(cache.constData() + CacheLengthOffset) ==
               quint64(cache.size());
}

// Deterministic bytes that are neither SQLite nor a cache.
QByteArray garbage(int size)
{
    QByteArray bytes(size, '\0');
    quint32 x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Prepare)
Q_DECLARE_METATYPE(Stimulus)

class TestE2EFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void faults_data();
    void faults();

private:
    bool playFromSearch();
    void tellWhatHappened();
    bool runToReady();
    bool runUntilCacheAppears();
    bool prepareData(Prepare what);

    ProgramHarness m_run{QStringLiteral("127.0.0.150")};
    bool m_cacheWasWhole = false;
};

void TestE2EFaults::initTestCase()
{
    QVERIFY(QFile::exists(QStringLiteral(VYN_MANAGER_PATH)));
    QString reason;
    bool skip = false;
    if (!m_run.setUp(Songs, &reason, &skip)) {
        if (skip)
            QSKIP(qPrintable(reason));
        QFAIL(qPrintable(reason));
    }
}

void TestE2EFaults::init()
{
    QVERIFY(m_run.newDataFolder());
}

void TestE2EFaults::cleanup()
{
    m_run.tearDown();
}

// The user plays the first song that a search finds: Down goes to it in the
// list and Ctrl+Return plays it at once.
bool TestE2EFaults::playFromSearch()
{
    return m_run.search(QStringLiteral("love")) &&
           m_run.xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("ctrl+Return")});
}

// A failure's message is cut short by the test library: the titles with
// their times, the program's log and the device's go out line by line.
void TestE2EFaults::tellWhatHappened()
{
    // A run of progress titles shows only its last step: the output is cut
    // when it grows long, and the steps would hide what came after them.
    const QVector<WindowWatch::Title>& titles = m_run.watch()->titles();
    const QRegularExpression percent(QStringLiteral(" \\(\\d+%\\)$"));
    for (int i = 0; i < titles.size(); ++i) {
        const QString step = QString(titles.at(i).text).remove(percent);
        if (i + 1 < titles.size() && step != titles.at(i).text &&
            QString(titles.at(i + 1).text).remove(percent) == step)
            continue;
        qInfo("title at %lld ms: %s", titles.at(i).ms, qPrintable(titles.at(i).text));
    }
    for (const QByteArray& line : m_run.programLog().right(12000).split('\n')) {
        // Download progress says nothing here and would hide the rest.
        if (line != "event: 3")
            qInfo("program: %s", line.constData());
    }
    const QList<QByteArray> device = m_run.deviceLog();
    // The last 40 lines, a run of repeated status polls counted as one.
    QList<QByteArray> last;
    for (int i = device.size() - 1; i >= 0 && last.size() < 40; --i) {
        if (last.isEmpty() || last.first() != device.at(i))
            last.prepend(device.at(i));
    }
    for (const QByteArray& line : last)
        qInfo("device: %s", line.constData());
}

bool TestE2EFaults::runToReady()
{
    m_run.startProgram();
    // The window opens with the plain title too: ready is the plain title
    // once the index is built and its cache saved whole.
    const QString cache = m_run.dataFolder() + QStringLiteral("/search.index");
    const bool ready = QTest::qWaitFor(
        [&] {
            return m_run.programLog().contains("mediadb ready") && cacheIsWhole(readFile(cache)) &&
                   m_run.watch()->title() == ProgramHarness::ReadyTitle;
        },
        ProgramHarness::PatienceMs);
    m_run.stopProgram();
    return ready;
}

// Kills the program the moment the index cache file is created, which the
// program does when it starts to save it.
bool TestE2EFaults::runUntilCacheAppears()
{
    const QString cache = m_run.dataFolder() + QStringLiteral("/search.index");
    QFile::remove(cache);
    m_run.startProgram();
    QProcess* program = m_run.program();
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(cache)) {
        if (clock.elapsed() > ProgramHarness::PatienceMs || program->state() != QProcess::Running)
            return false;
        QThread::usleep(200);
    }
    program->kill();
    program->waitForFinished(5000);
    m_run.stopProgram();
    const QByteArray left = readFile(cache);
    m_cacheWasWhole = cacheIsWhole(left);
    qInfo("the kill left %lld bytes of cache, %s", qint64(left.size()),
          m_cacheWasWhole ? "whole" : "not whole");
    return true;
}

bool TestE2EFaults::prepareData(Prepare what)
{
    const QString cache = m_run.dataFolder() + QStringLiteral("/search.index");
    const QString catalogue = m_run.dataFolder() + QStringLiteral("/content.db");
    switch (what) {
    case Fresh:
        return true;
    case IndexGarbage:
        return runToReady() && writeFile(cache, garbage(int(QFileInfo(cache).size())));
    case IndexTruncated: {
        if (!runToReady())
            return false;
        const QByteArray whole = readFile(cache);
        return whole.size() > 64 && writeFile(cache, whole.left(whole.size() / 2));
    }
    case CatalogueGarbage:
        return runToReady() && writeFile(catalogue, garbage(int(QFileInfo(catalogue).size())));
    case KilledWhileSaving:
        return runUntilCacheAppears();
    }
    return false;
}

void TestE2EFaults::faults_data()
{
    QTest::addColumn<QStringList>("deviceArgs");
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<Stimulus>("stimulus");
    // Patterns that the main window's title must match in this order; the
    // last one is where the program settles.  The window opens with the
    // plain title, so a first "ready" can be that one.
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("boxes");
    // A piece of the text the message box showed, as the program logs it.
    QTest::addColumn<QString>("shown");
    // A line the program logs on the way ("mediadb ready": the search index
    // was built, not loaded from the cache).
    QTest::addColumn<QString>("logged");
    // Catalogue downloads the device serves during the watched run.
    QTest::addColumn<int>("downloads");
    // How long the settled title must hold: no restart comes in that time.
    QTest::addColumn<int>("holdMs");

    QTest::newRow("fresh start") << QStringList() << Fresh << Nothing << QStringList{Ready} << 0
                                 << QString() << QStringLiteral("mediadb ready") << 1 << 0;
    // The device drops the connection a third into the catalogue: a warning,
    // a restart 5 s later and a second, whole download.
    QTest::newRow("drop during download")
        << QStringList{QStringLiteral("--drop-after-bytes"), QStringLiteral("800000")} << Fresh
        << Nothing << QStringList{titleIn(QStringLiteral("Error")), Ready} << 1
        << QStringLiteral("Failed to download database\n\nThere will be an automatic attempt to "
                          "reconnect.\n\nShould the error persist, please contact technical "
                          "support.\n\nError code: -105.")
        << QStringLiteral("mediadb ready") << 2 << 0;
    // A device that takes the connection and never answers: 20 s of
    // silence in the handshake end it like a lost connection (the title
    // says so), and the client connects again by itself 5 s later.
    QTest::newRow("mute handshake")
        << QStringList{QStringLiteral("--mute-handshake")} << Fresh << Nothing
        << QStringList{titleIn(QStringLiteral("Connecting")), titleIn(QStringLiteral("Error")),
                       titleIn(QStringLiteral("Connecting"))}
        << 0 << QString() << QString() << 0 << 0;
    // The catalogue stops coming a third of the way in, the socket open:
    // 20 s of silence end the download, and the restart downloads it whole.
    QTest::newRow("stall during download")
        << QStringList{QStringLiteral("--stall-sync-after"), QStringLiteral("800000")} << Fresh
        << Nothing
        << QStringList{titleInOrProgress(QStringLiteral("Database downloading")),
                       titleIn(QStringLiteral("Error")), Ready}
        << 0 << QString() << QStringLiteral("mediadb ready") << 2 << 0;
    // Silence online: the 20 s watchdog ends the connection, the client
    // reconnects by itself once the device answers again; no message.
    QTest::newRow("silent while online")
        << QStringList{QStringLiteral("--silent-after"), QStringLiteral("1")} << Fresh
        << ResumeAfterError << QStringList{Ready, titleIn(QStringLiteral("Error")), Ready} << 0
        << QString() << QStringLiteral("mediadb ready") << 1 << 0;
    QTest::newRow("old firmware 3.2.5")
        << QStringList{QStringLiteral("--firmware"), QStringLiteral("3.2.5")} << Fresh << Nothing
        << QStringList{titleIn(QStringLiteral("Error"))} << 1
        << QStringLiteral("obsolete firmware version 3.02.005.\nIn order to connect to that device "
                          "please consider firmware upgrade to version 3.03.031 or higher (116).")
        << QStringLiteral("device firmware is of too old version: 302005") << 0 << 6500;
    QTest::newRow("protocol version 4.0")
        << QStringList{QStringLiteral("--protocol-version"), QStringLiteral("0x00040000")} << Fresh
        << Nothing << QStringList{titleIn(QStringLiteral("Error"))} << 1
        << QStringLiteral("obsolete firmware version (2.xx)") << QString() << 0 << 6500;
    QTest::newRow("protocol version 3.0")
        << QStringList{QStringLiteral("--protocol-version"), QStringLiteral("0x00030000")} << Fresh
        << Nothing << QStringList{titleIn(QStringLiteral("Error"))} << 1
        << QStringLiteral("obsolete firmware version (2.xx)") << QString() << 0 << 6500;
    // The device refuses to play: information only, the state stays ready.
    QTest::newRow("not in karaoke mode")
        << QStringList{QStringLiteral("--not-karaoke")} << Fresh << PlayFromSearch
        << QStringList{Ready} << 1 << QStringLiteral("Please switch device to the Karaoke mode")
        << QStringLiteral("mediadb ready") << 1 << 3000;
    QTest::newRow("index cache overwritten")
        << QStringList() << IndexGarbage << Nothing << QStringList{Ready} << 0 << QString()
        << QStringLiteral("mediadb ready") << 0 << 0;
    QTest::newRow("index cache cut short")
        << QStringList() << IndexTruncated << Nothing << QStringList{Ready} << 0 << QString()
        << QStringLiteral("mediadb ready") << 0 << 0;
    QTest::newRow("killed while saving the cache")
        << QStringList() << KilledWhileSaving << Nothing << QStringList{Ready} << 0 << QString()
        << QStringLiteral("mediadb ready") << 0 << 0;
    // The catalogue file is damaged on disk while its checksum file still
    // matches the device: no download, the open fails, no restart.
    QTest::newRow("catalogue not a database")
        << QStringList() << CatalogueGarbage << Nothing
        << QStringList{titleIn(QStringLiteral("Error"))} << 1
        << QStringLiteral("There was an error during attempt to open database.\n\nPlease restart "
                          "application.\n\nShould the error persist, please contact technical "
                          "support.\n\nError code: 112.")
        << QStringLiteral("Failed to open database file") << 0 << 6500;
}

void TestE2EFaults::faults()
{
    QFETCH(QStringList, deviceArgs);
    QFETCH(Prepare, prepare);
    QFETCH(Stimulus, stimulus);
    QFETCH(QStringList, titles);
    QFETCH(int, boxes);
    QFETCH(QString, shown);
    QFETCH(QString, logged);
    QFETCH(int, downloads);
    QFETCH(int, holdMs);

    QVERIFY(m_run.startDevice(deviceArgs));
    QVERIFY(prepareData(prepare));
    if (prepare == KilledWhileSaving && m_cacheWasWhole)
        logged.clear(); // the kill came late: the cache is whole and used
    const int downloadsBefore = m_run.deviceLines("dbsync");

    m_run.startProgram();
    WindowWatch* watch = m_run.watch();
    // All patterns in order, the last one the current title.
    int matched = 0;
    qint64 from = 0;
    bool stimulated = false;
    bool played = false;
    const auto progress = [&] {
        while (matched < titles.size()) {
            const qint64 at = watch->titleSeenAt(titles.at(matched), from);
            if (at < 0)
                break;
            from = at;
            ++matched;
        }
        if (!stimulated && stimulus == ResumeAfterError && matched >= 2) {
            m_run.sendToDevice("resume");
            stimulated = true;
        }
        // An index build ends with its own log line; the program is settled
        // once that line is there too.
        const bool there = matched == titles.size() &&
                           (logged.isEmpty() || m_run.programLog().contains(logged.toUtf8())) &&
                           QRegularExpression(QRegularExpression::anchoredPattern(titles.last()))
                               .match(watch->title())
                               .hasMatch();
        if (there && !stimulated && stimulus == PlayFromSearch) {
            stimulated = true;
            played = playFromSearch();
        }
        return there;
    };
    const bool settled = QTest::qWaitFor(progress, ProgramHarness::PatienceMs);
    if (!settled)
        tellWhatHappened();
    QVERIFY2(settled, qPrintable(QStringLiteral("%1 of %2 titles seen in order; program %3")
                                     .arg(matched)
                                     .arg(titles.size())
                                     .arg(m_run.program()->state() == QProcess::Running
                                              ? QStringLiteral("running")
                                              : QStringLiteral("ended"))));

    if (stimulus == PlayFromSearch) {
        QVERIFY2(played, m_run.programLog().constData());
        QTRY_COMPARE_WITH_TIMEOUT(m_run.deviceLines("player-play"), 1, 5000);
    }
    const QString settledTitle = watch->title();
    const qint64 settledAt = watch->elapsed();
    if (holdMs > 0) {
        const int handshakes = m_run.deviceLines("fwinfo");
        QTest::qWait(holdMs);
        QCOMPARE(watch->title(), settledTitle);
        QVERIFY2(watch->titles().last().ms <= settledAt, "the title changed after settling");
        // No new connection to the device: nothing restarted.
        QCOMPARE(m_run.deviceLines("fwinfo"), handshakes);
    }
    if (boxes > 0)
        QTRY_COMPARE_WITH_TIMEOUT(watch->boxesShown(), boxes, 5000);
    else
        QCOMPARE(watch->boxesShown(), 0);

    QCOMPARE(m_run.program()->state(), QProcess::Running);
    QCOMPARE(m_run.deviceLines("dbsync") - downloadsBefore, downloads);
    if (!logged.isEmpty())
        QVERIFY2(m_run.programLog().contains(logged.toUtf8()), m_run.programLog().constData());
    if (!shown.isEmpty())
        QVERIFY2(m_run.programLog().contains(shown.toUtf8()),
                 m_run.programLog().right(6000).constData());

    // Whatever happened, closing the window ends the program normally.
    const int exitCode = m_run.closeProgram();
    QVERIFY2(exitCode == 0, m_run.programLog().right(6000).constData());
    QVERIFY(m_run.programLog().contains("Exiting from main"));

    // A restart after a failed download waits 5 s from the error; the
    // client's own reconnection after silence waits 5 s too.  The upper
    // bound leaves room for a loaded machine, where the title can lag.
    if (downloads > 1 || stimulus == ResumeAfterError) {
        const QVector<WindowWatch::Title>& seen = watch->titles();
        int i = 0;
        while (i < seen.size() &&
               seen.at(i).text != QStringLiteral("VYN Manager v." VYN_VERSION " (Error)"))
            ++i;
        QVERIFY(i + 1 < seen.size());
        const qint64 wait = seen.at(i + 1).ms - seen.at(i).ms;
        // The connection starts before the window is made: on a slow
        // machine the window may first appear with the error already in
        // its title, later than the error came, so that only the upper
        // bound says something then.
        const qint64 least = i == 0 ? 0 : 4500;
        QVERIFY2(wait >= least && wait <= 12000,
                 qPrintable(QStringLiteral("next title after %1 ms: %2")
                                .arg(wait)
                                .arg(watch->titleTexts().join(QStringLiteral(" | ")))));
    }
}

QTEST_GUILESS_MAIN(TestE2EFaults)
#include "tst_e2e_faults.moc"

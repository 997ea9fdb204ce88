// The whole program against the simulated device, watched from the outside
// on a virtual X server: faults of the device, of the network and of the
// files in the data folder, each followed through the window title and the
// message box to the state the program settles in.
#include "windowwatch.h"
#include "xserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <memory>

namespace {

const QString DeviceAddress = QStringLiteral("127.0.0.150");
const int Songs = 2000;
const QString Title = QStringLiteral("VYN Manager v\\.3\\.0\\.73");
const QString Ready = Title;

QString titleIn(const QString& state)
{
    return Title + QStringLiteral(" \\(") + state + QStringLiteral("\\)");
}

// What is done to the data folder before the watched start.
enum Prepare {
    Fresh,              // an empty data folder
    IndexGarbage,       // a run to ready, then the index cache overwritten
    IndexTruncated,     // a run to ready, then the cache cut to half
    CatalogueGarbage,   // a run to ready, then "content.db" overwritten
    KilledWhileSaving,  // a run killed as soon as the cache file appears
};

// What happens during the watched run, besides the device's own faults.
enum Stimulus {
    Nothing,
    ResumeAfterError,   // the silent device speaks again after the error
    PlayFromSearch,     // once ready, the user searches and plays a song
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
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes) == bytes.size();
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
    QProcessEnvironment environment();
    QString dataFolder() const { return m_home->path() + QStringLiteral("/VYN Manager"); }
    bool startDevice(const QStringList& args);
    int deviceLines(const QByteArray& word) const;
    void startProgram();
    void stopProgram();
    QByteArray programLog();
    bool xdotool(const QStringList& args);
    bool playFromSearch();
    bool runToReady();
    bool runUntilCacheAppears();
    bool prepareData(Prepare what);

    std::unique_ptr<XServer> m_x;
    QTemporaryDir m_work;
    QString m_catalogue;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<QProcess> m_device;
    std::unique_ptr<QProcess> m_program;
    std::unique_ptr<WindowWatch> m_watch;
    QByteArray m_log;
    int m_runs = 0;
    bool m_cacheWasWhole = false;
};

void TestE2EFaults::initTestCase()
{
    QVERIFY(m_work.isValid());
    QVERIFY(QFile::exists(QStringLiteral(VYN_MANAGER_PATH)));
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        QSKIP("xdotool and xprop are needed to read the program's windows");
    m_x = std::make_unique<XServer>();
    if (!m_x->start())
        QSKIP("no virtual X server (Xvfb) could be started");

    // One generated catalogue serves every device of this test.
    m_catalogue = m_work.filePath(QStringLiteral("catalogue"));
    QProcess generate;
    generate.start(QStringLiteral(VYN_DEVSIM_PATH),
                   {QStringLiteral("--generate"), QString::number(Songs), QStringLiteral("--out"),
                    m_catalogue});
    QVERIFY(generate.waitForFinished(60000));
    QCOMPARE(generate.exitCode(), 0);
    QVERIFY(QFile::exists(m_catalogue + QStringLiteral("/content.db")));
}

void TestE2EFaults::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid() && m_tmp->isValid());
    QVERIFY(QDir().mkpath(dataFolder()));
    // English texts, and never any address but the simulated device's.
    QSettings ini(dataFolder() + QStringLiteral("/ip.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("main/language"), 31);
    ini.setValue(QStringLiteral("net/ip"), DeviceAddress);
}

void TestE2EFaults::cleanup()
{
    stopProgram();
    if (m_device) {
        m_device->write("quit\n");
        if (!m_device->waitForFinished(3000))
            m_device->kill();
        m_device->waitForFinished(1000);
        m_device.reset();
    }
}

QProcessEnvironment TestE2EFaults::environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home->path());
    // The temporary folder names the single-instance segment: a folder of
    // its own for every start, so that a killed start leaves nothing behind
    // for the next one.
    const QString tmp = m_tmp->filePath(QStringLiteral("run-%1").arg(++m_runs));
    QDir().mkpath(tmp);
    QFile::setPermissions(tmp, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp);
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("DISPLAY"), m_x->display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Xvfb has no hardware OpenGL.
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    return env;
}

bool TestE2EFaults::startDevice(const QStringList& args)
{
    m_device = std::make_unique<QProcess>();
    m_device->setProcessChannelMode(QProcess::MergedChannels);
    m_device->start(QStringLiteral(VYN_DEVSIM_PATH),
                    QStringList{QStringLiteral("--bind"), DeviceAddress, QStringLiteral("--data"),
                                m_catalogue, QStringLiteral("--log"),
                                m_tmp->filePath(QStringLiteral("device.log"))}
                        + args);
    return QTest::qWaitFor(
        [this] {
            m_device->waitForReadyRead(20);
            return m_device->peek(1 << 16).contains("listening");
        },
        20000);
}

// Lines of the device's log that begin with the word, so far.
int TestE2EFaults::deviceLines(const QByteArray& word) const
{
    int n = 0;
    const QList<QByteArray> lines = readFile(m_tmp->filePath(QStringLiteral("device.log"))).split('\n');
    for (const QByteArray& line : lines) {
        const int space = line.indexOf(' ');
        if (space >= 0 && line.mid(space + 1).split(' ').value(0) == word)
            ++n;
    }
    return n;
}

void TestE2EFaults::startProgram()
{
    m_program = std::make_unique<QProcess>();
    m_program->setProcessEnvironment(environment());
    m_program->setProcessChannelMode(QProcess::SeparateChannels);
    m_program->start(QStringLiteral(VYN_MANAGER_PATH), QStringList());
    m_program->waitForStarted(5000);
    m_log.clear();
    m_watch = std::make_unique<WindowWatch>(m_x->display());
    m_watch->start();
}

void TestE2EFaults::stopProgram()
{
    if (m_watch)
        m_watch->stop();
    if (m_program) {
        // The program saves its cache before it reports ready, so a kill
        // loses nothing the next start needs.
        m_program->kill();
        m_program->waitForFinished(5000);
    }
}

// The program's diagnostics so far (its standard error).
QByteArray TestE2EFaults::programLog()
{
    if (m_program)
        m_log += m_program->readAllStandardError();
    return m_log;
}

bool TestE2EFaults::xdotool(const QStringList& args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_x->display());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("xdotool"), args);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

// What a user does: the search field has the focus at start; typing a word
// searches, Down selects the first song found and Return plays it.
bool TestE2EFaults::playFromSearch()
{
    const QString window = m_watch->mainWindow();
    if (window.isEmpty()
        || !xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window})
        || !xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                     QStringLiteral("love")}))
        return false;
    // The search of the whole word has run (typing is throttled).
    const bool searched = QTest::qWaitFor(
        [this] {
            const QByteArray log = programLog();
            const int at = log.lastIndexOf("search text: LOVE ");
            return at >= 0 && log.indexOf("item(s) found", at) > at;
        },
        10000);
    return searched && xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
}

bool TestE2EFaults::runToReady()
{
    startProgram();
    // The window opens with the plain title too; ready is the plain title
    // again after a state of the connection.
    const bool ready = QTest::qWaitFor(
        [this] {
            return m_watch->titles().size() >= 2
                   && m_watch->title() == QStringLiteral("VYN Manager v.3.0.73");
        },
        30000);
    stopProgram();
    return ready;
}

// Kills the program the moment the index cache file is created, which the
// program does when it starts to save it.
bool TestE2EFaults::runUntilCacheAppears()
{
    const QString cache = dataFolder() + QStringLiteral("/search.index");
    QFile::remove(cache);
    m_program = std::make_unique<QProcess>();
    m_program->setProcessEnvironment(environment());
    m_program->start(QStringLiteral(VYN_MANAGER_PATH), QStringList());
    if (!m_program->waitForStarted(5000))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(cache)) {
        if (clock.elapsed() > 30000 || m_program->state() != QProcess::Running)
            return false;
        QThread::usleep(200);
    }
    m_program->kill();
    m_program->waitForFinished(5000);
    const QByteArray left = readFile(cache);
    m_cacheWasWhole = left.size() >= CacheLengthOffset + 8
                      && qFromLittleEndian<quint64>(left.constData() + CacheLengthOffset)
                             == quint64(left.size());
    qInfo("the kill left %lld bytes of cache, %s", qint64(left.size()),
          m_cacheWasWhole ? "whole" : "not whole");
    return true;
}

bool TestE2EFaults::prepareData(Prepare what)
{
    const QString cache = dataFolder() + QStringLiteral("/search.index");
    const QString catalogue = dataFolder() + QStringLiteral("/content.db");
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
    // last one is where the program settles.
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("logged");
    // Catalogue downloads the device serves during the watched run.
    QTest::addColumn<int>("downloads");
    // How long the settled title must hold: no restart comes in that time.
    QTest::addColumn<int>("holdMs");

    const QString downloading = Title + QStringLiteral(" Database downloading \\(\\d+%\\)");
    const QString indexing = Title + QStringLiteral(" Database indexing \\(\\d+%\\)");

    QTest::newRow("fresh start")
        << QStringList() << Fresh << Nothing << QStringList{downloading, indexing, Ready} << 0
        << QStringLiteral("mediadb ready") << 1 << 0;
    // The device drops the connection a third into the catalogue: a warning,
    // a restart 5 s later and a second, whole download.
    QTest::newRow("drop during download")
        << QStringList{QStringLiteral("--drop-after-bytes"), QStringLiteral("800000")} << Fresh
        << Nothing
        << QStringList{downloading, titleIn(QStringLiteral("Error")), downloading, indexing, Ready}
        << 1 << QString() << 2 << 0;
    // Silence online: the 20 s watchdog ends the connection, the client
    // reconnects by itself once the device answers again; no message.
    QTest::newRow("silent while online")
        << QStringList{QStringLiteral("--silent-after"), QStringLiteral("1")} << Fresh
        << ResumeAfterError << QStringList{indexing, Ready, titleIn(QStringLiteral("Error")), Ready} << 0
        << QString() << 1 << 0;
    QTest::newRow("old firmware 3.2.5")
        << QStringList{QStringLiteral("--firmware"), QStringLiteral("3.2.5")} << Fresh << Nothing
        << QStringList{titleIn(QStringLiteral("Error"))} << 1
        << QStringLiteral("device firmware is of too old version: 302005") << 0 << 6500;
    QTest::newRow("protocol version 4.0")
        << QStringList{QStringLiteral("--protocol-version"), QStringLiteral("0x00040000")} << Fresh
        << Nothing << QStringList{titleIn(QStringLiteral("Error"))} << 1 << QString() << 0 << 6500;
    QTest::newRow("protocol version 3.0")
        << QStringList{QStringLiteral("--protocol-version"), QStringLiteral("0x00030000")} << Fresh
        << Nothing << QStringList{titleIn(QStringLiteral("Error"))} << 1 << QString() << 0 << 6500;
    // The device refuses to play: information only, the state stays ready.
    QTest::newRow("not in karaoke mode")
        << QStringList{QStringLiteral("--not-karaoke")} << Fresh << PlayFromSearch
        << QStringList{indexing, Ready} << 1 << QString() << 1 << 3000;
    QTest::newRow("index cache overwritten")
        << QStringList() << IndexGarbage << Nothing << QStringList{indexing, Ready} << 0
        << QStringLiteral("mediadb ready") << 0 << 0;
    QTest::newRow("index cache cut short")
        << QStringList() << IndexTruncated << Nothing << QStringList{indexing, Ready} << 0
        << QStringLiteral("mediadb ready") << 0 << 0;
    QTest::newRow("killed while saving the cache")
        << QStringList() << KilledWhileSaving << Nothing << QStringList{indexing, Ready} << 0
        << QStringLiteral("mediadb ready") << 0 << 0;
    // The catalogue file is damaged on disk while its checksum file still
    // matches the device: no download, the open fails, no restart.
    QTest::newRow("catalogue not a database")
        << QStringList() << CatalogueGarbage << Nothing
        << QStringList{titleIn(QStringLiteral("Error"))} << 1
        << QStringLiteral("Failed to open database file") << 0 << 6500;
}

void TestE2EFaults::faults()
{
    QFETCH(QStringList, deviceArgs);
    QFETCH(Prepare, prepare);
    QFETCH(Stimulus, stimulus);
    QFETCH(QStringList, titles);
    QFETCH(int, boxes);
    QFETCH(QString, logged);
    QFETCH(int, downloads);
    QFETCH(int, holdMs);

    QVERIFY(startDevice(deviceArgs));
    QVERIFY(prepareData(prepare));
    if (prepare == KilledWhileSaving && m_cacheWasWhole)
        titles.removeFirst(); // the kill came late: the cache is whole and used
    const int downloadsBefore = deviceLines("dbsync");

    startProgram();
    // All patterns in order, the last one the current title.
    int matched = 0;
    qint64 from = 0;
    bool stimulated = false;
    bool played = false;
    const auto progress = [&] {
        while (matched < titles.size()) {
            const qint64 at = m_watch->titleSeenAt(titles.at(matched), from);
            if (at < 0)
                break;
            from = at;
            ++matched;
        }
        if (!stimulated && stimulus == ResumeAfterError && matched >= 3) {
            m_device->write("resume\n");
            stimulated = true;
        }
        if (!stimulated && stimulus == PlayFromSearch && matched == titles.size()) {
            stimulated = true;
            played = playFromSearch();
        }
        return matched == titles.size()
               && QRegularExpression(QRegularExpression::anchoredPattern(titles.last()))
                      .match(m_watch->title())
                      .hasMatch();
    };
    const bool settled = QTest::qWaitFor(progress, 60000);
    QVERIFY2(settled, qPrintable(QStringLiteral("titles seen: %1\nprogram %2, its log:\n%3")
                                     .arg(m_watch->titleTexts().join(QStringLiteral(" | ")),
                                          m_program->state() == QProcess::Running
                                              ? QStringLiteral("running")
                                              : QStringLiteral("ended"),
                                          QString::fromUtf8(programLog().right(3000)))));

    if (stimulus == PlayFromSearch) {
        QVERIFY2(played, programLog().constData());
        QTRY_COMPARE_WITH_TIMEOUT(deviceLines("player-play"), 1, 5000);
    }
    const QString settledTitle = m_watch->title();
    const qint64 settledAt = m_watch->elapsed();
    if (holdMs > 0) {
        const int handshakes = deviceLines("fwinfo");
        QTest::qWait(holdMs);
        QCOMPARE(m_watch->title(), settledTitle);
        QVERIFY2(m_watch->titles().last().ms <= settledAt, "the title changed after settling");
        // No new connection to the device: nothing restarted.
        QCOMPARE(deviceLines("fwinfo"), handshakes);
    }
    if (boxes > 0)
        QTRY_COMPARE_WITH_TIMEOUT(m_watch->boxesShown(), boxes, 5000);
    else
        QCOMPARE(m_watch->boxesShown(), 0);

    QCOMPARE(m_program->state(), QProcess::Running);
    QCOMPARE(deviceLines("dbsync") - downloadsBefore, downloads);
    if (!logged.isEmpty())
        QVERIFY2(programLog().contains(logged.toUtf8()), programLog().constData());

    // A restart after a failed download waits 5 s from the error; the
    // client's own reconnection after silence waits 5 s too.
    if (downloads > 1 || stimulus == ResumeAfterError) {
        const QVector<WindowWatch::Title>& seen = m_watch->titles();
        int i = 0;
        while (i < seen.size() && seen.at(i).text != QStringLiteral("VYN Manager v.3.0.73 (Error)"))
            ++i;
        QVERIFY(i + 1 < seen.size());
        const qint64 wait = seen.at(i + 1).ms - seen.at(i).ms;
        QVERIFY2(wait >= 4500 && wait <= 7500, qPrintable(QStringLiteral("next title after %1 ms").arg(wait)));
    }
}

QTEST_GUILESS_MAIN(TestE2EFaults)
#include "tst_e2e_faults.moc"

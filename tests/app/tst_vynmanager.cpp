// The program as a whole, run as a child process: start-up against the
// simulated device, the single-instance guard between two copies, the log
// file of "-debug", the language setting and start-up failures.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Written into the settings by init; startDevice binds the simulated device to it and
// startsAndReachesReady expects the program to echo it back.
const QString DeviceAddress = QStringLiteral("127.0.0.91");

// The log is looked for beside the program's executable, not in the per-test data folder, so it
// outlives each test and is removed before use.
QString debugLogPath()
{
    return QFileInfo(QStringLiteral(VYN_MANAGER_PATH)).absolutePath() +
           QStringLiteral("/debug.log");
}

// An empty array stands for a missing or unreadable file, so a wait on the file's contents just
// keeps polling.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestVynManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsAndReachesReady();
    void secondInstancePokesFirstAndExits();
    void logFileOnlyWithDebugArgument();
    void unloadableSceneFails();
    void unusableDataFolderFails();
    void languageIsNormalised_data();
    void languageIsNormalised();

private:
    QProcessEnvironment environment() const;
    QString dataFolder() const;
    void writeSettings(const QString& group, const QString& key, const QVariant& value);
    std::unique_ptr<QProcess> startProgram(const QString& path, const QStringList& args = {});
    bool startDevice();

    // m_work lasts the whole run and holds the device's data; init replaces m_home and m_tmp for
    // every test.
    QTemporaryDir m_work;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<QProcess> m_device;
    // Programs that may still be running when a test ends; cleanup kills and deletes each one,
    // while short runs stay in unique_ptr locals.
    QList<QProcess*> m_programs;
};

void TestVynManager::initTestCase()
{
    QVERIFY(m_work.isValid());
    // VYN_MANAGER_PATH, like the other paths used here, is a macro given by the build.
    QVERIFY(QFile::exists(QStringLiteral(VYN_MANAGER_PATH)));
}

void TestVynManager::init()
{
    // A data folder and a temporary folder of their own for every test: the
    // temporary folder names the single-instance segment.
    m_home = std::make_unique<QTemporaryDir>();
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid() && m_tmp->isValid());
    QVERIFY(QDir().mkpath(dataFolder()));
    // Every test starts with the device address already stored, so each program run finds it in
    // its settings.
    writeSettings(QStringLiteral("net"), QStringLiteral("ip"), DeviceAddress);
}

void TestVynManager::cleanup()
{
    // The programs go first, so none still holds the segment when it is removed below.
    for (QProcess* program : m_programs) {
        program->kill();
        program->waitForFinished(3000);
        delete program;
    }
    m_programs.clear();
    // A killed first instance leaves its single-instance segment in the
    // kernel; remove it like the program's next start would.
    qputenv("TMPDIR", m_tmp->path().toLocal8Bit());
    {
        // The key and TMPDIR must match the program's for this to reach the same segment; the
        // object is detached when it goes out of scope at the closing brace, before TMPDIR is
        // unset.
        QSharedMemory left(QStringLiteral("the only vynmanager instance"));
        left.attach();
    }
    qunsetenv("TMPDIR");
    if (m_device) {
        // The device is asked to quit on its standard input and is killed only if it has not ended
        // within three seconds.
        m_device->write("quit\n");
        if (!m_device->waitForFinished(3000))
            m_device->kill();
        m_device.reset();
    }
}

QProcessEnvironment TestVynManager::environment() const
{
    // Starting from the test's own environment, only the data and temporary folders are pointed at
    // this test's directories, so runs share neither settings nor the guard.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home->path());
    env.insert(QStringLiteral("TMPDIR"), m_tmp->path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The offscreen platform has no OpenGL.
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    return env;
}

QString TestVynManager::dataFolder() const
{
    // init creates this folder, so the settings file can be written before the program's first
    // start.
    return m_home->path() + QStringLiteral("/VYN Manager");
}

void TestVynManager::writeSettings(const QString& group, const QString& key, const QVariant& value)
{
    // ip.ini holds every setting the tests touch under group/key names; the QSettings object
    // writes it out when destroyed at the end of this call.
    QSettings ini(dataFolder() + QStringLiteral("/ip.ini"), QSettings::IniFormat);
    ini.setValue(group + QLatin1Char('/') + key, value);
}

std::unique_ptr<QProcess> TestVynManager::startProgram(const QString& path, const QStringList& args)
{
    auto program = std::make_unique<QProcess>();
    program->setProcessEnvironment(environment());
    // Diagnostics arrive on the error stream; peek() then looks at them
    // without using them up.
    program->setReadChannel(QProcess::StandardError);
    program->start(path, args);
    // The start result is not checked; a program that fails to start shows up later as a failed
    // wait.
    program->waitForStarted(5000);
    return program;
}

bool TestVynManager::startDevice()
{
    m_device = std::make_unique<QProcess>();
    // The simulator listens at DeviceAddress, keeps its data in m_work, and is given a song count
    // of 200.
    m_device->start(QStringLiteral(VYN_DEVSIM_PATH),
                    {QStringLiteral("--bind"), DeviceAddress, QStringLiteral("--data"),
                     m_work.filePath(QStringLiteral("device")), QStringLiteral("--songs"),
                     QStringLiteral("200")});
    // Polls in 50 ms reads for up to 30 s; peek leaves the output unread and searches only its
    // first 256 bytes for the listening line.
    return QTest::qWaitFor(
        [this] {
            m_device->waitForReadyRead(50);
            return m_device->peek(256).contains("listening");
        },
        30000);
}

void TestVynManager::startsAndReachesReady()
{
    QVERIFY(startDevice());
    // Released into m_programs so cleanup still ends it when a check below fails.
    QProcess* first = startProgram(QStringLiteral(VYN_MANAGER_PATH)).release();
    m_programs.append(first);
    // The index build writes the cache on its own thread, then hands the
    // index over and the program logs that it is ready.
    const QString cache = dataFolder() + QStringLiteral("/search.index");
    QByteArray err;
    // Stderr is gathered into err across polls, because readAllStandardError takes the bytes away;
    // on a timeout the gathered text becomes the failure message.
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     err += first->readAllStandardError();
                     return QFile::exists(cache) && err.contains("mediadb ready");
                 },
                 30000),
             err.constData());
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(QFile::exists(dataFolder() + QStringLiteral("/content.db")));
    // The address written by init comes back quoted in the program's diagnostics.
    QVERIFY2(err.contains("settings ip: \"127.0.0.91\""), err.constData());
}

void TestVynManager::secondInstancePokesFirstAndExits()
{
    QVERIFY(startDevice());
    QProcess* first = startProgram(QStringLiteral(VYN_MANAGER_PATH)).release();
    m_programs.append(first);
    // Waiting for the settings line makes sure the first copy is past its start-up, with its
    // segment in place.
    QVERIFY(QTest::qWaitFor([&] { return first->peek(1 << 20).contains("settings ip:"); }, 20000));

    // The segment lives under the same temporary folder as the program's.
    qputenv("TMPDIR", m_tmp->path().toLocal8Bit());
    QSharedMemory segment(QStringLiteral("the only vynmanager instance"));
    // Attaching fails if no segment exists under this key and folder, so this also checks that the
    // first copy set up the guard.
    QVERIFY(segment.attach(QSharedMemory::ReadOnly));
    // The segment's first byte is read under the segment's own lock, so the read does not race a
    // program writing it.
    const auto flag = [&segment] {
        segment.lock();
        const char c = *static_cast<const char*>(segment.constData());
        segment.unlock();
        return c;
    };
    // '0' is the flag's value while no second copy has run.
    QCOMPARE(flag(), '0');

    std::unique_ptr<QProcess> second = startProgram(QStringLiteral(VYN_MANAGER_PATH));
    // The second copy must end by itself, normally and with code 0, and say why on its error
    // stream.
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(second->readAllStandardError().contains(
        "another instance of application is already running, exiting"));
    // The first one takes the message within its one-second poll.
    QVERIFY(QTest::qWaitFor([&] { return flag() == '0'; }, 10000));
    // The message leaves the first copy running.
    QCOMPARE(first->state(), QProcess::Running);
    segment.detach();
}

void TestVynManager::logFileOnlyWithDebugArgument()
{
    // Removes the log of an earlier run so the wait below sees only this run's lines.
    QFile::remove(debugLogPath());
    // The first copy runs without the device; it only holds the guard.
    QProcess* first =
        startProgram(QStringLiteral(VYN_MANAGER_PATH), {QStringLiteral("-debug")}).release();
    m_programs.append(first);
    QVERIFY(
        QTest::qWaitFor([&] { return readFile(debugLogPath()).contains("settings ip:"); }, 20000));
    const QList<QByteArray> lines = readFile(debugLogPath()).split('\n');
    // Expected first line: [D], three dot-separated two-digit fields, a time to milliseconds, the
    // program name with VYN_VERSION, then a three-letter month, a space-padded day, a four-digit
    // year and a time.
    const QRegularExpression layout(
        QStringLiteral("^\\[D\\]\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d ") +
        QRegularExpression::escape(QStringLiteral("VYN Manager v." VYN_VERSION " ")) +
        QStringLiteral("[A-Z][a-z]{2} [ \\d]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d$"));
    QVERIFY2(layout.match(QString::fromLocal8Bit(lines.value(0))).hasMatch(),
             lines.value(0).constData());
    QVERIFY(lines.value(1).startsWith("[D]"));
    QVERIFY(lines.value(1).contains(" dpi:  "));

    // Without the argument the file is left alone.
    QVERIFY2(first->state() == QProcess::Running, first->peek(1 << 20).constData());
    // It ends at once with code 0 because the first copy holds the guard.
    std::unique_ptr<QProcess> quiet = startProgram(QStringLiteral(VYN_MANAGER_PATH));
    QVERIFY2(quiet->waitForFinished(20000), quiet->peek(1 << 20).constData());
    QCOMPARE(quiet->exitCode(), 0);
    const QByteArray before = readFile(debugLogPath());
    // Without -debug the second copy's refusal must not reach the file.
    QVERIFY(!before.contains("another instance"));

    // With it, a new run starts a new file.
    std::unique_ptr<QProcess> loud =
        startProgram(QStringLiteral(VYN_MANAGER_PATH), {QStringLiteral("-debug")});
    QVERIFY(loud->waitForFinished(10000));
    const QByteArray after = readFile(debugLogPath());
    QVERIFY(after.contains("another instance of application is already running, exiting"));
    // An appended file would still hold the first copy's settings line, so its absence shows the
    // file was started over.
    QVERIFY(!after.contains("settings ip:"));
    QVERIFY(after.startsWith("[D]"));
}

void TestVynManager::unloadableSceneFails()
{
    // English, the source texts.
    writeSettings(QStringLiteral("main"), QStringLiteral("language"), 31);
    // This build cannot load its scene, so start-up must fail with exit code 1 and report it
    // rather than crash.
    std::unique_ptr<QProcess> program = startProgram(QStringLiteral(VYN_MANAGER_NOSCENE_PATH));
    QVERIFY(program->waitForFinished(20000));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 1);
    const QByteArray err = program->readAllStandardError();
    QVERIFY2(err.contains("There was an exception during application initalization: "
                          "failed to load QML scene into a view"),
             err.constData());
    // The message box text is printed between BOX: and END BOX, so the whole dialog, error code
    // included, can be compared.
    QVERIFY2(err.contains("BOX: Failed to launch application\n"
                          "The was an error during application initialization and startup.\n\n"
                          "Please try again.\n\n"
                          "Should the error persist, please contact technical support.\n\n"
                          "Error code: 110.\nEND BOX"),
             err.constData());
    // Nothing was stored on the way out.
    QSettings ini(dataFolder() + QStringLiteral("/ip.ini"), QSettings::IniFormat);
    QVERIFY(!ini.contains(QStringLiteral("main/window_state")));
}

void TestVynManager::unusableDataFolderFails()
{
    // The data folder's place is taken by a plain file.
    const QString blocker = m_work.filePath(QStringLiteral("blocked"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Built by hand rather than through startProgram because XDG_DATA_HOME must differ from the
    // shared environment.
    auto program = std::make_unique<QProcess>();
    QProcessEnvironment env = environment();
    // XDG_DATA_HOME naming a plain file makes creating the data folder inside it fail before
    // anything else is stored.
    env.insert(QStringLiteral("XDG_DATA_HOME"), blocker);
    program->setProcessEnvironment(env);
    program->start(QStringLiteral(VYN_MANAGER_NOSCENE_PATH), QStringList());
    QVERIFY(program->waitForFinished(20000));
    QCOMPARE(program->exitCode(), 1);
    const QByteArray err = program->readAllStandardError();
    QVERIFY2(err.contains("There was an exception during application initalization: "
                          "failed to create data location folder"),
             err.constData());
    // The same error code the scene failure reports.
    QVERIFY(err.contains("Error code: 110."));
}

void TestVynManager::languageIsNormalised_data()
{
    // stored is written to main/language before the start unless it is invalid; expected 0 means
    // the key must stay absent.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<uint>("expected");
    // A first start follows the system's language and stores nothing.
    QTest::newRow("absent stays absent") << QVariant() << 0u;
    QTest::newRow("english stays") << QVariant(31) << 31u;
    QTest::newRow("russian stays") << QVariant(96) << 96u;
    // Any other stored value, number or text, is rewritten as 96.
    QTest::newRow("other language") << QVariant(7) << 96u;
    QTest::newRow("not a number") << QVariant(QStringLiteral("de")) << 96u;
}

void TestVynManager::languageIsNormalised()
{
    QFETCH(QVariant, stored);
    QFETCH(uint, expected);
    // An invalid QVariant writes nothing, so the program sees no language key at all.
    if (stored.isValid())
        writeSettings(QStringLiteral("main"), QStringLiteral("language"), stored);
    // The failing build stops after the language step, and its settings
    // store still writes what it was given.
    std::unique_ptr<QProcess> program = startProgram(QStringLiteral(VYN_MANAGER_NOSCENE_PATH));
    QVERIFY(program->waitForFinished(20000));
    QCOMPARE(program->exitCode(), 1);
    QSettings ini(dataFolder() + QStringLiteral("/ip.ini"), QSettings::IniFormat);
    QCOMPARE(ini.contains(QStringLiteral("main/language")), expected != 0);
    // For the absent row, value() of a missing key converts to 0, which matches expected.
    QCOMPARE(ini.value(QStringLiteral("main/language")).toUInt(), expected);
}

// The test itself needs no GUI; each program under test gets the offscreen platform through
// environment().
QTEST_GUILESS_MAIN(TestVynManager)
#include "tst_vynmanager.moc"

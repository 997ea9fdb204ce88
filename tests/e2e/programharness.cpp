#include "programharness.h"

#include "xclose.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

const QString ProgramHarness::ReadyTitle = QStringLiteral("VYN Manager v.3.0.73");

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool ProgramHarness::setUp(int songs, QString* reason, bool* skip)
{
    *skip = true;
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) {
        *reason = QStringLiteral("xdotool and xprop are needed to read the program's windows");
        return false;
    }
    m_x = std::make_unique<XServer>();
    if (!m_x->start()) {
        *reason = QStringLiteral("no virtual X server (Xvfb) could be started");
        return false;
    }
    *skip = false;
    m_catalogue = m_work.filePath(QStringLiteral("catalogue"));
    QProcess generate;
    generate.start(QStringLiteral(VYN_DEVSIM_PATH),
                   {QStringLiteral("--generate"), QString::number(songs), QStringLiteral("--out"),
                    m_catalogue});
    if (!generate.waitForFinished(60000) || generate.exitCode() != 0
        || !QFile::exists(m_catalogue + QStringLiteral("/content.db"))) {
        *reason = QStringLiteral("the simulated device could not generate a catalogue");
        return false;
    }
    return true;
}

bool ProgramHarness::newDataFolder()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_tmp = std::make_unique<QTemporaryDir>();
    if (!m_home->isValid() || !m_tmp->isValid() || !QDir().mkpath(dataFolder()))
        return false;
    // English texts, and never any address but the simulated device's.
    QSettings ini(dataFolder() + QStringLiteral("/ip.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("main/language"), 31);
    ini.setValue(QStringLiteral("net/ip"), m_deviceAddress);
    ini.sync();
    return ini.status() == QSettings::NoError;
}

void ProgramHarness::tearDown()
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

QString ProgramHarness::dataFolder() const
{
    return m_home->path() + QStringLiteral("/VYN Manager");
}

QProcessEnvironment ProgramHarness::environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home->path());
    // The temporary folder names the single-instance segment: a folder of
    // its own for every start, so that a killed start leaves nothing behind
    // for the next one.
    const QString tmp = m_tmp->filePath(QStringLiteral("run-%1").arg(++m_runs));
    QDir().mkpath(tmp);
    QFile::setPermissions(tmp, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                   | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp);
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("DISPLAY"), m_x->display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Xvfb has no hardware OpenGL.
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    // No message bus: the desktop services that Qt looks for there are no
    // part of the program, and the bus library's own allocations would
    // count as leaks in sanitizer builds.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    return env;
}

bool ProgramHarness::startDevice(const QStringList& args)
{
    m_device = std::make_unique<QProcess>();
    m_device->setProcessChannelMode(QProcess::MergedChannels);
    m_device->start(QStringLiteral(VYN_DEVSIM_PATH),
                    QStringList{QStringLiteral("--bind"), m_deviceAddress, QStringLiteral("--data"),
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

int ProgramHarness::deviceLines(const QByteArray& word) const
{
    int n = 0;
    const QList<QByteArray> lines =
        readFile(m_tmp->filePath(QStringLiteral("device.log"))).split('\n');
    for (const QByteArray& line : lines) {
        const int space = line.indexOf(' ');
        if (space >= 0 && line.mid(space + 1).split(' ').value(0) == word)
            ++n;
    }
    return n;
}

void ProgramHarness::sendToDevice(const QByteArray& controlLine)
{
    m_device->write(controlLine + '\n');
}

void ProgramHarness::startProgram()
{
    // Now and then, on a loaded machine, the program's first connection to
    // the X server is refused and it ends at once; that start is repeated.
    for (int attempt = 0; attempt < 2; ++attempt) {
        launchProgram();
        const bool settled = QTest::qWaitFor(
            [this] {
                return !m_watch->mainWindow().isEmpty()
                       || m_program->state() == QProcess::NotRunning;
            },
            30000);
        if (!settled || m_program->state() == QProcess::Running
            || !programLog().contains("could not connect to display"))
            return;
        qWarning("the program could not connect to the X server; starting it again");
    }
}

void ProgramHarness::launchProgram()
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

void ProgramHarness::stopProgram()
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

int ProgramHarness::closeProgram(int timeoutMs)
{
    if (!m_program || !m_watch || m_watch->mainWindow().isEmpty())
        return -1;
    // A modal box blocks the window behind it: it goes first.
    for (const QString& box : m_watch->dialogs())
        askWindowToClose(m_x->display(), box);
    if (!m_watch->dialogs().isEmpty())
        QTest::qWait(200);
    m_watch->stop();
    if (!askWindowToClose(m_x->display(), m_watch->mainWindow()))
        return -1;
    if (!m_program->waitForFinished(timeoutMs) || m_program->exitStatus() != QProcess::NormalExit)
        return -1;
    programLog();
    return m_program->exitCode();
}

QByteArray ProgramHarness::programLog()
{
    if (m_program)
        m_log += m_program->readAllStandardError();
    return m_log;
}

bool ProgramHarness::xdotool(const QStringList& args) const
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_x->display());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("xdotool"), args);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

bool ProgramHarness::search(const QString& text)
{
    const QString window = m_watch->mainWindow();
    if (window.isEmpty()
        || !xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window})
        || !xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")})
        || !xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text}))
        return false;
    // Typing is throttled: wait for the search of the whole text.
    const QByteArray logged = "search text: " + text.toUpper().toUtf8() + ' ';
    return QTest::qWaitFor(
        [&] {
            const QByteArray log = programLog();
            const int at = log.lastIndexOf(logged);
            return at >= 0 && log.indexOf("item(s) found", at) > at;
        },
        10000);
}

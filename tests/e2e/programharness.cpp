/*
 * Runs the built program and a simulated device as child processes on a private virtual X server,
 * and drives and observes them for end-to-end tests. setUp must run first: it checks for xdotool
 * and xprop, starts the X server and has the device simulator generate one catalogue.
 * newDataFolder then makes fresh home and temporary folders, which startDevice, remote,
 * startProgram and the probe queries all use. The program's environment points its data, runtime
 * and temporary folders into those folders and its display at the X server, and can preload the
 * scene probe. The program's windows are followed by a WindowWatch, its standard error builds up
 * in m_log, and its items are found by asking the probe over a local socket and then clicked or
 * dragged with xdotool.
 */
#include "programharness.h"

#include "xclose.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

// The version macro is joined to the literal at compile time, so tests compare against this
// build's exact title.
const QString ProgramHarness::ReadyTitle = QStringLiteral("VYN Manager v." VYN_VERSION);

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so deviceLog gives an empty list before the
    // device has written its log.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// *skip is true until the X server is up, so a missing tool or X server is reported as a skip; a
// catalogue that cannot be generated is reported as a failure.
bool ProgramHarness::setUp(int songs, QString* reason, bool* skip)
{
    *skip = true;
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) {
        *reason = QStringLiteral("xdotool and xprop are needed to read the program's windows");
        return false;
    }
    m_x = std::make_unique<XServer>();
    if (!m_x->start()) {
        *reason = QStringLiteral("no virtual X server (Xvfb) could be started");
        return false;
    }
    *skip = false;
    // The catalogue lives in m_work, which lasts as long as the harness, so every device started
    // later serves the same one.
    m_catalogue = m_work.filePath(QStringLiteral("catalogue"));
    QProcess generate;
    generate.start(QStringLiteral(VYN_DEVSIM_PATH),
                   {QStringLiteral("--generate"), QString::number(songs), QStringLiteral("--out"),
                    m_catalogue});
    // Success needs an exit within 60 s, exit code 0 and a content.db in the output folder.
    if (!generate.waitForFinished(60000) || generate.exitCode() != 0 ||
        !QFile::exists(m_catalogue + QStringLiteral("/content.db"))) {
        *reason = QStringLiteral("the simulated device could not generate a catalogue");
        return false;
    }
    return true;
}

bool ProgramHarness::newDataFolder()
{
    // Every new data folder turns the scene probe off, so useSceneProbe has to be called again
    // after this.
    m_sceneProbe = false;
    // Replacing the pointers deletes the previous temporary folders and whatever the last run left
    // in them.
    m_home = std::make_unique<QTemporaryDir>();
    m_tmp = std::make_unique<QTemporaryDir>();
    if (!m_home->isValid() || !m_tmp->isValid() || !QDir().mkpath(dataFolder()))
        return false;
    // English texts, and never any address but the simulated device's.
    QSettings ini(dataFolder() + QStringLiteral("/ip.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("main/language"), 31);
    ini.setValue(QStringLiteral("net/ip"), m_deviceAddress);
    ini.sync();
    // False when the settings file could not be written.
    return ini.status() == QSettings::NoError;
}

void ProgramHarness::tearDown()
{
    // The program is killed first; the device is then asked to quit on its standard input and is
    // killed only if it has not ended after 3 s.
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
    // Depends on m_home, so it is only valid after newDataFolder.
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
    // m_runs counts starts, so the first start gets run-1, the next run-2, and so on.
    QDir().mkpath(tmp);
    // The folder is made private to its owner, because XDG_RUNTIME_DIR is expected to have mode
    // 0700.
    QFile::setPermissions(tmp,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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
    // The probe's socket path set here is the same one askProbe connects to.
    if (m_sceneProbe) {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VYN_SCENE_PROBE_PATH));
        env.insert(QStringLiteral("VYN_SCENE_PROBE"), m_tmp->filePath(QStringLiteral("probe")));
    }
    return env;
}

bool ProgramHarness::startDevice(const QStringList& args)
{
    m_device = std::make_unique<QProcess>();
    m_device->setProcessChannelMode(QProcess::MergedChannels);
    m_device->start(QStringLiteral(VYN_DEVSIM_PATH),
                    QStringList{QStringLiteral("--bind"), m_deviceAddress, QStringLiteral("--data"),
                                m_catalogue, QStringLiteral("--log"),
                                m_tmp->filePath(QStringLiteral("device.log"))} +
                        args);
    // Polls for up to 20 s, blocking 20 ms per poll; peek leaves the output buffered, so the first
    // 64 KiB are searched again each time for the word "listening".
    return QTest::qWaitFor(
        [this] {
            m_device->waitForReadyRead(20);
            return m_device->peek(1 << 16).contains("listening");
        },
        20000);
}

int ProgramHarness::remote(const QStringList& args, QByteArray* out)
{
    QProcess vynctl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A home and a data folder of its own keep vynctl from sharing any state with the program
    // under test.
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_tmp->filePath(QStringLiteral("remote-home")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    vynctl.setProcessEnvironment(env);
    vynctl.start(QStringLiteral(VYNCTL_PATH),
                 QStringList{QStringLiteral("--host"), m_deviceAddress, QStringLiteral("--data"),
                             m_tmp->filePath(QStringLiteral("remote")), QStringLiteral("--timeout"),
                             QStringLiteral("60"), QStringLiteral("--json")} +
                     args);
    // The window's events go on meanwhile; a loaded machine may take a
    // while to download the catalogue on the first run.
    const bool ended =
        QTest::qWaitFor([&] { return vynctl.state() == QProcess::NotRunning; }, PatienceMs);
    if (!ended) {
        vynctl.kill();
        vynctl.waitForFinished();
    }
    if (out)
        *out = vynctl.readAllStandardOutput();
    // The output is still handed back after a kill; only the exit code turns into -1 on a timeout
    // or a crash.
    if (!ended || vynctl.exitStatus() != QProcess::NormalExit)
        return -1;
    return vynctl.exitCode();
}

QList<QByteArray> ProgramHarness::deviceLog() const
{
    // Each line: the time it came, a space, the line.
    QList<QByteArray> received;
    const QList<QByteArray> lines =
        readFile(m_tmp->filePath(QStringLiteral("device.log"))).split('\n');
    for (const QByteArray& line : lines) {
        const int space = line.indexOf(' ');
        // Lines with no space, including the empty one after the final newline, are dropped; for
        // example "12.5 play 3" becomes "play 3".
        if (space >= 0)
            received.append(line.mid(space + 1).trimmed());
    }
    return received;
}

int ProgramHarness::deviceLines(const QByteArray& word) const
{
    int n = 0;
    for (const QByteArray& line : deviceLog()) {
        // Only the first word counts, and it must match exactly: "play 3" counts for "play", but
        // "playlist" does not.
        if (line.split(' ').value(0) == word)
            ++n;
    }
    return n;
}

void ProgramHarness::sendToDevice(const QByteArray& controlLine)
{
    // The line goes to the device's standard input, where tearDown also writes its quit command.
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
                return !m_watch->mainWindow().isEmpty() ||
                       m_program->state() == QProcess::NotRunning;
            },
            30000);
        // The only case that leads to a retry is a program that ended with the display error in
        // its log; a timeout, a running program or any other exit ends the loop.
        if (!settled || m_program->state() == QProcess::Running ||
            !programLog().contains("could not connect to display"))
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
    // The log is cleared for each launch, so programLog covers only the current start.
    m_log.clear();
    // A new watch replaces the one from the previous start.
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

// Returns -1 when there is no program, no watch or no main window yet.
int ProgramHarness::closeProgram(int timeoutMs)
{
    if (!m_program || !m_watch || m_watch->mainWindow().isEmpty())
        return -1;
    // A modal box blocks the window behind it: it goes first.
    for (const QString& box : m_watch->dialogs())
        askWindowToClose(m_x->display(), box);
    // The 200 ms pause happens only when dialogs were found, so that they have time to close
    // before the main window is asked to close.
    if (!m_watch->dialogs().isEmpty())
        QTest::qWait(200);
    m_watch->stop();
    if (!askWindowToClose(m_x->display(), m_watch->mainWindow()))
        return -1;
    if (!m_program->waitForFinished(timeoutMs) || m_program->exitStatus() != QProcess::NormalExit)
        return -1;
    // Collects the last of standard error into m_log while the process object still exists.
    programLog();
    return m_program->exitCode();
}

QByteArray ProgramHarness::programLog()
{
    // Each call appends only what is new since the last read, and returns everything gathered for
    // this start.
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
    // True only when xdotool exits with code 0 within 10 s.
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

bool ProgramHarness::search(const QString& text)
{
    const QString window = m_watch->mainWindow();
    if (window.isEmpty() ||
        !xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}) ||
        !xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}) ||
        !xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text}))
        return false;
    // Typing is throttled: wait for the search of the whole text.
    const QByteArray logged = "search text: " + text.toUpper().toUtf8() + ' ';
    return QTest::qWaitFor(
        [&] {
            const QByteArray log = programLog();
            const int at = log.lastIndexOf(logged);
            // lastIndexOf picks the latest search, and the result count must come after that
            // search's entry.
            return at >= 0 && log.indexOf("item(s) found", at) > at;
        },
        10000);
}

QByteArray ProgramHarness::askProbe(const QByteArray& question) const
{
    QLocalSocket socket;
    socket.connectToServer(m_tmp->filePath(QStringLiteral("probe")));
    // Each question uses a new connection; the answer is empty if there is no connection within 2
    // s or no full line arrives within 5 s of waiting.
    if (!socket.waitForConnected(2000))
        return QByteArray();
    socket.write(question + '\n');
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(5000))
            return QByteArray();
    }
    return socket.readLine().trimmed();
}

QRect ProgramHarness::itemRect(const QString& name, int n) const
{
    const QList<QByteArray> words =
        askProbe("find " + name.toUtf8() + ' ' + QByteArray::number(n)).split(' ');
    // The reply must be four numbers, x y width height; for example "10 20 100 30" gives a rect
    // whose centre is (59, 34).
    if (words.size() != 4)
        return QRect();
    return QRect(words[0].toInt(), words[1].toInt(), words[2].toInt(), words[3].toInt());
}

int ProgramHarness::itemCount(const QString& name) const
{
    // An empty reply converts to 0, so a probe that does not answer reads as no items.
    return askProbe("count " + name.toUtf8()).toInt();
}

QString ProgramHarness::itemProperty(const QString& name, const QString& property, int n) const
{
    return QString::fromUtf8(
        askProbe("prop " + name.toUtf8() + ' ' + QByteArray::number(n) + ' ' + property.toUtf8()));
}

bool ProgramHarness::click(const QString& name, int n, int clicks) const
{
    const QRect rect = itemRect(name, n);
    if (rect.isEmpty())
        return false;
    const QPoint at = rect.center();
    // --sync waits for the pointer to arrive; the clicks use button 1, 120 ms apart.
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                    QString::number(at.y())}) &&
           xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
                    QStringLiteral("--delay"), QStringLiteral("120"), QStringLiteral("1")});
}

bool ProgramHarness::drag(const QString& from, int n, const QString& to, int m) const
{
    const QRect source = itemRect(from, n);
    const QRect target = itemRect(to, m);
    if (source.isEmpty() || target.isEmpty())
        return false;
    // Pressed a little inside the row, so that the press lands on the row
    // and not on a control of it.
    const QPoint start(source.left() + 40, source.center().y());
    const QPoint end = target.center();
    if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(start.x()),
                  QString::number(start.y())}) ||
        !xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}))
        return false;
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        // The offset is multiplied before dividing to keep precision: from (50,100) to (250,300),
        // step 6 is (150,200). The 12 moves are 40 ms apart, and there is a 200 ms pause before
        // the release.
        const QPoint at = start + (end - start) * i / steps;
        QTest::qWait(40);
        if (!xdotool(
                {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}))
            return false;
    }
    QTest::qWait(200);
    return xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

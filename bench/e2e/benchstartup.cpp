// vyn-bench-startup: the program's start to "Ready" against the simulated
// device, watched on a virtual X server like a user would see it: a first
// start (catalogue download and index build) and a second start (the index
// cache) for each catalogue size, with the program's peak resident memory
// and its private memory (anonymous pages: the heap, thread stacks and
// anonymous mappings; the mapped program and libraries left out) once ready.
//
//   vyn-bench-startup --device IP --work DIR [--program PATH] SONGS...
//
// --program starts another build of the program (an earlier one, to compare)
// instead of the one built beside the bench.
#include "windowwatch.h"
#include "xserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <cstdio>

namespace {

struct Start {
    bool ok = false;
    double seconds = 0;
    double peakMB = 0;
    double anonymousMB = 0;
};

// VmHWM of a running process, in MB.
double peakResidentMB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// The anonymous pages of a running process, in MB: what it holds of its
// own, which no other process shares and no file backs.
double anonymousMB(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith("Anonymous:"))
            return line.mid(10).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

QProcessEnvironment programEnvironment(const QString& home, const QString& tmp,
                                       const QString& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home);
    // A folder of its own for every start: it names the single-instance
    // segment, which a killed start leaves behind.
    QDir().mkpath(tmp);
    QFile::setPermissions(tmp,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp);
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    return env;
}

// Ready: the plain title once the program has logged that the catalogue is
// indexed (first start) or that the device is online (a valid cache makes
// the program ready in that same step).
Start startOnce(const QString& executable, const QString& home, const QString& tmp,
                const QString& display, const QByteArray& readyLine)
{
    Start result;
    QProcess program;
    program.setProcessEnvironment(programEnvironment(home, tmp, display));
    program.setReadChannel(QProcess::StandardError);
    WindowWatch watch(display);
    QElapsedTimer clock;
    clock.start();
    program.start(executable, QStringList());
    watch.start();
    QByteArray err;
    result.ok = QTest::qWaitFor(
        [&] {
            err += program.readAllStandardError();
            if (program.state() == QProcess::NotRunning)
                return true;
            return err.contains(readyLine) &&
                   watch.title() == QStringLiteral("VYN Manager v." VYN_VERSION);
        },
        600000);
    result.seconds = clock.elapsed() / 1000.0;
    if (program.state() == QProcess::NotRunning) {
        result.ok = false;
        std::fprintf(stderr, "the program ended (exit %d):\n%s\n", program.exitCode(),
                     err.right(2000).constData());
        return result;
    }
    result.peakMB = peakResidentMB(program.processId());
    result.anonymousMB = anonymousMB(program.processId());
    watch.stop();
    program.kill();
    program.waitForFinished(5000);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString device, work;
    QString programPath = QStringLiteral(VYN_MANAGER_PATH);
    QList<int> sizes;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--device") && !args.isEmpty())
            device = args.takeFirst();
        else if (a == QLatin1String("--work") && !args.isEmpty())
            work = args.takeFirst();
        else if (a == QLatin1String("--program") && !args.isEmpty())
            programPath = args.takeFirst();
        else
            sizes << a.toInt();
    }
    if (device.isEmpty() || work.isEmpty() || sizes.isEmpty()) {
        std::fprintf(stderr, "usage: vyn-bench-startup --device IP --work DIR [--program PATH] SONGS...\n");
        return 2;
    }
    XServer x;
    if (!x.start()) {
        std::fprintf(stderr, "no virtual X server (Xvfb)\n");
        return 1;
    }

    std::printf("%8s %12s %14s %10s %10s %14s %10s %10s\n", "songs", "content.db", "first start",
                "peak", "anonymous", "second start", "peak", "anonymous");
    for (const int songs : sizes) {
        const QString catalogue = QStringLiteral("%1/catalogue-%2").arg(work).arg(songs);
        if (!QFile::exists(catalogue + QStringLiteral("/content.db"))) {
            QProcess generate;
            generate.start(QStringLiteral(VYN_DEVSIM_PATH),
                           {QStringLiteral("--generate"), QString::number(songs),
                            QStringLiteral("--out"), catalogue});
            generate.waitForFinished(-1);
        }
        QProcess devsim;
        devsim.setProcessChannelMode(QProcess::MergedChannels);
        devsim.start(QStringLiteral(VYN_DEVSIM_PATH),
                     {QStringLiteral("--bind"), device, QStringLiteral("--data"), catalogue});
        if (!QTest::qWaitFor(
                [&] {
                    devsim.waitForReadyRead(20);
                    return devsim.peek(4096).contains("listening");
                },
                60000)) {
            std::fprintf(stderr, "the simulated device did not start\n");
            return 1;
        }
        const QString home = QStringLiteral("%1/home-%2").arg(work).arg(songs);
        QDir(home).removeRecursively();
        QDir().mkpath(home + QStringLiteral("/VYN Manager"));
        {
            QSettings ini(home + QStringLiteral("/VYN Manager/ip.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("main/language"), 31);
            ini.setValue(QStringLiteral("net/ip"), device);
        }
        const Start first =
            startOnce(programPath, home, home + QStringLiteral("/tmp-first"), x.display(),
                      "mediadb ready");
        const Start second = startOnce(programPath, home, home + QStringLiteral("/tmp-second"),
                                       x.display(),
                                       "New connection state:  4");
        devsim.write("quit\n");
        if (!devsim.waitForFinished(5000))
            devsim.kill();
        if (!first.ok || !second.ok) {
            std::fprintf(stderr, "%d songs: the program did not become ready\n", songs);
            return 1;
        }
        std::printf("%8d %9.1f MB %12.2f s %7.0f MB %7.0f MB %12.2f s %7.0f MB %7.0f MB\n", songs,
                    QFileInfo(catalogue + QStringLiteral("/content.db")).size() / 1e6,
                    first.seconds, first.peakMB, first.anonymousMB, second.seconds,
                    second.peakMB, second.anonymousMB);
        std::fflush(stdout);
    }
    return 0;
}

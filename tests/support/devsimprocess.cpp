/*
 * Runs the simulated device as a child process and talks to it line by line. start passes the
 * bind, data and optional log arguments, then blocks until the child's first output line begins
 * with "listening". control writes one command and waits for an "ok" reply. stop asks the child to
 * quit and kills it after a timeout. Both start and control use readLine, so replies are read in
 * the order their commands were sent. The received-lines helpers only parse the log file,
 * re-reading it on each call, and waitForLine polls them while serving events.
 */
#include "devsimprocess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>

// Runs in the child before exec; the kernel sends it SIGKILL when the parent dies.
void DevSimProcess::ChildProcess::setupChildProcess()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

DevSimProcess::~DevSimProcess()
{
    // Stops the child so that none outlives its object.
    stop();
}

void DevSimProcess::setLogPath(const QString &path)
{
    logPath = path;
}

bool DevSimProcess::start(const QString &program, const QString &bind, const QString &dataDir,
                          const QStringList &extra, QString *error)
{
    QString ignored;
    // A null error is pointed at a local, so the code below can always write through it.
    if (!error)
        error = &ignored;
    QStringList args{QStringLiteral("--bind"), bind, QStringLiteral("--data"), dataDir};
    if (!logPath.isEmpty()) {
        // Lines left from an earlier run would shift every index into the log.
        QFile::remove(logPath);
        args << QStringLiteral("--log") << logPath;
    }
    // The child's stderr goes straight to the test's stderr; only stdout is read for replies.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args + extra);
    if (!process.waitForStarted(5000)) {
        *error = QStringLiteral("cannot start %1: %2").arg(program, process.errorString());
        return false;
    }
    QByteArray line;
    // A new catalogue is generated first, which takes a moment.
    if (!readLine(&line, 20000) || !line.startsWith("listening")) {
        *error = QStringLiteral("the simulated device did not start listening: %1")
                     .arg(QString::fromUtf8(line));
        return false;
    }
    return true;
}

bool DevSimProcess::control(const QByteArray &command)
{
    process.write(command + '\n');
    // Waits up to 2 s for the command to go out, then up to 5 s for the reply.
    process.waitForBytesWritten(2000);
    QByteArray reply;
    // Any reply other than exactly "ok", or none in time, gives false.
    return readLine(&reply, 5000) && reply == "ok";
}

void DevSimProcess::stop()
{
    // Nothing to do when the child never started or has already exited.
    if (process.state() == QProcess::NotRunning)
        return;
    process.write("quit\n");
    // The child gets 3 s to quit on its own before being killed.
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

QStringList DevSimProcess::receivedLines() const
{
    QFile file(logPath);
    // With no log path, or a file that cannot be opened, the result is empty.
    if (logPath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        if (raw.isEmpty())
            continue;
        // "2026-01-01T10:00:00.000 line"
        const int space = raw.indexOf(' ');
        // A line without a space becomes an empty entry, so later indexes don't shift.
        lines.append(QString::fromUtf8(space < 0 ? QByteArray() : raw.mid(space + 1)));
    }
    return lines;
}

QStringList DevSimProcess::receivedLinesFrom(int from) const
{
    // An index past the end gives an empty list.
    return receivedLines().mid(from);
}

bool DevSimProcess::waitForLine(const QString &prefix, int from, int timeoutMs) const
{
    // qWaitFor serves events between polls, and each poll re-reads the whole log.
    return QTest::qWaitFor(
        [&] {
            const QStringList lines = receivedLinesFrom(from);
            for (const QString &line : lines) {
                if (line.startsWith(prefix))
                    return true;
            }
            return false;
        },
        timeoutMs);
}

bool DevSimProcess::readLine(QByteArray *line, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!process.canReadLine()) {
        // The remaining time is recomputed on each pass, so the total wait stays within timeoutMs;
        // a child that exits ends the wait early.
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(left);
    }
    *line = process.readLine().trimmed();
    return true;
}

bool generateCatalogue(const QString &program, const QString &dir, int songs, int seed)
{
    QProcess gen;
    gen.start(program,
              {QStringLiteral("--generate"), QString::number(songs), QStringLiteral("--out"), dir,
               QStringLiteral("--seed"), QString::number(seed)});
    // True only when the generator finishes within 60 s, exits normally and returns 0.
    return gen.waitForFinished(60000) && gen.exitStatus() == QProcess::NormalExit &&
           gen.exitCode() == 0;
}

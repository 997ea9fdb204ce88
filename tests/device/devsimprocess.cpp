/*
 * Runs the simulated device as a child QProcess and talks to it one line at a time over its
 * standard input and output. start passes the bind address and data folder as --bind and --data
 * ahead of the extra options, then waits for a line beginning with "listening". control writes one
 * command and expects "ok" back. stop asks the device to quit and kills it if it has not exited
 * within three seconds. All replies are read through readLine.
 */
#include "devsimprocess.h"

#include <QElapsedTimer>

#include <csignal>
#include <sys/prctl.h>

// Runs in the child between fork and exec. PR_SET_PDEATHSIG makes the kernel send SIGKILL to the
// child when its parent dies.
void DevSimProcess::ChildProcess::setupChildProcess()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

DevSimProcess::~DevSimProcess()
{
    stop();
}

bool DevSimProcess::start(const QString &program, const QString &bind, const QString &dataDir,
                          const QStringList &extra, QString *error)
{
    // The device's standard error goes straight to the test's own, so only its standard output is
    // read for replies.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, QStringList{QStringLiteral("--bind"), bind, QStringLiteral("--data"),
                                       dataDir} + extra);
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
    process.waitForBytesWritten(2000);
    QByteArray reply;
    // No reply within 5 s, or any trimmed reply other than exactly "ok", counts as failure.
    return readLine(&reply, 5000) && reply == "ok";
}

void DevSimProcess::stop()
{
    // Returns at once if the process never started or has already stopped, so the destructor may
    // follow an explicit stop.
    if (process.state() == QProcess::NotRunning)
        return;
    process.write("quit\n");
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

bool DevSimProcess::readLine(QByteArray *line, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Loops because a read can deliver part of a line. The remaining time is recomputed on each
    // pass: with a 5000 ms limit and 1200 ms gone, it waits at most 3800 ms. It gives up as soon
    // as the process has exited.
    while (!process.canReadLine()) {
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(left);
    }
    *line = process.readLine().trimmed();
    return true;
}

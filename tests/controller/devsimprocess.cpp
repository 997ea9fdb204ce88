/*
 * Runs the simulated device as a child process and reads back, from its log file, what it
 * received. start deletes any old log, launches the process with bind, data and log arguments, and
 * waits until its output mentions "listening". command writes lines to its standard input, and
 * stop uses it to send "quit" before resorting to kill. receivedLines re-reads the whole log on
 * every call, so the indices used by receivedLinesFrom and waitForLine count from the first logged
 * line. generateCatalogue runs the same executable in a separate generate mode.
 */
#include "devsimprocess.h"

#include <QFile>
#include <QtTest>

DevSimProcess::~DevSimProcess()
{
    stop();
}

bool DevSimProcess::start(const QString& address, const QString& dataDir, const QString& logPath,
                          const QStringList& extra)
{
    m_logPath = logPath;
    // Removes a stale log so that line indices start at zero for this run.
    QFile::remove(logPath);
    QStringList args = {QStringLiteral("--bind"), address, QStringLiteral("--data"), dataDir,
                        QStringLiteral("--log"), logPath};
    args += extra;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral(VYN_DEVSIM_PATH), args);
    if (!m_process.waitForStarted(5000))
        return false;
    return QTest::qWaitFor(
        [this] {
            // peek leaves the output unread, so stdoutText still sees it. An early exit also ends
            // the wait, and the state check below then gives false.
            m_process.waitForReadyRead(50);
            return m_process.peek(4096).contains("listening")
                   || m_process.state() == QProcess::NotRunning;
        },
        15000)
           && m_process.state() == QProcess::Running;
}

void DevSimProcess::command(const QByteArray& line)
{
    m_process.write(line + '\n');
    m_process.waitForBytesWritten(1000);
}

void DevSimProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    command("quit");
    // Allows three seconds for a clean quit, then kills and waits up to three seconds more.
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QStringList DevSimProcess::receivedLines() const
{
    QFile file(m_logPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        if (raw.isEmpty())
            continue;
        // "2026-01-01T10:00:00.000 line"
        const int space = raw.indexOf(' ');
        // Drops the time stamp up to the first space. A line without a space still counts as an
        // empty entry, which keeps the indices aligned.
        lines.append(QString::fromUtf8(space < 0 ? QByteArray() : raw.mid(space + 1)));
    }
    return lines;
}

QStringList DevSimProcess::receivedLinesFrom(int from) const
{
    return receivedLines().mid(from);
}

bool DevSimProcess::waitForLine(const QString& prefix, int from, int timeout) const
{
    return QTest::qWaitFor(
        [&] {
            const QStringList lines = receivedLinesFrom(from);
            for (const QString& line : lines) {
                if (line.startsWith(prefix))
                    return true;
            }
            return false;
        },
        timeout);
}

QString DevSimProcess::stdoutText() const
{
    // peek is non-const, hence the cast. It shows up to 1 MiB without consuming it.
    return QString::fromLocal8Bit(const_cast<QProcess&>(m_process).peek(1 << 20));
}

bool generateCatalogue(const QString& dir, int songs, int seed)
{
    QProcess gen;
    gen.start(QStringLiteral(VYN_DEVSIM_PATH),
              {QStringLiteral("--generate"), QString::number(songs), QStringLiteral("--out"), dir,
               QStringLiteral("--seed"), QString::number(seed)});
    // Success needs the generator to finish within 60 seconds without crashing and with exit code
    // 0.
    return gen.waitForFinished(60000) && gen.exitStatus() == QProcess::NormalExit
           && gen.exitCode() == 0;
}

/*
 * Runs an Xvfb child process for the end-to-end tests and learns which display it took. start()
 * launches it with -displayfd aimed at its own standard output, reads until one full line arrives,
 * and parses that line as the display number. The destructor terminates a running server and kills
 * it if it is still alive after three seconds.
 */
#include "xserver.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

XServer::~XServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
}

bool XServer::start()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return false;
    // -displayfd 1: the server writes the display number it chose to its
    // standard output once it accepts connections.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(xvfb,
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("1280x1024x24")});
    if (!m_process.waitForStarted(5000))
        return false;
    QByteArray out;
    const QDeadlineTimer deadline(20000);
    // Reading ends at the first newline. A server that exits first fails at once instead of
    // waiting out the 20 s.
    while (!out.contains('\n') && !deadline.hasExpired()) {
        if (m_process.state() == QProcess::NotRunning)
            return false;
        m_process.waitForReadyRead(100);
        out += m_process.readAllStandardOutput();
    }
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ok)
        return false;
    m_display = QStringLiteral(":%1").arg(number);
    return true;
}

/*
 * Feeds control command lines from two sources into SimServer::control and writes each reply back
 * as a line: standard input, watched through a socket notifier, and an optional TCP listener.
 * Standard input is read raw and split on '\n' in m_stdinBuffer. TCP sockets use Qt's own line
 * buffering.
 */
#include "simcontrol.h"

#include "simserver.h"

#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <unistd.h>

SimControl::SimControl(SimServer *server, QObject *parent)
    : QObject(parent)
    , m_server(server)
{ }

void SimControl::watchStandardInput()
{
    m_stdin = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_stdin, &QSocketNotifier::activated, this, &SimControl::onStandardInput);
}

void SimControl::onStandardInput()
{
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // End of file or a read error turns the notifier off, which stops it firing again. The device
    // keeps running.
    if (n <= 0) {
        // Standard input closed: the device goes on without it.
        m_stdin->setEnabled(false);
        return;
    }
    // Bytes after the last '\n' stay buffered until the rest of their line arrives, and one read
    // can hold several commands.
    m_stdinBuffer.append(buffer, int(n));
    int end;
    while ((end = m_stdinBuffer.indexOf('\n')) >= 0) {
        const QByteArray command = m_stdinBuffer.left(end);
        m_stdinBuffer.remove(0, end + 1);
        const QByteArray reply = m_server->control(command);
        // Flushed after each reply, so a process that drives standard input sees the answer at
        // once. The command itself is passed on untrimmed here.
        std::fprintf(stdout, "%s\n", reply.constData());
        std::fflush(stdout);
    }
}

bool SimControl::listen(const QHostAddress &address, quint16 port, QString *error)
{
    m_tcp = new QTcpServer(this);
    if (!m_tcp->listen(address, port)) {
        *error = QStringLiteral("cannot listen for control on port %1: %2")
                     .arg(port)
                     .arg(m_tcp->errorString());
        return false;
    }
    connect(m_tcp, &QTcpServer::newConnection, this, &SimControl::onNewConnection);
    return true;
}

void SimControl::onNewConnection()
{
    // Takes every pending connection, since one signal can stand for several. Each socket deletes
    // itself once it disconnects.
    while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // Handles each complete line in the buffer, trimmed of surrounding whitespace and its
            // line end. A partial line waits for the next readyRead.
            while (socket->canReadLine()) {
                const QByteArray reply = m_server->control(socket->readLine().trimmed());
                socket->write(reply + '\n');
            }
        });
    }
}

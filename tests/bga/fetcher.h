#ifndef FETCHER_H
#define FETCHER_H

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>

// The device's side of a background audio transfer: connects from a chosen
// loopback address to a port on 127.0.0.1 and keeps every byte until the
// server ends the connection.
class Fetcher : public QObject
{
    Q_OBJECT
public:
    // readBufferSize 0 reads without limit; a small value makes the fetcher
    // stop taking data once that much waits unread, like a paused player.
    Fetcher(const QHostAddress &from, quint16 port, qint64 readBufferSize = 0);

    QByteArray data;
    bool connected = false;
    bool ended = false;
    QAbstractSocket::SocketError lastError = QAbstractSocket::UnknownSocketError;

    QTcpSocket socket;

private:
    void take();
};

#endif // FETCHER_H

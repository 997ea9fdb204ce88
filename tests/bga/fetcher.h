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
    Fetcher(const QHostAddress &from, quint16 port);

    // A paused fetcher takes one byte and then leaves the rest in the
    // network's buffers, like a paused player.
    void pause();
    void resume();

    QByteArray data;
    bool connected = false;
    bool ended = false;
    QAbstractSocket::SocketError lastError = QAbstractSocket::UnknownSocketError;

    QTcpSocket socket;

private:
    void take();

    bool paused = false;
};

#endif // FETCHER_H

/*
 * Records what a loopback TCP server sends, from a source address of the caller's choosing. Signal
 * handlers append arriving bytes to data and set ended on disconnect or on any error except the
 * remote closing. In that case, disconnected still does a last read first.
 */
#include "fetcher.h"

Fetcher::Fetcher(const QHostAddress &from, quint16 port)
{
    connect(&socket, &QTcpSocket::connected, this, [this] { connected = true; });
    connect(&socket, &QTcpSocket::readyRead, this, &Fetcher::take);
    connect(&socket, &QTcpSocket::disconnected, this, [this] {
        take();
        ended = true;
    });
    connect(&socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        lastError = e;
        if (e != QAbstractSocket::RemoteHostClosedError)
            ended = true;
    });
    socket.bind(from, 0);
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
}

void Fetcher::pause()
{
    paused = true;
    // A one-byte buffer that take leaves full stops the socket from reading further; resume's 0
    // lifts the limit.
    socket.setReadBufferSize(1);
}

void Fetcher::resume()
{
    paused = false;
    socket.setReadBufferSize(0);
    take();
}

void Fetcher::take()
{
    if (!paused && socket.isOpen())
        data += socket.readAll();
}

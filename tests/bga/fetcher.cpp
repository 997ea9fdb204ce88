#include "fetcher.h"

Fetcher::Fetcher(const QHostAddress &from, quint16 port, qint64 readBufferSize)
{
    socket.setReadBufferSize(readBufferSize);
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

void Fetcher::take()
{
    if (socket.isOpen())
        data += socket.readAll();
}

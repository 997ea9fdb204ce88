#include "fetchwatch.h"

#include <QBuffer>
#include <QHostAddress>
#include <QImage>
#include <QTcpSocket>

namespace {

// A whole answer with a one-pixel image: the fetching text gets what it
// asked for, so the engine has nothing to warn about and the count alone
// tells.
QByteArray imageAnswer()
{
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(Qt::transparent);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixel.save(&buffer, "PNG");
    return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
           QByteArray::number(png.size()) + "\r\nConnection: close\r\n\r\n" + png;
}

} // namespace

FetchWatch::FetchWatch(QObject *parent)
    : QObject(parent)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write(imageAnswer());
                socket->disconnectFromHost();
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            ++m_connections;
            emit connectionsChanged();
        }
    });
}

void FetchWatch::reset()
{
    m_connections = 0;
    emit connectionsChanged();
}

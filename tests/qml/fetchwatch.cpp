#include "fetchwatch.h"

#include <QHostAddress>
#include <QTcpSocket>

FetchWatch::FetchWatch(QObject *parent)
    : QObject(parent)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // Nothing is answered: the connection alone is the fault.
            socket->abort();
            socket->deleteLater();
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

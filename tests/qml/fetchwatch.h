#ifndef FETCHWATCH_H
#define FETCHWATCH_H

#include <QObject>
#include <QTcpServer>

// A listener on 127.0.0.1 that counts the connections made to it: a scene
// that shows a guest's markup as rich text fetches the image the markup
// names, and the test points that image here.
class FetchWatch : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int port READ port CONSTANT)
    Q_PROPERTY(int connections READ connections NOTIFY connectionsChanged)
public:
    explicit FetchWatch(QObject *parent = nullptr);

    int port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }
    Q_INVOKABLE void reset();

signals:
    void connectionsChanged();

private:
    QTcpServer m_server;
    int m_connections = 0;
};

#endif // FETCHWATCH_H

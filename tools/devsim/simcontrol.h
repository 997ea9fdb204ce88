#ifndef VYN_DEVSIM_SIMCONTROL_H
#define VYN_DEVSIM_SIMCONTROL_H

#include <QHostAddress>
#include <QObject>

class QSocketNotifier;
class QTcpServer;
class SimServer;

// The test hooks of the simulated device: control commands read line by
// line from standard input and, optionally, from local TCP connections.
// Each command is answered with one line, "ok" or "error TEXT".
class SimControl : public QObject
{
    Q_OBJECT

public:
    explicit SimControl(SimServer *server, QObject *parent = nullptr);

    void watchStandardInput();
    bool listen(const QHostAddress &address, quint16 port, QString *error);

private:
    void onStandardInput();
    void onNewConnection();

    SimServer *m_server;
    QSocketNotifier *m_stdin = nullptr;
    QByteArray m_stdinBuffer;
    QTcpServer *m_tcp = nullptr;
};

#endif

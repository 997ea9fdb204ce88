// The simulated device's side of the control dialogue.  The dialogue
// itself, both sides and every line form with the states in which each may
// come, is described in docs/protocol.md; this device implements it apart
// from the program's client, so that each checks the other.
#ifndef VYN_DEVSIM_SIMSESSION_H
#define VYN_DEVSIM_SIMSESSION_H

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QQueue>
#include <QTimer>

class QTcpSocket;
class SimServer;

// One control connection to the device.  Reads CR LF lines, runs the
// handshake commands (firmware, catalogue information and transfers,
// subscription) itself and hands every other command to the device.
// Everything it sends goes through one queue, so delays, split writes and
// raw file transfers never reorder what the client receives.
class SimSession : public QObject
{
    Q_OBJECT

public:
    SimSession(QTcpSocket *socket, SimServer *server, quint32 splitSeed);

    bool isSubscribed() const { return m_subscribed; }
    // A notification, sent only while subscribed.
    void notify(const QByteArray &line);
    // A line sent as it is, subscribed or not (control "send").
    void sendRaw(const QByteArray &line);
    void drop();
    // Picks up sending again after the device was silent.
    void pump();

signals:
    void closed(SimSession *session);

private:
    struct Pending {
        qint64 due = 0;
        QByteArray bytes;
        QString filePath; // a raw file transfer when set
        qint64 dropAfter = -1;
        qint64 overrun = 0;
        qint64 stallAfter = -1;
    };

    void onReadyRead();
    void handleLine(const QByteArray &line);
    void sendLine(const QByteArray &line);
    void enqueue(Pending item);
    void enqueueSplit(const QByteArray &bytes);
    void enqueueMalformed();
    void startFile(const Pending &item);
    void feedFile();
    quint32 nextRandom();

    QTcpSocket *m_socket;
    SimServer *m_server;
    QByteArray m_input;
    bool m_subscribed = false;
    bool m_closing = false;
    quint32 m_random;
    int m_notifications = 0;

    QQueue<Pending> m_queue;
    QTimer m_pumpTimer;
    qint64 m_lastDue = 0;

    QFile m_file;
    bool m_streaming = false;
    qint64 m_fileSent = 0;
    qint64 m_dropAfter = -1;
    qint64 m_overrun = 0;
    qint64 m_stallAfter = -1;
    // A stalled transfer: the session sends nothing more, ever.
    bool m_stalled = false;
    QTimer m_paceTimer;
};

#endif

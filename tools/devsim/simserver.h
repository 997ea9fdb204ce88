#ifndef VYN_DEVSIM_SIMSERVER_H
#define VYN_DEVSIM_SIMSERVER_H

#include "simcatalogue.h"
#include "simoptions.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>

class QTcpServer;
class QUdpSocket;
class SimDevice;
class SimSession;

// A file the device serves, with the checksum and size it announces.
struct SimServedFile {
    QString path;
    quint32 checksum = 0;
    quint32 size = 0;
};

// The simulated device on one address: discovery on the UDP port, control
// connections on the TCP port, the catalogue files of the data folder, the
// log of received lines and the faults the options and the control
// interface switch on.
class SimServer : public QObject
{
    Q_OBJECT

public:
    explicit SimServer(const SimOptions &options, QObject *parent = nullptr);
    ~SimServer() override;

    // Generates the catalogue when the data folder has none, loads it and
    // starts listening.
    bool start(QString *error);

    // One control command ("drop", "silent", "resume", "send LINE",
    // "drop-after-bytes N", "overrun N", "karaoke on|off",
    // "swap-long-moves on|off", "reload",
    // "bga-status", "quit"); returns "ok" (for "bga-status" followed by the
    // background player's status) or "error TEXT".
    QByteArray control(const QByteArray &command);

    const SimOptions &options() const { return m_options; }
    SimDevice *device() const { return m_device.get(); }
    const SimCatalogue &catalogue() const { return m_catalogue; }
    const SimServedFile &catalogueFile() const { return m_catalogueFile; }
    const SimServedFile &alternativesFile() const { return m_alternativesFile; }
    bool isSilent() const { return m_silent; }
    qint64 now() const { return m_clock.elapsed(); }
    QByteArray firmwareLine() const;
    QByteArray discoveryReply() const;

    // Called by sessions, and for each background music fetch that ends.
    void logLine(const QByteArray &line);
    void onSubscribed();
    // The catalogue transfer faults armed for this transfer; disarmed after.
    void takeTransferFaults(qint64 *dropAfter, qint64 *overrun, qint64 *stallAfter);
    bool isHandshakeMuted() const { return m_muteHandshake; }
    // True once per run while malformed lines are on: time for the huge line.
    bool takeHugeLine();

signals:
    void quitRequested();

private:
    bool prepareData(QString *error);
    bool refreshServedFiles(QString *error);
    void onDatagrams();
    void onNewConnection();
    void onSessionClosed(SimSession *session);
    void setSilent(bool silent);

    SimOptions m_options;
    SimCatalogue m_catalogue;
    std::unique_ptr<SimDevice> m_device;
    SimServedFile m_catalogueFile;
    SimServedFile m_alternativesFile;
    QUdpSocket *m_udp = nullptr;
    QTcpServer *m_tcp = nullptr;
    QList<SimSession *> m_sessions;
    QFile m_log;
    QElapsedTimer m_clock;
    QTimer m_silentTimer;
    bool m_silent = false;
    bool m_everSubscribed = false;
    qint64 m_dropAfterBytes = -1;
    qint64 m_overrun = 0;
    qint64 m_stallSyncAfter = -1;
    bool m_muteHandshake = false;
    bool m_hugeLineSent = false;
    quint32 m_sessionCount = 0;
};

#endif

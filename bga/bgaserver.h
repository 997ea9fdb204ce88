#ifndef BGASERVER_H
#define BGASERVER_H

#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QThread>
#include <QUrl>
#include <QVariant>

class QHostAddress;
class VynDeviceControl;

// Background music for the device from files of this computer.  The scene
// builds playlists with buildFileList and plays an entry with start: the
// server listens on a port the system picks, tells the device where to
// fetch the file, and streams it to the device's connection on a worker
// thread.  Each start serves one connection, and only the device's.
class BGAServer : public QObject
{
    Q_OBJECT
public:
    explicit BGAServer(QObject *parent = nullptr);
    ~BGAServer() override;

    // Playlist entries for the picked files and folders, in the order
    // picked.  Folders contribute their audio files and those of their
    // direct subfolders; files picked one by one are taken as they are.
    Q_INVOKABLE QVariantList buildFileList(const QList<QUrl> &urls) const;
    // Serves item["filepath"] to the device's next connection.
    Q_INVOKABLE void start(const QVariantMap &item);
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    // Stops the device's playback when it is online and ends the transfer.
    Q_INVOKABLE void stop();
    Q_INVOKABLE void setVolume(int value);

    // The device adapter, borrowed for the server's whole life.  Set once at
    // start-up.
    void setDevice(const VynDeviceControl &device);

signals:
    void progress(qlonglong current, qlonglong total);
    void finished();
    void error(QString message);
    // The address just handed to the device, also when the device could not
    // be told (offline).
    void urlAnnounced(QString url);

private slots:
    void onNewConnection();

private:
    void finishPendingTasks();
    bool isDevice(const QHostAddress &peer) const;
    void serve(QTcpSocket *socket);

    const VynDeviceControl *m_device = nullptr;
    QThread m_thread;
    QTcpServer m_server;
    QString m_filePath;
};

#endif // BGASERVER_H

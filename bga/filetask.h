#ifndef FILETASK_H
#define FILETASK_H

#include <QAbstractSocket>
#include <QFile>
#include <QObject>
#include <QString>

class QTcpSocket;

// One file served to one connection: the raw bytes from first to last, then
// the connection is closed.  Runs on the background audio server's worker
// thread.  Each chunk is read only when the socket confirms it wrote the
// bytes before, so a file is never held in memory whole and a slow reader
// holds up the reading of the file, not the memory.
class FileTask : public QObject
{
    Q_OBJECT
public:
    // Opens path for reading and adopts socket as a child.  Throws
    // std::runtime_error when the file cannot be opened.
    FileTask(const QString &path, QTcpSocket *socket);
    ~FileTask() override;

    static constexpr qint64 chunkSize = 65536;

public slots:
    void start();

signals:
    void bytesSent(qlonglong sent, qlonglong total);
    void finished();
    void error(QString message);

private slots:
    void onDataSent(qlonglong amount);
    void onSocketError(QAbstractSocket::SocketError socketError);

private:
    void sendNextChunk();
    void complete();
    void fail(const QString &message);

    QString m_path;
    QFile m_file;
    QTcpSocket *m_socket;
    qint64 m_total = 0;
    qint64 m_sent = 0;
    // Set once finished() or error() went out; later notifications of the
    // socket change nothing.
    bool m_done = false;
    // Set when every byte went out; only then is the connection closed
    // gently.
    bool m_completed = false;
};

#endif // FILETASK_H

#ifndef FILETASK_H
#define FILETASK_H

#include <QAbstractSocket>
#include <QFile>
#include <QObject>
#include <QString>

class QTcpSocket;

// One file served to one connection: the raw bytes from first to last, then
// the connection is closed.  Runs on the background audio server's worker
// thread.  The file is read in chunks only while the socket's write buffer
// holds less than highWaterMark, and again as the socket confirms writes,
// so a slow reader holds up the reading of the file, not the memory: the
// bytes waiting never exceed highWaterMark plus one chunk, however little
// each write notification reports.
class FileTask : public QObject
{
    Q_OBJECT
public:
    // Opens path for reading and adopts socket as a child.  Throws
    // std::runtime_error when the file cannot be opened.
    FileTask(const QString &path, QTcpSocket *socket);
    ~FileTask() override;

    static constexpr qint64 chunkSize = 65536;
    static constexpr qint64 highWaterMark = 2 * chunkSize;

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
    void fillWriteBuffer();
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

// Streaming one file to the device's connection.

#include "filetask.h"

#include <QByteArray>
#include <QDebug>
#include <QTcpSocket>

#include <stdexcept>

FileTask::FileTask(const QString &path, QTcpSocket *socket)
    : m_path(path)
    , m_file(path)
    , m_socket(socket)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw std::runtime_error("failed to open file for reading");
    // The size at this moment is what the device gets, even if the file
    // grows meanwhile.
    m_total = m_file.size();

    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &FileTask::onDataSent);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &FileTask::onSocketError);
}

FileTask::~FileTask()
{
    // A transfer cut short by the next start or by stop has nothing left
    // worth delivering, and the interface hears nothing more of it.
    // Dropping the connection at once keeps a paused device from holding
    // the worker thread for the whole wait below, while the server waits
    // for that thread.
    if (!m_completed) {
        m_done = true;
        m_socket->abort();
    }
    m_socket->close();
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->waitForDisconnected(30000);
}

void FileTask::start()
{
    // No bytes means no write confirmations to drive the transfer.
    if (m_total == 0) {
        complete();
        return;
    }
    fillWriteBuffer();
}

// One chunk per write notification would pile up chunks whenever the
// reader takes less than a chunk between notifications.
void FileTask::fillWriteBuffer()
{
    while (!m_done && m_file.pos() < m_total && m_socket->bytesToWrite() < highWaterMark)
        sendNextChunk();
}

void FileTask::sendNextChunk()
{
    if (m_done)
        return;
    const qint64 wanted = qMin(chunkSize, m_total - m_file.pos());
    if (wanted <= 0)
        return; // all read; the last confirmations are on their way

    QByteArray chunk(static_cast<int>(wanted), Qt::Uninitialized);
    const qint64 got = m_file.read(chunk.data(), wanted);
    if (got < 0) {
        fail(QStringLiteral("failed to read file: ") + m_file.errorString());
        return;
    }
    if (got == 0) {
        fail(QStringLiteral("file ended before all its bytes were read"));
        return;
    }
    if (m_socket->write(chunk.constData(), got) != got)
        fail(m_socket->errorString());
}

void FileTask::onDataSent(qlonglong amount)
{
    if (m_done)
        return;
    m_sent += amount;
    fillWriteBuffer();
    if (m_done)
        return;
    emit bytesSent(m_sent, m_total);
    if (m_sent == m_total)
        complete();
}

void FileTask::onSocketError(QAbstractSocket::SocketError socketError)
{
    if (m_done)
        return;
    qDebug() << "error working with socket:" << socketError;
    fail(m_socket->errorString());
}

void FileTask::complete()
{
    m_done = true;
    m_completed = true;
    m_socket->close();
    emit finished();
}

void FileTask::fail(const QString &message)
{
    m_done = true;
    qDebug().noquote() << "transfer of" << m_path << "failed:" << message;
    emit error(message);
    m_socket->close();
}

// The background audio server: listening, telling the device, handing the
// device's connection to a FileTask on the worker thread.

#include "bgaserver.h"

#include "filetask.h"
#include "playlist.h"
#include "vyndevicecontrol.h"
#include "vynapi.h"

#include <QDebug>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>

#include <exception>

namespace {

const unsigned long finishTimeoutMs = 2000;

} // namespace

BGAServer::BGAServer(QObject *parent)
    : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("BGA file server"));
    connect(&m_server, &QTcpServer::newConnection, this, &BGAServer::onNewConnection);
}

BGAServer::~BGAServer()
{
    stop();
    // Destroying a running QThread aborts the program; a task ends within
    // its own bounded wait, so this wait ends too.
    m_thread.wait();
}

QVariantList BGAServer::buildFileList(const QList<QUrl> &urls) const
{
    QVariantList list;
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isDir())
            openFolderRec(list, QDir(path), 1);
        else
            addAudioFile(list, path);
    }
    return list;
}

void BGAServer::start(const QVariantMap &item)
{
    const QString path = item.value(QStringLiteral("filepath")).toString();

    if (!m_server.isListening() && !m_server.listen(QHostAddress::AnyIPv4, 0)) {
        qDebug() << "Failed to open listening socket";
        return;
    }

    finishPendingTasks();

    // The computer's address as the device sees it on the control
    // connection, so that the device reaches it over the same network.
    const QString url = QStringLiteral("tcp://%1:%2")
                            .arg(m_device ? m_device->clientIpAddress() : QString())
                            .arg(m_server.serverPort());
    qDebug().noquote() << url;
    if (m_device)
        m_device->bgaPlayUrl(url);

    m_filePath = path;
    emit urlAnnounced(url);
}

void BGAServer::pause()
{
    if (m_device)
        m_device->bgaPause();
}

void BGAServer::resume()
{
    if (m_device)
        m_device->bgaResume();
}

void BGAServer::stop()
{
    if (m_device && m_device->state() == VYN_STATE_ONLINE)
        m_device->bgaStop();
    finishPendingTasks();
}

void BGAServer::setVolume(int value)
{
    if (m_device)
        m_device->setBgaVolume(value);
}

void BGAServer::setDevice(const VynDeviceControl &device)
{
    m_device = &device;
}

void BGAServer::finishPendingTasks()
{
    m_thread.quit();
    if (!m_thread.wait(finishTimeoutMs))
        qDebug() << "file transfer still ending";
}

// The port is open on every address of the computer; only the device may
// fetch the file.  Its address is the one configured, or the one the client
// actually reached (found by discovery).
bool BGAServer::isDevice(const QHostAddress &peer) const
{
    if (!m_device)
        return false;
    const QString known[] = {m_device->ip(), QString::fromLatin1(vyn_hostname(m_device->client()))};
    for (const QString &text : known) {
        const QHostAddress address(text);
        if (!address.isNull() && address.isEqual(peer, QHostAddress::ConvertV4MappedToIPv4))
            return true;
    }
    return false;
}

void BGAServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        if (isDevice(socket->peerAddress())) {
            serve(socket);
            return;
        }
        // A stranger does not use up the transfer; the device may still come.
        qDebug().noquote() << "refused connection from" << socket->peerAddress().toString();
        socket->abort();
        socket->deleteLater();
    }
}

void BGAServer::serve(QTcpSocket *socket)
{
    FileTask *task = nullptr;
    try {
        task = new FileTask(m_filePath, socket);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Failed to create task for file" << m_filePath + ":" << e.what();
        socket->close();
        socket->deleteLater();
        return;
    }

    // The previous transfer was told to end by the start that announced
    // this one; the thread can be started again only once it has.
    m_thread.wait();

    task->moveToThread(&m_thread);
    connect(task, &FileTask::bytesSent, this, &BGAServer::progress, Qt::QueuedConnection);
    connect(task, &FileTask::finished, this, &BGAServer::finished, Qt::QueuedConnection);
    connect(task, &FileTask::error, this, &BGAServer::error, Qt::QueuedConnection);
    connect(&m_thread, &QThread::started, task, &FileTask::start);
    connect(&m_thread, &QThread::finished, task, &QObject::deleteLater);
    m_thread.start(QThread::InheritPriority);

    // One start, one connection: the next start listens on a fresh port.
    m_server.close();
}

// Shared by the protocol client tests: a scripted fake device on loopback
// and a pump that turns a client's loop and Qt's loop together.
//
// The device answers discovery on a QUdpSocket and the control connection on
// a QTcpServer, both on 127.0.0.1 (or another loopback address) with ports
// chosen by the system, which a client is pointed at through its port seam.  Every byte the client writes
// is recorded; the handshake is answered from fields a test may change.
#pragma once

#include "vyncrc.h"
#include "vynapi.h"
#include "vynapi_internal.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <QtEndian>

#include <sys/socket.h>

#include <functional>
#include <memory>
#include <vector>

struct EventDeleter {
    void operator()(vyn_event *e) const { vyn_event_delete(e); }
};
using EventPtr = std::unique_ptr<vyn_event, EventDeleter>;

// A reply whose name words hold the given values, one word each (up to 12).
inline QByteArray discoveryReplyWords(const std::vector<quint32> &words, quint32 version)
{
    uchar d[VYN_DISCOVERY_REPLY_SIZE] = {};
    qToLittleEndian<quint32>(VYN_DISCOVERY_MAGIC, d);
    for (size_t i = 0; i < words.size() && i < 12; ++i)
        qToLittleEndian<quint32>(words[i], d + 4 + 4 * i);
    qToLittleEndian<quint32>(version, d + 56);
    return QByteArray(reinterpret_cast<const char *>(d), int(sizeof d));
}

// A reply naming the device, one character per word.
inline QByteArray namedDiscoveryReply(const QByteArray &name, quint32 version = 0x00030001)
{
    std::vector<quint32> words;
    for (char ch : name)
        words.push_back(quint32(quint8(ch)));
    return discoveryReplyWords(words, version);
}

inline QByteArray discoveryReply(quint32 version, int size = VYN_DISCOVERY_REPLY_SIZE,
                                 quint32 magic = VYN_DISCOVERY_MAGIC)
{
    uchar d[64] = {};
    qToLittleEndian<quint32>(magic, d);
    const char name[] = "VYNKARAOKE";
    for (int i = 0; i < 10; ++i)
        qToLittleEndian<quint32>(quint32(quint8(name[i])), d + 4 + 4 * i);
    qToLittleEndian<quint32>(version, d + 56);
    return QByteArray(reinterpret_cast<const char *>(d), qBound(0, size, 64));
}

// File content whose device checksum (vyn_crc32_calc_from_file) is crc:
// the body, four bytes that steer the checksum register to crc, and four
// bytes the device's checksum leaves out.  The client refuses a download
// whose bytes do not carry the announced checksum, so a scripted device
// serves content made here.
inline QByteArray withDeviceChecksum(const QByteArray &body, quint32 crc)
{
    // Each step's top byte comes from the table entry alone, and no two
    // entries share a top byte: walking back from crc names the four
    // entries, and walking forward again gives the bytes that pick them.
    quint8 entry[4] = {};
    quint32 wanted = crc;
    for (int i = 3; i >= 0; --i) {
        for (int j = 0; j < 256; ++j) {
            if ((vyn_crc32_table[j] >> 24) == (wanted >> 24)) {
                entry[i] = quint8(j);
                break;
            }
        }
        wanted = (wanted ^ vyn_crc32_table[entry[i]]) << 8;
    }
    quint32 reg = 0xFFFFFFFFu;
    for (char c : body)
        reg = vyn_crc32_update(quint8(c), reg);
    QByteArray content = body;
    for (quint8 e : entry) {
        const quint8 byte = quint8((reg ^ e) & 0xFFu);
        content.append(char(byte));
        reg = vyn_crc32_update(byte, reg);
    }
    Q_ASSERT(reg == crc);
    return content + "TAIL";
}

class FakeDevice
{
public:
    // Listens on 127.0.0.1 unless given another loopback address, on ports
    // the system chooses unless given (devices on several addresses share
    // the ports, as real ones do).
    explicit FakeDevice(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost),
                        quint16 udpPort = 0, quint16 tcpPort = 0)
    {
        udp.bind(address, udpPort);
        QObject::connect(&udp, &QUdpSocket::readyRead, [this] { onDatagram(); });
        server.listen(address, tcpPort);
        QObject::connect(&server, &QTcpServer::newConnection, [this] { onConnection(); });
    }

    quint16 udpPort() const { return udp.localAddress().isNull() ? 0 : udp.localPort(); }
    quint16 tcpPort() const { return server.serverPort(); }

    // Writes bytes to the client and makes sure they have left.
    void send(const QByteArray &bytes)
    {
        if (!socket)
            return;
        socket->write(bytes);
        socket->flush();
        socket->waitForBytesWritten(1000);
    }

    // Ends the connection with a reset, so the client's next write fails.
    void resetConnection()
    {
        if (!socket)
            return;
        struct linger l = {1, 0};
        setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &l, sizeof l);
        socket->abort();
    }

    void clearReceived()
    {
        received.clear();
        answered = 0;
    }

    // Lines received from the client, without CR LF.
    QList<QByteArray> lines() const
    {
        QList<QByteArray> out = received.split('\n');
        out.removeLast();
        for (QByteArray &l : out)
            l.chop(1);
        return out;
    }

    // Discovery
    QByteArray replyDatagram = discoveryReply(0x00030001);
    bool answerDiscovery = true;
    int repliesPerDatagram = 1;
    int datagrams = 0;
    QByteArray lastDatagram;

    // Handshake answers; the default device runs firmware 1.2.3.
    QByteArray fwinfoReply = "fwinfo VYN K-100 1.2.3\r\n";
    QByteArray dbinfoReply;
    QByteArray dbContent;
    QByteArray alterinfoReply;
    QByteArray alterContent;
    bool closeAfterSync = false; // breaks the connection after a sync request
    // When set, called for each line instead of the default answers.
    std::function<void(const QByteArray &)> onLine;

    QByteArray received;
    int answered = 0; // bytes of received already answered
    int connections = 0;
    QTcpSocket *socket = nullptr;

    void setCatalogue(const QByteArray &content, quint32 crc)
    {
        dbContent = content;
        dbinfoReply = "dbinfo " + QByteArray::number(crc, 16) + ' ' +
                      QByteArray::number(content.size()) + "\r\n";
    }
    void setAlternatives(const QByteArray &content, quint32 crc)
    {
        alterContent = content;
        alterinfoReply = "alterinfo " + QByteArray::number(crc, 16) + ' ' +
                         QByteArray::number(content.size()) + "\r\n";
    }

    void answer(const QByteArray &line)
    {
        if (onLine)
            onLine(line);
        else
            answerDefault(line);
    }

    void answerDefault(const QByteArray &line)
    {
        if (line == "fwinfo")
            send(fwinfoReply);
        else if (line == "dbinfo")
            send(dbinfoReply);
        else if (line == "dbsync")
            closeAfterSync ? socket->disconnectFromHost() : send(dbContent);
        else if (line == "alterinfo")
            send(alterinfoReply);
        else if (line == "altersync")
            closeAfterSync ? socket->disconnectFromHost() : send(alterContent);
    }

private:
    void onDatagram()
    {
        while (udp.hasPendingDatagrams()) {
            QByteArray d(int(udp.pendingDatagramSize()), '\0');
            QHostAddress from;
            quint16 port = 0;
            udp.readDatagram(d.data(), d.size(), &from, &port);
            ++datagrams;
            lastDatagram = d;
            for (int i = 0; answerDiscovery && i < repliesPerDatagram; ++i)
                udp.writeDatagram(replyDatagram, from, port);
        }
    }

    void onConnection()
    {
        while (QTcpSocket *s = server.nextPendingConnection()) {
            ++connections;
            socket = s;
            QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
                if (s != socket)
                    return;
                received += s->readAll();
                // Answer each line completed by this read.
                int end;
                while ((end = received.indexOf("\r\n", answered)) >= 0) {
                    const QByteArray line = received.mid(answered, end - answered);
                    answered = end + 2;
                    answer(line);
                }
            });
        }
    }

    QUdpSocket udp;
    QTcpServer server;
};

// Client files in a temporary folder.
struct ClientFiles {
    QTemporaryDir dir;
    QString db() const { return dir.filePath("content.db"); }
    QString dbCrc() const { return dir.filePath("db.crc"); }
    QString alt() const { return dir.filePath("alternate.txt"); }
    QString altCrc() const { return dir.filePath("alternate.crc"); }

    // A client on these files into *client.
    int init(vyn_client **client) const
    {
        return vyn_api_init(
            client, QFile::encodeName(db()).constData(), QFile::encodeName(dbCrc()).constData(),
            QFile::encodeName(alt()).constData(), QFile::encodeName(altCrc()).constData());
    }

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray("<missing>");
        return f.readAll();
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
};

// Pulls every queued event of client into the log, once per call.
inline void pullAll(vyn_client *client, std::vector<EventPtr> &log)
{
    vyn_event *e = nullptr;
    while (vyn_event_pull(client, &e) > 0)
        log.emplace_back(e);
}

// Turns both loops until pred holds or the time is up.
inline bool pumpUntil(vyn_client *client, std::vector<EventPtr> &log,
                      const std::function<bool()> &pred, int timeoutMs = 3000)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        pullAll(client, log);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pullAll(client, log);
        if (pred())
            return true;
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::usleep(500);
    }
}

// The device announces small files that the client already holds with
// their checksums, so a connection goes online without downloading.
inline void makeFilesCurrent(ClientFiles &files, FakeDevice &device)
{
    device.setCatalogue("DB", 1);
    device.setAlternatives("ALT", 2);
    ClientFiles::write(files.db(), "DB");
    ClientFiles::write(files.dbCrc(), "1");
    ClientFiles::write(files.alt(), "ALT");
    ClientFiles::write(files.altCrc(), "2");
}

// The handshake of client has ended, one way or the other.
inline bool settled(const vyn_client *client)
{
    const int s = vyn_state(client);
    return s == VYN_STATE_ONLINE || s == VYN_STATE_ERROR;
}

inline bool pumpUntilSettled(vyn_client *client, std::vector<EventPtr> &log)
{
    return pumpUntil(client, log, [client] { return settled(client); });
}

// Turns both loops for a while whatever happens.
inline void pumpFor(vyn_client *client, std::vector<EventPtr> &log, int ms)
{
    pumpUntil(
        client, log, [] { return false; }, ms);
}

inline int countType(const std::vector<EventPtr> &log, int type)
{
    int n = 0;
    for (const EventPtr &e : log)
        n += e->type == type;
    return n;
}

inline const vyn_event *lastOfType(const std::vector<EventPtr> &log, int type)
{
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if ((*it)->type == type)
            return it->get();
    return nullptr;
}

inline std::vector<int> errorCodes(const std::vector<EventPtr> &log)
{
    std::vector<int> out;
    for (const EventPtr &e : log)
        if (e->type == VYN_EVENT_ERROR)
            out.push_back(e->data.error);
    return out;
}

#include "simsession.h"

#include "simdevice.h"
#include "simserver.h"

#include <QTcpSocket>

#include <algorithm>

namespace {

// A client that sends this much without a line end is not speaking the
// protocol; what it sent is thrown away.
constexpr int kMaxInputLine = 64 * 1024;
// Raw transfers are fed as the socket drains, so a large catalogue is never
// held in memory at once.
constexpr qint64 kTransferChunk = 64 * 1024;
constexpr qint64 kTransferHighWater = 256 * 1024;
// A paced transfer sends pieces of this size (--sync-pace).
constexpr qint64 kPacedChunk = 4 * 1024;

// Lines a confused or newer device might send: every one of them must be
// ignored by a client, none may change what it shows.  (A list keyword
// without numbers is no such line: it reports an emptied list.)
const char *const kMalformedLines[] = {
    "player-state",
    "player-statex",
    "counter",
    "volume abc",
    "blacklist-statex 1",
    "blacklist-state",
    "volume",
    "counter abc",
    "error",
    "mic-effect",
    "",
    "ack",
    "\xff\xfe\x01 garbage \x7f",
};
constexpr int kMalformedCount = int(sizeof(kMalformedLines) / sizeof(kMalformedLines[0]));

} // namespace

SimSession::SimSession(QTcpSocket *socket, SimServer *server, quint32 splitSeed)
    : QObject(server)
    , m_socket(socket)
    , m_server(server)
    , m_random(splitSeed | 1u)
{
    m_socket->setParent(this);
    m_pumpTimer.setSingleShot(true);
    m_pumpTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pumpTimer, &QTimer::timeout, this, &SimSession::pump);
    m_paceTimer.setSingleShot(true);
    connect(&m_paceTimer, &QTimer::timeout, this, &SimSession::feedFile);
    connect(m_socket, &QTcpSocket::readyRead, this, &SimSession::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_streaming && !m_paceTimer.isActive())
            feedFile();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        m_closing = true;
        emit closed(this);
    });
}

void SimSession::onReadyRead()
{
    m_input += m_socket->readAll();
    int end;
    while ((end = m_input.indexOf('\n')) >= 0) {
        QByteArray line = m_input.left(end);
        m_input.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        m_server->logLine(line);
        if (!m_server->isSilent() && !m_closing && !m_server->isHandshakeMuted())
            handleLine(line);
    }
    if (m_input.size() > kMaxInputLine)
        m_input.clear();
}

void SimSession::handleLine(const QByteArray &line)
{
    const QByteArray word = line.simplified();
    if (word.isEmpty()) {
        // A stray line end is no command; nothing to answer.
    } else if (word == "fwinfo") {
        sendLine(m_server->firmwareLine());
    } else if (word == "dbinfo" || word == "alterinfo") {
        const SimServedFile &f =
            word == "dbinfo" ? m_server->catalogueFile() : m_server->alternativesFile();
        sendLine(word + ' ' + QByteArray::number(f.checksum, 16) + ' ' +
                 QByteArray::number(f.size));
    } else if (word == "dbsync") {
        Pending item;
        item.filePath = m_server->catalogueFile().path;
        m_server->takeTransferFaults(&item.dropAfter, &item.overrun, &item.stallAfter);
        enqueue(item);
    } else if (word == "altersync") {
        Pending item;
        item.filePath = m_server->alternativesFile().path;
        enqueue(item);
    } else if (word == "subscribe") {
        // There is no request for the reserve list: a new subscriber learns
        // it, and what plays, right away.
        m_subscribed = true;
        m_server->onSubscribed();
        notify(m_server->device()->reserveListLine());
        notify(m_server->device()->player().stateLine());
    } else if (word == "unsubscribe") {
        m_subscribed = false;
    } else {
        const QList<QByteArray> replies = m_server->device()->handle(line, m_socket->peerAddress());
        for (const QByteArray &reply : replies)
            sendLine(reply);
    }
}

void SimSession::notify(const QByteArray &line)
{
    if (!m_subscribed || m_closing || m_server->isSilent())
        return;
    ++m_notifications;
    if (m_server->options().malformed)
        enqueueMalformed();
    sendLine(line);
}

void SimSession::enqueueMalformed()
{
    // The huge line comes once per run, after a few good lines: a client
    // that gives up on the connection over it can reconnect and go on.
    if (m_notifications >= 3 && m_server->takeHugeLine()) {
        QByteArray huge(m_server->options().hugeLineBytes, 'A');
        for (int i = 0; i < huge.size(); i += 61)
            huge[i] = ' ';
        sendLine("player-state-long\t" + huge);
    }
    if (m_notifications % 4 == 0)
        sendLine(QByteArray(kMalformedLines[(m_notifications / 4) % kMalformedCount]));
}

void SimSession::sendLine(const QByteArray &line)
{
    if (m_closing || m_stalled || m_server->isSilent())
        return;
    const QByteArray bytes = line + "\r\n";
    if (m_server->options().splitRandom && m_subscribed) {
        enqueueSplit(bytes);
        return;
    }
    Pending item;
    item.bytes = bytes;
    enqueue(item);
}

void SimSession::sendRaw(const QByteArray &line)
{
    Pending item;
    item.bytes = line + "\r\n";
    enqueue(item);
}

void SimSession::enqueue(Pending item)
{
    if (m_closing)
        return;
    // Never earlier than what is already queued: the queue is sent in order.
    item.due = std::max(m_server->now() + m_server->options().replyDelayMs, m_lastDue);
    m_lastDue = item.due;
    m_queue.enqueue(item);
    pump();
}

void SimSession::enqueueSplit(const QByteArray &bytes)
{
    int start = 0;
    while (start < bytes.size()) {
        const int left = bytes.size() - start;
        const int piece = left <= 1 ? left : 1 + int(nextRandom() % quint32(left));
        Pending item;
        item.bytes = bytes.mid(start, piece);
        enqueue(item);
        m_lastDue += 1 + int(nextRandom() % 8);
        start += piece;
    }
}

quint32 SimSession::nextRandom()
{
    // xorshift32: reproducible splits for a given seed.
    m_random ^= m_random << 13;
    m_random ^= m_random >> 17;
    m_random ^= m_random << 5;
    return m_random;
}

void SimSession::pump()
{
    while (!m_queue.isEmpty() && !m_streaming && !m_stalled && !m_closing &&
           !m_server->isSilent()) {
        const qint64 wait = m_queue.head().due - m_server->now();
        if (wait > 0) {
            m_pumpTimer.start(int(wait));
            return;
        }
        const Pending item = m_queue.dequeue();
        if (item.filePath.isEmpty())
            m_socket->write(item.bytes);
        else
            startFile(item);
    }
}

void SimSession::startFile(const Pending &item)
{
    m_file.setFileName(item.filePath);
    if (!m_file.open(QIODevice::ReadOnly)) {
        drop();
        return;
    }
    m_streaming = true;
    m_fileSent = 0;
    m_dropAfter = item.dropAfter;
    m_overrun = item.overrun;
    m_stallAfter = item.stallAfter;
    feedFile();
}

void SimSession::feedFile()
{
    const int pace = m_server->options().syncPaceMs;
    while (m_streaming && !m_closing && !m_server->isSilent() &&
           m_socket->bytesToWrite() < kTransferHighWater) {
        QByteArray chunk = m_file.read(pace > 0 ? kPacedChunk : kTransferChunk);
        const bool last = m_file.atEnd();
        if (last && m_overrun > 0)
            chunk += QByteArray(int(m_overrun), '\0');
        if (m_stallAfter >= 0 && m_fileSent + chunk.size() >= m_stallAfter) {
            // The device hangs in the middle of the transfer: the connection
            // stays open and nothing more comes on it.
            m_socket->write(chunk.left(int(m_stallAfter - m_fileSent)));
            m_streaming = false;
            m_stalled = true;
            m_file.close();
            m_queue.clear();
            return;
        }
        if (m_dropAfter >= 0 && m_fileSent + chunk.size() >= m_dropAfter) {
            // The connection breaks in the middle of the transfer.
            m_socket->write(chunk.left(int(m_dropAfter - m_fileSent)));
            m_streaming = false;
            m_file.close();
            m_closing = true;
            m_queue.clear();
            m_socket->disconnectFromHost();
            return;
        }
        m_socket->write(chunk);
        m_fileSent += chunk.size();
        if (last) {
            m_streaming = false;
            m_file.close();
            pump();
            return;
        }
        if (pace > 0) {
            // Slow but moving: one piece per pace.
            m_paceTimer.start(pace);
            return;
        }
    }
}

void SimSession::drop()
{
    m_closing = true;
    m_streaming = false;
    m_queue.clear();
    m_pumpTimer.stop();
    m_socket->abort();
    emit closed(this);
}

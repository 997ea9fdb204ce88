#include "simbgaplayer.h"

#include <QRegularExpression>
#include <QTcpSocket>

namespace {

const char *const kStateWords[] = {"stopped", "playing", "paused"};
const char *const kFetchWords[] = {"none",     "connecting", "receiving",
                                   "received", "aborted",    "failed"};
const char *const kEndWords[] = {"", "", "", "bga-received", "bga-aborted", "bga-failed"};

// The address is taken as four decimal numbers, never through a resolver
// or a parser that reads "0177" as octal: the address checked is exactly
// the one connected to.
bool readAddress(const QRegularExpressionMatch &match, quint32 *address)
{
    quint32 value = 0;
    for (int i = 1; i <= 4; ++i) {
        const int octet = match.captured(i).toInt();
        if (octet > 255)
            return false;
        value = (value << 8) | quint32(octet);
    }
    *address = value;
    return true;
}

bool isWildcard(const QHostAddress &address)
{
    return address.isNull() || address == QHostAddress(QHostAddress::AnyIPv4) ||
           address == QHostAddress(QHostAddress::AnyIPv6) ||
           address == QHostAddress(QHostAddress::Any);
}

} // namespace

SimBgaPlayer::SimBgaPlayer(const QHostAddress &bind, QObject *parent)
    : QObject(parent)
    , m_bind(bind)
{ }

SimBgaPlayer::~SimBgaPlayer()
{
    // The socket must not report its end to a player that is going away.
    if (m_socket) {
        m_socket->disconnect(this);
        delete m_socket;
    }
}

bool SimBgaPlayer::readUrl(const QByteArray &url, const QHostAddress &sender, QHostAddress *host,
                           quint16 *port)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^tcp://([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3}):([0-9]{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(url));
    if (!match.hasMatch())
        return false;
    quint32 address = 0;
    const int number = match.captured(5).toInt();
    if (!readAddress(match, &address) || number < 1 || number > 65535)
        return false;
    const QHostAddress candidate(address);
    const bool loopback = (address >> 24) == 127;
    if (!loopback && !candidate.isEqual(sender, QHostAddress::ConvertV4MappedToIPv4))
        return false;
    *host = candidate;
    *port = quint16(number);
    return true;
}

bool SimBgaPlayer::play(const QByteArray &url, const QHostAddress &sender)
{
    QHostAddress host;
    quint16 port = 0;
    if (!readUrl(url, sender, &host, &port))
        return false;
    leaveFetch();
    m_state = Playing;
    startFetch(host, port);
    return true;
}

void SimBgaPlayer::stop()
{
    leaveFetch();
    m_state = Stopped;
}

void SimBgaPlayer::pause()
{
    if (m_state == Playing)
        m_state = Paused;
}

void SimBgaPlayer::resume()
{
    if (m_state == Paused)
        m_state = Playing;
}

bool SimBgaPlayer::setVolume(int volume)
{
    if (volume < 0 || volume > kMaxVolume)
        return false;
    m_volume = volume;
    return true;
}

QByteArray SimBgaPlayer::sha1() const
{
    return m_fetch == NoFetch ? QByteArray() : m_hash.result().toHex();
}

QByteArray SimBgaPlayer::statusLine() const
{
    const QByteArray digest = sha1();
    return QByteArray("bga ") + kStateWords[m_state] + ' ' + QByteArray::number(m_bytes) + ' ' +
           (digest.isEmpty() ? QByteArray("-") : digest) +
           " volume=" + QByteArray::number(m_volume) + " reads=" + QByteArray::number(m_reads) +
           " fetch=" + kFetchWords[m_fetch];
}

void SimBgaPlayer::startFetch(const QHostAddress &host, quint16 port)
{
    m_hash.reset();
    m_bytes = 0;
    m_reads = 0;
    m_fetch = Connecting;
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, [this] { m_fetch = Receiving; });
    connect(m_socket, &QTcpSocket::readyRead, this, &SimBgaPlayer::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &SimBgaPlayer::onError);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        onReadyRead();
        endFetch(Received);
    });
    // The computer serves the device's address only.
    if (!isWildcard(m_bind) && !m_socket->bind(m_bind, 0)) {
        endFetch(Failed, m_socket->errorString());
        return;
    }
    m_socket->connectToHost(host, port);
}

void SimBgaPlayer::onReadyRead()
{
    if (!m_socket)
        return;
    const QByteArray data = m_socket->readAll();
    if (data.isEmpty())
        return;
    ++m_reads;
    m_bytes += data.size();
    m_hash.addData(data);
}

void SimBgaPlayer::onError()
{
    if (!m_socket)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    // The end of the stream is the disconnection; a timeout is only the
    // look for data that leaveFetch takes.
    if (error == QAbstractSocket::RemoteHostClosedError ||
        error == QAbstractSocket::SocketTimeoutError)
        return;
    endFetch(Failed, m_socket->errorString());
}

void SimBgaPlayer::leaveFetch()
{
    if (!isFetching())
        return;
    // The computer may have sent the rest of the stream, and closed it,
    // just before the command that ends it; what already arrived is taken
    // first, so such a stream still counts as received whole.  Waiting 0 ms
    // never blocks.
    while (m_socket && m_socket->state() == QAbstractSocket::ConnectedState &&
           m_socket->waitForReadyRead(0)) {
    }
    onReadyRead();
    endFetch(Aborted);
}

void SimBgaPlayer::endFetch(Fetch outcome, const QString &error)
{
    if (!isFetching())
        return;
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    // Called from the socket's own signals too: it goes later.
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
    socket->deleteLater();

    m_fetch = outcome;
    if (outcome == Failed)
        m_state = Stopped;
    QByteArray line = QByteArray(kEndWords[outcome]) + ' ' + QByteArray::number(m_bytes) +
                      " bytes sha1=" + sha1() + " reads=" + QByteArray::number(m_reads);
    if (!error.isEmpty())
        line += " error " + error.toUtf8();
    emit fetchEnded(line);
}

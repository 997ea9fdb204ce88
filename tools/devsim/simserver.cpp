/*
 * Runs the simulated device. start prepares the data folder, generating a catalogue when a file is
 * missing, loads it, records the checksum and size of both served files, creates the device and
 * then binds UDP discovery and the TCP control port. Each accepted connection becomes a session in
 * m_sessions, and device notifications go to every session. Fault settings copied from the options
 * live here so control commands can arm them again; sessions take the transfer faults through
 * takeTransferFaults, which disarms them. Silence, set by control or by a timer started at the
 * first subscription, stops discovery replies and session output.
 */
#include "simserver.h"

#include "catgen/catgen.h"
#include "simdevice.h"
#include "simsession.h"

#include "vyncrc.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtEndian>

namespace {

constexpr quint32 kDiscoveryMagic = 0xAAACAAABu;
constexpr int kDiscoveryRequestSize = 12;
constexpr int kDiscoveryReplySize = 60;

} // namespace

SimServer::SimServer(const SimOptions &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
{
    // now() reads this clock; sessions use it for the due times of queued output.
    m_clock.start();
    // Copied out of m_options because control commands change them and takeTransferFaults resets
    // them.
    m_dropAfterBytes = options.dropAfterBytes;
    m_stallSyncAfter = options.stallSyncAfter;
    m_muteHandshake = options.muteHandshake;
    m_overrun = options.overrun;
    m_silentTimer.setSingleShot(true);
    connect(&m_silentTimer, &QTimer::timeout, this, [this] { setSilent(true); });
}

SimServer::~SimServer()
{
    // Sessions first: they talk to the device, which goes before the
    // server's children would.
    const QList<SimSession *> sessions = m_sessions;
    // Emptying the list first means a closed signal raised while sessions are deleted finds
    // nothing in onSessionClosed, so no second deletion is scheduled.
    m_sessions.clear();
    qDeleteAll(sessions);
}

bool SimServer::start(QString *error)
{
    if (!prepareData(error))
        return false;
    // Created only after the catalogue is loaded, since the device is built on m_catalogue.
    m_device = std::make_unique<SimDevice>(m_catalogue, m_options);
    // Sent to all sessions; each session itself discards it unless subscribed.
    connect(m_device.get(), &SimDevice::notify, this, [this](const QByteArray &line) {
        for (SimSession *s : qAsConst(m_sessions))
            s->notify(line);
    });
    connect(&m_device->bga(), &SimBgaPlayer::fetchEnded, this, &SimServer::logLine);

    // Appended so repeated runs share one file; with no log file logLine writes nothing.
    if (!m_options.logFile.isEmpty()) {
        m_log.setFileName(m_options.logFile);
        if (!m_log.open(QIODevice::WriteOnly | QIODevice::Append)) {
            *error = QStringLiteral("cannot open the log %1").arg(m_options.logFile);
            return false;
        }
    }

    m_udp = new QUdpSocket(this);
    if (!m_udp->bind(m_options.bind, m_options.discoveryPort)) {
        *error = QStringLiteral("cannot bind UDP %1:%2: %3")
                     .arg(m_options.bind.toString())
                     .arg(m_options.discoveryPort)
                     .arg(m_udp->errorString());
        return false;
    }
    connect(m_udp, &QUdpSocket::readyRead, this, &SimServer::onDatagrams);

    m_tcp = new QTcpServer(this);
    if (!m_tcp->listen(m_options.bind, m_options.controlConnectionPort)) {
        *error = QStringLiteral("cannot listen on TCP %1:%2: %3")
                     .arg(m_options.bind.toString())
                     .arg(m_options.controlConnectionPort)
                     .arg(m_tcp->errorString());
        return false;
    }
    connect(m_tcp, &QTcpServer::newConnection, this, &SimServer::onNewConnection);
    return true;
}

bool SimServer::prepareData(QString *error)
{
    const QDir dir(m_options.dataDir);
    // Generation happens only when either file is missing; existing files are used as they are,
    // whatever songs and seed say.
    if (!QFileInfo::exists(dir.filePath(QStringLiteral("content.db"))) ||
        !QFileInfo::exists(dir.filePath(QStringLiteral("alternate.txt")))) {
        if (!generateCatalogue(m_options.dataDir, m_options.songs, m_options.seed, error,
                               m_options.lyricsTable))
            return false;
    }
    return refreshServedFiles(error);
}

bool SimServer::refreshServedFiles(QString *error)
{
    const QDir dir(m_options.dataDir);
    if (!m_catalogue.load(dir.filePath(QStringLiteral("content.db")), error))
        return false;
    // Checksum and size are what dbinfo and alterinfo announce; the size is cut to 32 bits.
    SimServedFile *files[] = {&m_catalogueFile, &m_alternativesFile};
    const QString names[] = {QStringLiteral("content.db"), QStringLiteral("alternate.txt")};
    for (int i = 0; i < 2; ++i) {
        files[i]->path = dir.absoluteFilePath(names[i]);
        files[i]->checksum =
            vyn_crc32_calc_from_file(QFile::encodeName(files[i]->path).constData());
        files[i]->size = quint32(QFileInfo(files[i]->path).size());
    }
    return true;
}

QByteArray SimServer::firmwareLine() const
{
    return QStringLiteral("fwinfo %1 %2 %3.%4.%5")
        .arg(m_options.model, m_options.firmwareName)
        .arg(m_options.firmwareMajor)
        .arg(m_options.firmwareMinor)
        .arg(m_options.firmwarePatch)
        .toUtf8();
}

QByteArray SimServer::discoveryReply() const
{
    // 60 zero bytes: the magic at offset 0, up to 12 model characters each widened to a 32-bit
    // little-endian word at offsets 4 to 48, zeros up to 55, and the protocol version at 56.
    QByteArray reply(kDiscoveryReplySize, '\0');
    uchar *p = reinterpret_cast<uchar *>(reply.data());
    qToLittleEndian<quint32>(kDiscoveryMagic, p);
    const QByteArray name = m_options.model.toLatin1().left(12);
    for (int i = 0; i < name.size(); ++i)
        qToLittleEndian<quint32>(uchar(name.at(i)), p + 4 + 4 * i);
    qToLittleEndian<quint32>(m_options.protocolVersion, p + 56);
    return reply;
}

void SimServer::onDatagrams()
{
    while (m_udp->hasPendingDatagrams()) {
        // Sized to the pending datagram so one read takes all of it.
        QByteArray data(int(m_udp->pendingDatagramSize()), '\0');
        QHostAddress sender;
        quint16 port = 0;
        const qint64 n = m_udp->readDatagram(data.data(), data.size(), &sender, &port);
        // Requests are read even while silent so they do not pile up; only 12-byte datagrams
        // starting with the magic are answered, and the rest of their bytes is not checked.
        if (m_silent || n != kDiscoveryRequestSize ||
            qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(data.constData())) !=
                kDiscoveryMagic)
            continue;
        m_udp->writeDatagram(discoveryReply(), sender, port);
    }
}

void SimServer::onNewConnection()
{
    while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
        // Seeds differ per connection: splitSeed plus a running count, so runs with the same seed
        // split lines alike in connection order.
        auto *session = new SimSession(socket, this, m_options.splitSeed + m_sessionCount++);
        connect(session, &SimSession::closed, this, &SimServer::onSessionClosed);
        m_sessions.append(session);
    }
}

void SimServer::onSessionClosed(SimSession *session)
{
    // The check keeps a session that closes twice, by drop and then by disconnection, from being
    // deleted twice.
    if (m_sessions.removeOne(session))
        session->deleteLater();
}

void SimServer::logLine(const QByteArray &line)
{
    if (!m_log.isOpen())
        return;
    // Flushed after each line so the log can be read while the simulator runs.
    m_log.write(QDateTime::currentDateTimeUtc()
                    .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                    .toLatin1() +
                ' ' + line + '\n');
    m_log.flush();
}

void SimServer::onSubscribed()
{
    // Only the first subscription of the run starts the timer; a negative silentAfterSec means
    // never.
    if (m_everSubscribed)
        return;
    m_everSubscribed = true;
    if (m_options.silentAfterSec >= 0)
        m_silentTimer.start(m_options.silentAfterSec * 1000);
}

void SimServer::takeTransferFaults(qint64 *dropAfter, qint64 *overrun, qint64 *stallAfter)
{
    *dropAfter = m_dropAfterBytes;
    *overrun = m_overrun;
    *stallAfter = m_stallSyncAfter;
    // Disarmed, so the next transfer runs clean unless a control command arms the faults again.
    m_dropAfterBytes = -1;
    m_overrun = 0;
    m_stallSyncAfter = -1;
}

bool SimServer::takeHugeLine()
{
    if (m_hugeLineSent || !m_options.malformed || m_options.hugeLineBytes <= 0)
        return false;
    m_hugeLineSent = true;
    return true;
}

void SimServer::setSilent(bool silent)
{
    m_silent = silent;
    // Pumping each session sends the output that queued up while silent.
    if (!silent) {
        for (SimSession *s : qAsConst(m_sessions))
            s->pump();
    }
}

QByteArray SimServer::control(const QByteArray &command)
{
    const QByteArray trimmed = command.trimmed();
    const int space = trimmed.indexOf(' ');
    const QByteArray word = space < 0 ? trimmed : trimmed.left(space);
    const QByteArray rest = space < 0 ? QByteArray() : trimmed.mid(space + 1);
    bool ok = true;
    if (word == "drop") {
        // A copy, because drop emits closed and m_sessions can shrink during the loop.
        const QList<SimSession *> sessions = m_sessions;
        for (SimSession *s : sessions)
            s->drop();
    } else if (word == "silent") {
        setSilent(true);
    } else if (word == "resume") {
        m_silentTimer.stop();
        setSilent(false);
    } else if (word == "send") {
        for (SimSession *s : qAsConst(m_sessions))
            s->sendRaw(rest);
    } else if (word == "drop-after-bytes") {
        // Any value is taken here; a negative one disarms the drop, since a transfer checks for at
        // least 0.
        m_dropAfterBytes = rest.toLongLong(&ok);
    } else if (word == "stall-sync-after") {
        m_stallSyncAfter = rest.toLongLong(&ok);
        ok = ok && m_stallSyncAfter >= 0;
    } else if (word == "mute-handshake") {
        ok = rest == "on" || rest == "off";
        if (ok)
            m_muteHandshake = rest == "on";
    } else if (word == "overrun") {
        m_overrun = rest.toLongLong(&ok);
        ok = ok && m_overrun >= 0;
    } else if (word == "karaoke") {
        ok = rest == "on" || rest == "off";
        if (ok)
            m_device->setKaraokeMode(rest == "on");
    } else if (word == "swap-long-moves") {
        ok = rest == "on" || rest == "off";
        if (ok)
            m_device->setSwapLongMoves(rest == "on");
    } else if (word == "reload") {
        QString error;
        // Rereads the catalogue and recomputes checksums and sizes of the files now in the folder;
        // nothing is generated.
        if (!refreshServedFiles(&error))
            return "error " + error.toUtf8();
    } else if (word == "bga-status") {
        return "ok " + m_device->bga().statusLine();
    } else if (word == "quit") {
        emit quitRequested();
    } else {
        return "error unknown control command";
    }
    // ok turns false only when a value fails to parse or is out of range.
    return ok ? QByteArrayLiteral("ok") : QByteArrayLiteral("error bad value");
}

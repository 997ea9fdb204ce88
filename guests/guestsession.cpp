// The host's side of guest requests: settings, server life and decisions.
#include "guestsession.h"

#include "guestbackend.h"
#include "guestserver.h"
#include "karsettings.h"
#include "roomaddress.h"
#include "settingskeys.h"

#include <QHostAddress>
#include <QRandomGenerator>

const char* const GuestSession::EnabledKey = SettingsKey::GuestsEnabled;
const char* const GuestSession::ListenKey = SettingsKey::GuestsListen;
const char* const GuestSession::CodeKey = SettingsKey::GuestsCode;
const char* const GuestSession::DefaultListen = DefaultGuestsListen;

GuestSession::GuestSession(KarSettings& settings, GuestBackend& backend, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_backend(backend)
    , m_api(backend, m_requests)
    , m_server(std::make_unique<GuestServer>(m_api))
{
    // An empty stored code stays empty until startServing() makes and saves one.
    m_api.setRoomCode(m_settings.read(QString::fromLatin1(CodeKey)).toString());
    // The backend calls followQueue() on each queue change, and the destructor removes this
    // callback before the session is gone.
    m_backend.setQueueObserver([this] { followQueue(); });
    connect(m_server.get(), &GuestServer::lockedOutChanged, this,
            &GuestSession::lockedOutCountChanged);
}

GuestSession::~GuestSession()
{
    // The server's threads may be waiting on this thread: they are told to
    // stop before anything they use goes.
    m_server->stop();
    // Cleared so that the backend no longer calls into a destroyed session.
    m_backend.setQueueObserver(nullptr);
}

void GuestSession::restore()
{
    setEnabled(m_settings.read(QString::fromLatin1(EnabledKey)).toBool());
}

bool GuestSession::parseListen(const QString& text, QString* address, int* port)
{
    // The last colon splits host from port; a colon at 0 or none at all (-1) leaves no host, so
    // both are refused.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    const QString host = text.left(colon).trimmed();
    bool ok = false;
    const int number = text.mid(colon + 1).trimmed().toInt(&ok);
    QHostAddress parsed;
    if (!ok || number < 1 || number > 65535 || !parsed.setAddress(host) ||
        parsed.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    *address = parsed.toString();
    *port = number;
    return true;
}

QString GuestSession::newRoomCode()
{
    // No 0/O or 1/I: the code may be read out loud or typed from a screen.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString code;
    // 32 symbols over six places give 32^6, about 1.07 billion, codes.
    for (int i = 0; i < 6; ++i)
        code.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(32)]));
    return code;
}

void GuestSession::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    // The setting is saved before starting, so the switch stays on even if the server cannot
    // listen; errorText then tells why.
    m_settings.setValue(QString::fromLatin1(EnabledKey), on);
    if (on)
        startServing();
    else
        stopServing();
    emit enabledChanged(on);
}

bool GuestSession::autoAccept() const
{
    return m_api.autoAccept();
}

void GuestSession::setAutoAccept(bool on)
{
    if (on == m_api.autoAccept())
        return;
    m_api.setAutoAccept(on);
    // Switching it on answers the guests already waiting, too.
    if (on) {
        // Each waiting request is accepted by its id, as read from the model's IdRole.
        for (int row = 0; row < m_requests.rowCount(); ++row) {
            const int id =
                m_requests.data(m_requests.index(row), GuestRequestModel::IdRole).toInt();
            m_api.accept(id);
        }
    }
    emit autoAcceptChanged(on);
}

bool GuestSession::listening() const
{
    return m_server->isRunning();
}

void GuestSession::setError(const QString& text)
{
    if (text == m_error)
        return;
    m_error = text;
    emit errorTextChanged();
}

void GuestSession::startServing()
{
    // The code must exist before updateAddress(), which puts it into the page's address.
    if (m_api.roomCode().isEmpty()) {
        m_api.setRoomCode(newRoomCode());
        m_settings.setValue(QString::fromLatin1(CodeKey), m_api.roomCode());
    }
    const QString listen = m_settings.read(QString::fromLatin1(ListenKey)).toString();
    QString host;
    int port = 0;
    if (!parseListen(listen, &host, &port)) {
        setError(tr("The listen address \"%1\" is not ADDRESS:PORT.").arg(listen));
        // A malformed listen text leaves the server stopped and sends no listeningChanged, since
        // nothing changed.
        return;
    }
    if (!m_server->start(host, port)) {
        setError(tr("Cannot listen on %1: is another program using the port?").arg(listen));
        emit listeningChanged();
        return;
    }
    setError(QString());
    m_host = host;
    // The server's port, not the asked one, so a request for port 0 shows the port actually bound.
    updateAddress(host, m_server->port());
    emit listeningChanged();
}

void GuestSession::stopServing()
{
    m_server->stop();
    // Closing the page to guests is the host's way to let a locked-out
    // phone in again.
    m_api.gate().forgetGuesses();
    // forgetGuesses() resets the lock-out count, so the section is told to read it again.
    emit lockedOutCountChanged();
    setError(QString());
    emit listeningChanged();
}

void GuestSession::updateAddress(const QString& host, int port)
{
    QString shown = host;
    // Listening everywhere: show the address a phone on the room's network
    // can reach; with no network at all, this machine's own.
    if (QHostAddress(host) == QHostAddress::AnyIPv4) {
        shown = roomAddress(machineAddresses());
        if (shown.isEmpty())
            shown = QStringLiteral("127.0.0.1");
    }
    m_address = QStringLiteral("http://%1:%2/?code=%3").arg(shown).arg(port).arg(m_api.roomCode());
    m_qr = encodeQrCode(m_address);
    emit addressChanged();
}

void GuestSession::renewCode()
{
    m_api.setRoomCode(newRoomCode());
    m_settings.setValue(QString::fromLatin1(CodeKey), m_api.roomCode());
    if (m_server->isRunning()) {
        updateAddress(m_host, m_server->port());
    } else {
        // While stopped, only the code property changes; the address and QR code are rebuilt at
        // the next start.
        emit addressChanged();
    }
}

bool GuestSession::accept(int id)
{
    return m_api.accept(id);
}

bool GuestSession::decline(int id)
{
    return m_api.decline(id);
}

void GuestSession::followQueue()
{
    QVector<GuestQueueRow> rows;
    const QVector<GuestSong> songs = m_backend.queue();
    for (const GuestSong& song : songs)
        rows.append(GuestQueueRow{song.number, song.singer});
    // The model gets only each song's number and singer, in queue order; sendWaiting() then runs
    // once the model has followed the queue.
    m_requests.followQueue(rows);
    m_api.sendWaiting();
}

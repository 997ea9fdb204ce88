#ifndef GUESTSESSION_H
#define GUESTSESSION_H

// Guest requests as the host's Requests section sees them: the switch that
// opens the page to the room, automatic acceptance, the room code and the
// page's address with its QR code, and the list of requests with the host's
// accept and decline.  Keeps its three settings in the program's settings
// store and owns the server and the API behind the page.
#include "guestapi.h"
#include "guestqrcode.h"
#include "guestrequestmodel.h"

#include <QObject>
#include <QString>

#include <memory>

class GuestBackend;
class GuestServer;
class KarSettings;

class GuestSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool autoAccept READ autoAccept WRITE setAutoAccept NOTIFY autoAcceptChanged)
    Q_PROPERTY(bool listening READ listening NOTIFY listeningChanged)
    Q_PROPERTY(QString code READ code NOTIFY addressChanged)
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
    Q_PROPERTY(int qrWidth READ qrWidth NOTIFY addressChanged)
    Q_PROPERTY(QString qrModules READ qrModules NOTIFY addressChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // Addresses locked out after too many wrong room codes, until the page
    // is closed to guests.
    Q_PROPERTY(int lockedOutCount READ lockedOutCount NOTIFY lockedOutCountChanged)
    Q_PROPERTY(QObject* requests READ requests CONSTANT)

public:
    static const char* const EnabledKey;
    static const char* const ListenKey;
    static const char* const CodeKey;
    static const char* const DefaultListen;

    GuestSession(KarSettings& settings, GuestBackend& backend, QObject* parent = nullptr);
    ~GuestSession() override;

    // Starts serving when the host had guest requests switched on.
    void restore();

    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    bool autoAccept() const;
    void setAutoAccept(bool on);
    bool listening() const;
    QString code() const { return m_api.roomCode(); }
    QString address() const { return m_address; }
    int qrWidth() const { return m_qr.width; }
    QString qrModules() const { return m_qr.modules; }
    QString errorText() const { return m_error; }
    int lockedOutCount() { return m_api.gate().lockedOutCount(); }
    QObject* requests() { return &m_requests; }
    GuestRequestModel& requestModel() { return m_requests; }
    GuestServer& server() { return *m_server; }

    // "ADDRESS:PORT" with an IPv4 address and a port from 1; false for
    // anything else.
    static bool parseListen(const QString& text, QString* address, int* port);
    static QString newRoomCode();

public slots:
    bool accept(int id);
    bool decline(int id);
    void renewCode();

signals:
    void enabledChanged(bool on);
    void autoAcceptChanged(bool on);
    void listeningChanged();
    void addressChanged();
    void errorTextChanged();
    void lockedOutCountChanged();

private:
    void startServing();
    void stopServing();
    void updateAddress(const QString& host, int port);
    void setError(const QString& text);
    void followQueue();

    KarSettings& m_settings;
    GuestBackend& m_backend;
    GuestRequestModel m_requests;
    GuestApi m_api;
    std::unique_ptr<GuestServer> m_server;
    bool m_enabled = false;
    QString m_host;
    QString m_address;
    GuestQrCode m_qr;
    QString m_error;
};

#endif // GUESTSESSION_H

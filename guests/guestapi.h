#ifndef GUESTAPI_H
#define GUESTAPI_H

// The guests' JSON API as plain calls and replies, free of HTTP: the server
// thread turns each HTTP request into a GuestCall and runs it here on the
// GUI thread, where the backend and the request list live.  Here is every
// rule about what a guest may send: the room code, the request's fields, the
// limits per phone and per address, and the host's automatic acceptance.
#include "guestbackend.h"
#include "guestgate.h"
#include "guestrequestmodel.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QString>
#include <QVector>

struct GuestCall {
    enum Kind {
        Search,
        Submit,
        RequestState,
        Queue
    };
    Kind kind = Search;
    QMap<QString, QString> params; // the query string
    QByteArray body;
    QString address; // the guest's IP address
    QString token;   // the page's own token, one per phone; may be empty
    int id = 0;      // RequestState: the request asked about
};

struct GuestReply {
    int status = 200;
    QByteArray json;
};

class GuestApi
{
public:
    static constexpr int MaxResults = 50;
    static constexpr int MaxQueryLength = 100;
    static constexpr int MaxOffset = 1000000;
    static constexpr int MaxSingerLength = 40;
    static constexpr int MaxPendingPerPhone = 5;
    // Two or three phones may share an address (a guest's own hotspot);
    // inventing tokens gets no more than this.
    static constexpr int MaxPendingPerAddress = 10;
    // Requests waiting for the host in all: a list the host can still read.
    static constexpr int MaxPendingInRoom = 60;
    static constexpr int MaxRequestsPerMinute = 30;
    static constexpr int MaxRoomRequestsPerMinute = 60;
    static constexpr int MinKey = -6;
    static constexpr int MaxKey = 6;
    static constexpr int MaxRequestKeyLength = 64;

    GuestApi(GuestBackend& backend, GuestRequestModel& requests);

    void setRoomCode(const QString& code)
    {
        m_code = code;
        m_gate.setCode(code.toStdString());
    }
    QString roomCode() const { return m_code; }
    void setAutoAccept(bool on) { m_autoAccept = on; }
    bool autoAccept() const { return m_autoAccept; }

    GuestReply handle(const GuestCall& call);

    // The host's decisions.  Accepting sends the song to the queue
    // when the device takes it, else it waits (see sendWaiting).
    bool accept(int id);
    bool decline(int id);
    // Sends the accepted requests that wait for the device, if it takes
    // list changes now.
    void sendWaiting();

    // The server threads' guard in front of every call: the room code and
    // the rates.  Thread-safe.
    GuestGate& gate() { return m_gate; }

    // A JSON error reply.
    static GuestReply error(int status, const QString& message);

private:
    GuestReply search(const GuestCall& call);
    GuestReply submit(const GuestCall& call);
    GuestReply requestState(const GuestCall& call);
    GuestReply queue();
    // Counts one request from the address; false when it is one too many.
    bool admitFrom(const QString& address);

    GuestBackend& m_backend;
    GuestRequestModel& m_requests;
    QString m_code;
    GuestGate m_gate;
    bool m_autoAccept = false;
    QElapsedTimer m_clock;
    QHash<QString, QVector<qint64>> m_recent; // per address: times of requests
    QVector<qint64> m_roomRecent;             // the room's: times of requests
};

// Whether a singer's name is one a host can read out and the page can show:
// valid Unicode, not empty, at most MaxSingerLength characters, no control
// characters.
bool isAcceptableSingerName(const QString& name);

#endif // GUESTAPI_H

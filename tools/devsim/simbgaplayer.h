#ifndef VYN_DEVSIM_SIMBGAPLAYER_H
#define VYN_DEVSIM_SIMBGAPLAYER_H

#include <QCryptographicHash>
#include <QHostAddress>
#include <QObject>

class QTcpSocket;

// The device's background music player.  "bga-play-url tcp://HOST:PORT"
// makes it fetch a raw stream from the computer and read it to its end;
// it cannot decode audio, so it keeps what tells whether the stream came
// whole: the byte count, the SHA-1 of the bytes and how many reads they
// took.  It only ever connects to a loopback address or to the computer
// that sent the command, and always from the device's own address, so the
// computer sees the device as the peer.
class SimBgaPlayer : public QObject
{
    Q_OBJECT

public:
    enum State {
        Stopped,
        Playing,
        Paused
    };
    enum Fetch {
        NoFetch,
        Connecting,
        Receiving,
        Received,
        Aborted,
        Failed
    };

    static constexpr int kMaxVolume = 100;

    // bind is the device's address; the fetch connection starts there.
    explicit SimBgaPlayer(const QHostAddress &bind, QObject *parent = nullptr);
    ~SimBgaPlayer() override;

    // The address and port of url when the device may fetch from there:
    // the URL must be exactly "tcp://" a dotted IPv4 address ":" a port
    // from 1 to 65535, and the address 127.x.x.x or sender's.  Nothing is
    // looked up and nothing is connected.
    static bool readUrl(const QByteArray &url, const QHostAddress &sender, QHostAddress *host,
                        quint16 *port);

    // Leaves the running stream (keeping what had arrived) and fetches the
    // one at url; false, and nothing changes, when the URL is refused.
    bool play(const QByteArray &url, const QHostAddress &sender);
    // Ends playback and the fetch with it.
    void stop();
    void pause();
    void resume();
    bool setVolume(int volume);

    State state() const { return m_state; }
    Fetch fetch() const { return m_fetch; }
    int volume() const { return m_volume; }
    qint64 bytes() const { return m_bytes; }
    int reads() const { return m_reads; }
    // Hex SHA-1 of the bytes of the last (or running) fetch; empty while
    // nothing was fetched.
    QByteArray sha1() const;

    // "bga playing 100000 HEX volume=80 reads=3 fetch=received"; "-" for
    // the digest while nothing was fetched.
    QByteArray statusLine() const;

signals:
    // A fetch ended: "bga-received 100000 bytes sha1=HEX reads=3", or
    // "bga-aborted ..." when the device left it, or "bga-failed ... error
    // TEXT" when the connection failed.
    void fetchEnded(const QByteArray &line);

private:
    void startFetch(const QHostAddress &host, quint16 port);
    void onReadyRead();
    void onError();
    // Takes in what the computer has sent already, then leaves the stream.
    void leaveFetch();
    void endFetch(Fetch outcome, const QString &error = QString());
    bool isFetching() const { return m_fetch == Connecting || m_fetch == Receiving; }

    QHostAddress m_bind;
    State m_state = Stopped;
    int m_volume = 80;
    Fetch m_fetch = NoFetch;
    QTcpSocket *m_socket = nullptr;
    QCryptographicHash m_hash{QCryptographicHash::Sha1};
    qint64 m_bytes = 0;
    int m_reads = 0;
};

#endif

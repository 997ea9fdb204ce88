#ifndef GUESTSERVER_H
#define GUESTSERVER_H

// The guests' HTTP server: cpp-httplib on a thread of its own serves the
// page from the program's resources and the JSON API.  Every API call is
// handed to the GUI thread, where GuestApi answers it; the server thread
// waits for the answer, and gives up with 503 should the GUI thread not get
// to it in time.  Nothing is ever read from disk.  Before a call may reach
// the GUI thread it must come from the page itself (its own host and
// origin), carry the room code and stay within its address's and phone's
// rates and the GUI thread's time budget; the GUI thread answers queued
// calls a few milliseconds at a time, so the window keeps drawing.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "guestapi.h"
#include "guestlimits.h"

class GuestHttp;
namespace httplib {
struct Request;
struct Response;
} // namespace httplib

class GuestServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxTokenLength = 64;
    // The GUI thread answers queued calls for at most this long before it
    // lets the window draw.
    static constexpr int AnswerSliceMs = 4;

    explicit GuestServer(GuestApi& api, QObject* parent = nullptr);
    ~GuestServer() override;

    // Binds the address and port (0: any free port) and starts serving.
    // False, with errorString() set, when the address cannot be bound.
    bool start(const QString& address, int port);
    void stop();
    bool isRunning() const { return m_thread.joinable(); }
    // The port bound, useful when port 0 was asked for.
    int port() const { return m_port; }
    QString errorString() const { return m_error; }

    // How long a call waits for the GUI thread.
    void setCallTimeout(int milliseconds) { m_callTimeout = milliseconds; }
    // How old an answer to the queue may be when it is handed out again
    // (0: every call asks the GUI thread).
    void setQueueMaxAge(int milliseconds)
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queueMaxAge = milliseconds;
        m_queueReply.reset();
    }
    // Takes effect at the next start.
    void setLimits(const GuestLimits& limits) { m_limits = limits; }
    GuestLimits limits() const { return m_limits; }
    // Connections open now.
    size_t openConnections() const;
    // Addresses locked out after too many wrong room codes.
    int lockedOutCount() { return m_api.gate().lockedOutCount(); }

signals:
    // On the GUI thread, when another address has been locked out.
    void lockedOutChanged();

private:
    struct Pending;
    GuestReply call(const GuestCall& call);
    // Answers, on the GUI thread, every call the server's threads queued.
    Q_INVOKABLE void answerQueuedCalls();
    void addRoutes();
    // False, with the refusal in res, for a request that is not the page's
    // own or is over a limit.  On the server's threads.
    bool admitRequest(const httplib::Request& req, httplib::Response& res);
    // The refusal of a call that may not reach the GUI thread: the room
    // code, the rates, the GUI thread's time.  On the server's threads.
    std::optional<GuestReply> admitCall(const httplib::Request& req, bool search,
                                        const std::string& token, bool window = true);

    GuestApi& m_api;
    std::unique_ptr<GuestHttp> m_http;
    GuestLimits m_limits;
    std::thread m_thread;
    int m_port = 0;
    QString m_error;
    int m_callTimeout = 2000;
    std::atomic<bool> m_stopping{false};
    // Calls travel to the GUI thread and their replies back under this
    // mutex; the event that wakes the GUI thread carries nothing.
    std::mutex m_waitMutex;
    std::condition_variable m_waitDone;
    std::deque<std::pair<GuestCall, std::shared_ptr<Pending>>> m_queued;
    bool m_answerPosted = false;
    // The last answer to the queue and when it was made.
    std::mutex m_queueMutex;
    std::optional<GuestReply> m_queueReply;
    std::chrono::steady_clock::time_point m_queueMadeAt;
    int m_queueMaxAge = 1000;
    std::atomic<int> m_lockedOutShown{0};
    std::string m_indexHtml;
    std::string m_appJs;
    std::string m_styleCss;
};

#endif // GUESTSERVER_H

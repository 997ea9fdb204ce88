#ifndef GUESTSERVER_H
#define GUESTSERVER_H

// The guests' HTTP server: cpp-httplib on a thread of its own serves the
// page from the program's resources and the JSON API.  Every API call is
// handed to the GUI thread, where GuestApi answers it; the server thread
// waits for the answer, and gives up with 503 should the GUI thread not get
// to it in time.  Nothing is ever read from disk.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "guestapi.h"

namespace httplib {
class Server;
}

class GuestServer : public QObject
{
    Q_OBJECT
public:
    static constexpr size_t MaxBodyBytes = 4096;
    static constexpr int MaxTokenLength = 64;
    static constexpr size_t Workers = 64;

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

private:
    struct Pending;
    GuestReply call(const GuestCall& call);
    // Answers, on the GUI thread, every call the server's threads queued.
    Q_INVOKABLE void answerQueuedCalls();
    void addRoutes();

    GuestApi& m_api;
    std::unique_ptr<httplib::Server> m_http;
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
    std::string m_indexHtml;
    std::string m_appJs;
    std::string m_styleCss;
};

#endif // GUESTSERVER_H

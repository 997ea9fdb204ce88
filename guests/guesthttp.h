#ifndef GUESTHTTP_H
#define GUESTHTTP_H

// cpp-httplib's server with the bounds the library itself does not keep:
// connections are admitted on the accepting thread by their address (a few
// per address, a fixed number in all, well below the process's open files),
// each admitted connection is served by a worker of a fixed pool, and every
// request has a deadline and a byte budget for its head and its body, so a
// slow sender, an endless body or a flood of headers is cut off with memory
// and time bounded whatever a guest sends.  Range headers are dropped: every
// answer is whole.
#include "guestlimits.h"

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class GuestHttp : public httplib::Server
{
public:
    explicit GuestHttp(const GuestLimits& limits);
    ~GuestHttp() override;

    // Once bound: lets the kernel hold as many connections waiting to be
    // accepted as may be open at once (the library asks for 5, and a room
    // of phones opening the page together would wait a second for a retry).
    void widenBacklog();

    // Connections open now (admitted and not yet closed).
    size_t openConnections() const;
    const GuestLimits& limits() const { return m_limits; }

    // For handlers, on the worker thread serving the request.
    // The connection is closed once this answer is written.
    static void closeAfterThisRequest();
    // The head or the body of the request ran over its budget.
    static bool headOverflowed();
    static bool bodyOverflowed();
    // The request ran past its deadline.
    static bool timedOut();

private:
    class Stream;
    class InlineQueue;
    struct Job {
        socket_t sock = -1;
        std::string address;
    };

    bool process_and_close_socket(socket_t sock) override;
    void work();
    void serve(const Job& job);
    void shutdownWorkers();

    // The connection the calling worker thread serves.
    static thread_local Stream* s_stream;

    const GuestLimits m_limits;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::set<socket_t> m_active;
    std::map<std::string, size_t> m_perAddress;
    size_t m_open = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

#endif // GUESTHTTP_H

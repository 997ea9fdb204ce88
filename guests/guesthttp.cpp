// Admission, deadlines and byte budgets around cpp-httplib's request parser.
#include "guesthttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// The accepting thread runs the library's task inline: that is where a new
// connection is admitted or refused.
thread_local bool t_admitting = false;

// Fills in the IP text and port of the peer when peer is true, else of the local end; a failed
// lookup or a family other than IPv4 and IPv6 leaves an empty IP and port 0, and an empty peer IP
// makes process_and_close_socket refuse the connection.
void addressOf(socket_t sock, bool peer, std::string& ip, int& port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    const int result = peer ? getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length)
                            : getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    ip.clear();
    port = 0;
    if (result != 0)
        return;
    // Zero-filled, so that an unknown address family still copies an empty string below.
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
        port = ntohs(in->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof(text));
        port = ntohs(in->sin6_port);
    }
    ip = text;
}

} // namespace

// One connection as the library reads and writes it: reads are buffered,
// every wait ends at the request's deadline, and what the library is given
// is counted against the budget of the part of the request it is reading.
class GuestHttp::Stream : public httplib::Stream
{
public:
    // The addresses are read once here, so the library's address queries later never touch the
    // socket.
    Stream(socket_t sock, const GuestLimits& limits)
        : m_sock(sock)
        , m_limits(limits)
    {
        addressOf(sock, true, m_remoteIp, m_remotePort);
        addressOf(sock, false, m_localIp, m_localPort);
    }

    // Waits for the next request's first byte; false when none comes.
    bool waitForRequest(int milliseconds)
    {
        // Bytes already buffered, such as a pipelined next request, count as arrived without
        // polling.
        if (m_begin < m_end)
            return true;
        return waitFor(POLLIN, milliseconds);
    }

    // Must run before each request: it starts the request's deadline and the head's byte budget
    // and clears last request's flags, while bytes already buffered are kept.
    void beginRequest()
    {
        m_deadline = Clock::now() + std::chrono::milliseconds(m_limits.requestMs);
        m_inBody = false;
        m_left = m_limits.headBytes;
        m_line = 0;
        m_rangeLine = false;
        m_headOverflow = false;
        m_bodyOverflow = false;
        m_timedOut = false;
        m_close = false;
    }
    // Run from the library's callback once the head is parsed: the budget becomes the body's, and
    // the per-line checks in read stop.
    void headRead()
    {
        m_inBody = true;
        m_left = m_limits.sentBodyBytes;
    }
    void closeAfterThis() { m_close = true; }
    // True once any budget or the deadline has been broken, or a handler asked to close, so serve
    // ends the keep-alive loop.
    bool closing() const { return m_close || m_headOverflow || m_bodyOverflow || m_timedOut; }
    bool timedOut() const { return m_timedOut; }
    bool headOverflowed() const { return m_headOverflow; }
    bool bodyOverflowed() const { return m_bodyOverflow; }

    bool is_readable() const override
    {
        return m_begin < m_end || waitFor(POLLIN, m_limits.waitMs);
    }
    // An answer may still be written a little past the deadline: the one
    // that says the request took too long.
    bool is_writable() const override
    {
        return waitFor(POLLOUT, m_limits.waitMs, std::chrono::milliseconds(1000));
    }

    // Returns -1 once the current part's budget is spent, recording whether head or body
    // overflowed; recv's 0 or error result passes straight through, and the buffer is refilled
    // only when empty.
    ssize_t read(char* ptr, size_t size) override
    {
        if (size == 0)
            return 0;
        if (m_left == 0) {
            (m_inBody ? m_bodyOverflow : m_headOverflow) = true;
            return -1;
        }
        if (m_begin == m_end) {
            if (!waitFor(POLLIN, m_limits.waitMs))
                return -1;
            const ssize_t got = ::recv(m_sock, m_buffer, sizeof(m_buffer), 0);
            if (got <= 0)
                return got;
            m_begin = 0;
            m_end = size_t(got);
        }
        // The least of what the library asks, what is buffered and what the budget leaves: asked
        // 1000, buffered 300, budget 200 gives 200.
        size_t n = std::min({size, m_end - m_begin, m_left});
        if (!m_inBody) {
            // Head bytes are checked before they are copied, so an overlong line fails without
            // being handed over; a '\r' counts toward the line's length.
            for (size_t i = 0; i < n; ++i) {
                const char c = m_buffer[m_begin + i];
                if (c == '\n') {
                    m_line = 0;
                    m_rangeLine = false;
                    continue;
                }
                if (m_line < sizeof(m_lineStart))
                    m_lineStart[m_line] = char(std::tolower(static_cast<unsigned char>(c)));
                ++m_line;
                // The comparison runs once per line, at its sixth byte, so a line shorter than
                // "range:" never gets the range limit.
                if (m_line == sizeof(m_lineStart))
                    m_rangeLine = std::memcmp(m_lineStart, "range:", sizeof(m_lineStart)) == 0;
                // A Range header line is held to the smaller rangeLineBytes, every other line to
                // lineBytes.
                if (m_line > m_limits.lineBytes ||
                    (m_rangeLine && m_line > m_limits.rangeLineBytes)) {
                    m_headOverflow = true;
                    return -1;
                }
            }
        }
        std::memcpy(ptr, m_buffer + m_begin, n);
        m_begin += n;
        m_left -= n;
        return ssize_t(n);
    }

    // Waits for the socket to take bytes, deadline grace included; MSG_NOSIGNAL keeps a peer that
    // has gone from raising SIGPIPE, and a partial send is returned as is.
    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        return ::send(m_sock, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip = m_remoteIp;
        port = m_remotePort;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        ip = m_localIp;
        port = m_localPort;
    }
    socket_t socket() const override { return m_sock; }

private:
    // Waits at most the given time and never past the request's deadline.
    bool waitFor(short events, int milliseconds,
                 std::chrono::milliseconds grace = std::chrono::milliseconds(0)) const
    {
        // A deadline at the clock's maximum stays there rather than overflowing when the grace is
        // added.
        const Clock::time_point deadline =
            m_deadline == Clock::time_point::max() ? m_deadline : m_deadline + grace;
        const auto until = std::min(deadline, Clock::now() + std::chrono::milliseconds(milliseconds));
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) {
                // Only a wait ended by the deadline counts as timing out; a shorter wait that ran
                // out does not, and the flag never clears before the next beginRequest.
                m_timedOut = m_timedOut || until == deadline;
                return false;
            }
            pollfd fd{m_sock, events, 0};
            const int ready = ::poll(&fd, 1, int(left));
            if (ready > 0)
                return true;
            // An interrupted poll is retried with the time recomputed; any other error fails
            // without marking a timeout.
            if (ready == 0 || errno != EINTR) {
                m_timedOut = m_timedOut || (ready == 0 && until == deadline);
                return false;
            }
        }
    }

    socket_t m_sock;
    const GuestLimits& m_limits;
    std::string m_remoteIp;
    std::string m_localIp;
    int m_remotePort = 0;
    int m_localPort = 0;
    // Unbounded until the first beginRequest, so the first waitForRequest is limited only by its
    // own milliseconds.
    Clock::time_point m_deadline = Clock::time_point::max();
    bool m_inBody = false;
    size_t m_left = 0;
    size_t m_line = 0; // bytes of the head's current line
    // The current head line's first bytes in lower case, as many as "range:" has.
    char m_lineStart[6] = {};
    bool m_rangeLine = false;
    bool m_headOverflow = false;
    bool m_bodyOverflow = false;
    // Mutable because the const waitFor records the timeout.
    mutable bool m_timedOut = false;
    bool m_close = false;
    char m_buffer[4096];
    size_t m_begin = 0;
    size_t m_end = 0;
};

// The connection the calling worker thread serves, so the static queries below answer for their
// own request; null outside serve.
thread_local GuestHttp::Stream* GuestHttp::s_stream = nullptr;

// Runs each task at once on the thread that calls enqueue, the accepting thread, with t_admitting
// set so that process_and_close_socket admits there.
class GuestHttp::InlineQueue : public httplib::TaskQueue
{
public:
    explicit InlineQueue(GuestHttp& owner)
        : m_owner(owner)
    { }
    void enqueue(std::function<void()> fn) override
    {
        t_admitting = true;
        fn();
        t_admitting = false;
    }
    void shutdown() override { m_owner.shutdownWorkers(); }

private:
    GuestHttp& m_owner;
};

// Replaces the library's task queue with the inline one and starts one worker per allowed
// connection up front.
GuestHttp::GuestHttp(const GuestLimits& limits)
    : m_limits(limits)
{
    new_task_queue = [this] { return new InlineQueue(*this); };
    for (size_t i = 0; i < m_limits.connections; ++i)
        m_workers.emplace_back([this] { work(); });
}

GuestHttp::~GuestHttp()
{
    shutdownWorkers();
}

// The backlog follows the connection limit, capped at 128.
void GuestHttp::widenBacklog()
{
    // listen() again on a listening socket only changes its backlog.
    ::listen(svr_sock_, int(std::min<size_t>(m_limits.connections, 128)));
}

// Admitted connections not yet finished, including those still waiting for a worker.
size_t GuestHttp::openConnections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
}

void GuestHttp::closeAfterThisRequest()
{
    if (s_stream)
        s_stream->closeAfterThis();
}

bool GuestHttp::headOverflowed()
{
    return s_stream && s_stream->headOverflowed();
}

bool GuestHttp::bodyOverflowed()
{
    return s_stream && s_stream->bodyOverflowed();
}

bool GuestHttp::timedOut()
{
    return s_stream && s_stream->timedOut();
}

// On the accepting thread a socket is admitted when not stopping and both the total and this
// address's counts are under their limits; it is then handed to a worker and left open. Any other
// socket gets a non-blocking 503 and is closed.
bool GuestHttp::process_and_close_socket(socket_t sock)
{
    std::string address;
    int port = 0;
    addressOf(sock, true, address, port);
    if (t_admitting && !address.empty()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // operator[] creates a zero entry for a new address; it is erased again on refusal so
        // refused addresses do not pile up in the table.
        size_t& fromAddress = m_perAddress[address];
        if (!m_stopping && m_open < m_limits.connections &&
            fromAddress < m_limits.connectionsPerAddress) {
            ++fromAddress;
            ++m_open;
            m_active.insert(sock);
            m_jobs.push_back({sock, address});
            m_wake.notify_one();
            return true;
        }
        if (fromAddress == 0)
            m_perAddress.erase(address);
    }
    // Refused: a short answer if the socket takes it at once, then closed.
    static const char busy[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"
                               "Connection: close\r\n\r\n";
    ::send(sock, busy, sizeof(busy) - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return false;
}

// Each worker serves one connection at a time until stopped; at a stop, sockets still queued are
// taken and closed, since serve returns at once when stopping.
void GuestHttp::work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Returns only when the list is empty, so no queued socket is left open.
            if (m_jobs.empty())
                return;
            job = m_jobs.front();
            m_jobs.pop_front();
        }
        serve(job);
        {
            // Off the list before the descriptor is closed, so that a stop
            // never shuts down a socket that reused its number.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_active.erase(job.sock);
            // Releases the total and per-address slots, dropping the address once its count
            // reaches zero.
            --m_open;
            auto it = m_perAddress.find(job.address);
            if (it != m_perAddress.end() && --it->second == 0)
                m_perAddress.erase(it);
        }
        ::shutdown(job.sock, SHUT_RDWR);
        ::close(job.sock);
    }
}

// Serves up to requestsPerConnection requests on one connection, waiting firstByteMs for the first
// and keepAliveMs for later ones; last tells the library to close after the final one.
void GuestHttp::serve(const Job& job)
{
    Stream stream(job.sock, m_limits);
    // Cleared below before the stream goes out of scope.
    s_stream = &stream;
    for (size_t n = 0; n < m_limits.requestsPerConnection; ++n) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                break;
        }
        if (!stream.waitForRequest(n == 0 ? m_limits.firstByteMs : m_limits.keepAliveMs))
            break;
        stream.beginRequest();
        bool closed = false;
        const bool last = n + 1 == m_limits.requestsPerConnection;
        const bool written = process_request(stream, last, closed, [&stream](httplib::Request& req) {
            // One whole answer for everyone: a range of a page this small
            // saves nothing, and many ranges multiply the answer.
            req.ranges.clear();
            stream.headRead();
        });
        // Ends the connection when nothing was written, the library closed it, or a budget, the
        // deadline or a handler ended it.
        if (!written || closed || stream.closing())
            break;
    }
    s_stream = nullptr;
}

// Shutting down the active sockets wakes workers blocked in poll or recv, the notify wakes idle
// ones, then all are joined; a second call, as from the destructor, joins nothing since the list
// was cleared.
void GuestHttp::shutdownWorkers()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        // Wakes the workers blocked on their connections.
        for (socket_t sock : m_active)
            ::shutdown(sock, SHUT_RDWR);
        m_wake.notify_all();
    }
    for (std::thread& worker : m_workers) {
        if (worker.joinable())
            worker.join();
    }
    m_workers.clear();
}

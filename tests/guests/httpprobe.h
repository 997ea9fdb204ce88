#ifndef HTTPPROBE_H
#define HTTPPROBE_H

// A guest's HTTP calls from the test: made on a thread of their own with
// cpp-httplib's client while the test's thread, the server's GUI thread,
// keeps running its event loop.
#include <QByteArray>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

struct HttpAnswer {
    int status = 0; // 0: no answer at all
    QByteArray body;
    std::string contentType;
    std::string csp;
    httplib::Headers headers;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// Binds a socket to a source address on loopback (127.0.0.x), so that one
// test can be many guests.
inline bool bindSource(int sock, const std::string& source)
{
    if (source.empty())
        return true;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    if (inet_pton(AF_INET, source.c_str(), &address.sin_addr) != 1)
        return false;
    return ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
}

inline HttpAnswer httpCall(const std::string& host, int port, const std::string& method,
                           const std::string& path, const std::string& body = std::string(),
                           const std::string& token = std::string(),
                           const httplib::Headers& extra = httplib::Headers(),
                           const std::string& source = std::string())
{
    std::future<HttpAnswer> future = std::async(std::launch::async, [=] {
        httplib::Client client(host, port);
        client.set_connection_timeout(2, 0);
        client.set_read_timeout(5, 0);
        client.set_socket_options([source](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
            bindSource(sock, source);
        });
        httplib::Headers headers = extra;
        if (!token.empty())
            headers.emplace("X-Guest-Token", token);
        httplib::Request req;
        req.method = method;
        req.path = path;
        req.headers = headers;
        if (!body.empty() || method == "POST") {
            req.body = body;
            req.set_header("Content-Type", "application/json");
        }
        HttpAnswer answer;
        httplib::Result result = client.send(req);
        if (!result)
            return answer;
        answer.status = result->status;
        answer.body = QByteArray(result->body.data(), int(result->body.size()));
        answer.contentType = result->get_header_value("Content-Type");
        answer.csp = result->get_header_value("Content-Security-Policy");
        answer.headers = result->headers;
        return answer;
    });
    while (future.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return future.get();
}

// What a raw exchange saw: the status of the first answer (0: none), the
// bytes read, whether the server closed the connection, and how long it
// took from the first byte sent to the close or the last byte read.
struct RawAnswer {
    int status = 0;
    std::string text;
    bool closed = false;
    int milliseconds = 0;
};

// Sends bytes as a hostile client would, on a connection from the source
// address: the parts one after another with a pause between them (a slow
// sender), then `endless` more bytes of filler if asked (a body that never
// ends: sent while the server reads), then reads until the server closes,
// `readMs` passes or (if `stopAtAnswer`) a whole answer has come.  Runs on its own thread.
inline RawAnswer rawExchange(const std::string& host, int port, const std::string& source,
                             const std::vector<std::string>& parts, int pauseMs = 0,
                             size_t endless = 0, int readMs = 5000, bool stopAtAnswer = true)
{
    RawAnswer answer;
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0)
        return answer;
    bindSource(sock, source);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(sock);
        answer.closed = true;
        return answer;
    }
    const auto started = std::chrono::steady_clock::now();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0 && pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        if (::send(sock, parts[i].data(), parts[i].size(), MSG_NOSIGNAL) < 0)
            break;
    }
    const std::string filler(16384, 'a');
    for (size_t sent = 0; sent < endless;) {
        pollfd fd{sock, POLLOUT, 0};
        if (::poll(&fd, 1, 2000) <= 0)
            break;
        const ssize_t n = ::send(sock, filler.data(), std::min(filler.size(), endless - sent),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0)
            break;
        sent += size_t(n);
    }
    char buffer[4096];
    const auto readUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(readMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              readUntil - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            break;
        pollfd fd{sock, POLLIN, 0};
        if (::poll(&fd, 1, int(left)) <= 0)
            break;
        const ssize_t n = ::recv(sock, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            answer.closed = true;
            break;
        }
        answer.text.append(buffer, size_t(n));
        if (answer.text.size() > (1 << 20))
            break;
        // A whole answer read: done, whether or not the server closes.
        const size_t head = answer.text.find("\r\n\r\n");
        const size_t field = answer.text.find("Content-Length: ");
        if (stopAtAnswer && head != std::string::npos && field != std::string::npos && field < head &&
            answer.text.size() >= head + 4 + std::stoul(answer.text.substr(field + 16, 12)))
            break;
    }
    answer.milliseconds = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - started)
                                  .count());
    ::close(sock);
    if (answer.text.compare(0, 9, "HTTP/1.1 ") == 0)
        answer.status = std::atoi(answer.text.c_str() + 9);
    return answer;
}

#endif // HTTPPROBE_H

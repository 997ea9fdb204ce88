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

#include <chrono>
#include <future>
#include <string>

struct HttpAnswer {
    int status = 0; // 0: no answer at all
    QByteArray body;
    std::string contentType;
    std::string csp;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

inline HttpAnswer httpCall(const std::string& host, int port, const std::string& method,
                           const std::string& path, const std::string& body = std::string(),
                           const std::string& token = std::string())
{
    std::future<HttpAnswer> future = std::async(std::launch::async, [=] {
        httplib::Client client(host, port);
        client.set_connection_timeout(2, 0);
        client.set_read_timeout(5, 0);
        httplib::Headers headers;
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
        return answer;
    });
    while (future.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return future.get();
}

#endif // HTTPPROBE_H

// The guests' HTTP transport over cpp-httplib.
#include "guestserver.h"

#include <QFile>
#include <QMetaObject>

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>

static void initGuestPageResources()
{
    Q_INIT_RESOURCE(guestpage);
}

namespace {

std::string resource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    const QByteArray data = file.readAll();
    return std::string(data.constData(), size_t(data.size()));
}

void setJson(httplib::Response& res, const GuestReply& reply)
{
    res.status = reply.status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(reply.json.constData(), size_t(reply.json.size()),
                    "application/json; charset=utf-8");
}

QMap<QString, QString> paramsOf(const httplib::Request& req)
{
    QMap<QString, QString> params;
    for (const auto& param : req.params)
        params.insert(QString::fromStdString(param.first), QString::fromStdString(param.second));
    return params;
}

} // namespace

// One call waiting for the GUI thread.  Shared with the queued function, so
// that an answer arriving after the wait gave up lands somewhere harmless.
// A call whose guest was told 503 is dropped, never run later: the guest
// was told it did not happen and may well send it again.
struct GuestServer::Pending {
    bool done = false;
    bool taken = false; // the GUI thread is running it: its answer stands
    bool abandoned = false;
    GuestReply reply;
};

GuestServer::GuestServer(GuestApi& api, QObject* parent)
    : QObject(parent)
    , m_api(api)
{
    initGuestPageResources();
    // Read once here on the GUI thread: the server thread only hands out
    // copies.
    m_indexHtml = resource(QStringLiteral(":/guests/page/index.html"));
    m_appJs = resource(QStringLiteral(":/guests/page/app.js"));
    m_styleCss = resource(QStringLiteral(":/guests/page/style.css"));
}

GuestServer::~GuestServer()
{
    stop();
}

GuestReply GuestServer::call(const GuestCall& call)
{
    auto pending = std::make_shared<Pending>();
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        m_queued.emplace_back(call, pending);
    }
    QMetaObject::invokeMethod(this, "answerQueuedCalls", Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(m_waitMutex);
    m_waitDone.wait_for(lock, std::chrono::milliseconds(m_callTimeout),
                        [&] { return pending->done || m_stopping.load(); });
    // A call the GUI thread has begun is waited for: its effect happens,
    // so the guest is told it did.
    if (!pending->done && pending->taken)
        m_waitDone.wait(lock, [&] { return pending->done || m_stopping.load(); });
    if (!pending->done) {
        pending->abandoned = true;
        return GuestApi::error(503, QStringLiteral("the program is busy, try again"));
    }
    return pending->reply;
}

void GuestServer::answerQueuedCalls()
{
    for (;;) {
        std::pair<GuestCall, std::shared_ptr<Pending>> next;
        {
            std::lock_guard<std::mutex> lock(m_waitMutex);
            if (m_queued.empty())
                return;
            next = std::move(m_queued.front());
            m_queued.pop_front();
            if (next.second->abandoned)
                continue;
            next.second->taken = true;
        }
        GuestReply reply = m_api.handle(next.first);
        std::lock_guard<std::mutex> lock(m_waitMutex);
        next.second->reply = std::move(reply);
        next.second->done = true;
        m_waitDone.notify_all();
    }
}

void GuestServer::addRoutes()
{
    httplib::Server& http = *m_http;
    const auto page = [](const std::string& body, const char* type) {
        return [&body, type](const httplib::Request&, httplib::Response& res) {
            // The page runs only its own script and style: a guest's text
            // can never become code.
            res.set_header("Content-Security-Policy",
                           "default-src 'none'; script-src 'self'; style-src 'self'; "
                           "connect-src 'self'; img-src 'self'");
            res.set_header("X-Content-Type-Options", "nosniff");
            res.set_header("Cache-Control", "no-cache");
            res.set_content(body, type);
        };
    };
    http.Get("/", page(m_indexHtml, "text/html; charset=utf-8"));
    http.Get("/app.js", page(m_appJs, "text/javascript; charset=utf-8"));
    http.Get("/style.css", page(m_styleCss, "text/css; charset=utf-8"));

    const auto guestCall = [](GuestCall::Kind kind, const httplib::Request& req) {
        GuestCall call;
        call.kind = kind;
        call.params = paramsOf(req);
        call.address = QString::fromStdString(req.remote_addr);
        call.token =
            QString::fromStdString(req.get_header_value("X-Guest-Token")).left(MaxTokenLength);
        return call;
    };
    http.Get("/api/search", [this, guestCall](const httplib::Request& req, httplib::Response& res) {
        setJson(res, call(guestCall(GuestCall::Search, req)));
    });
    http.Get("/api/queue", [this, guestCall](const httplib::Request& req, httplib::Response& res) {
        setJson(res, call(guestCall(GuestCall::Queue, req)));
    });
    http.Post("/api/requests",
              [this, guestCall](const httplib::Request& req, httplib::Response& res) {
                  GuestCall c = guestCall(GuestCall::Submit, req);
                  c.body = QByteArray(req.body.data(), int(req.body.size()));
                  setJson(res, call(c));
              });
    http.Get(R"(/api/requests/(\d{1,9}))",
             [this, guestCall](const httplib::Request& req, httplib::Response& res) {
                 GuestCall c = guestCall(GuestCall::RequestState, req);
                 c.id = std::stoi(req.matches[1].str());
                 setJson(res, call(c));
             });

    // Whatever else is asked (other paths, other methods, a body too large)
    // gets a short JSON error of its status.
    const httplib::Server::HandlerWithResponse errorBody = [](const httplib::Request&,
                                                              httplib::Response& res) {
        if (!res.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        QString message;
        switch (res.status) {
        case 404:
            message = QStringLiteral("not found");
            break;
        case 413:
            message = QStringLiteral("request too large");
            break;
        default:
            message = QStringLiteral("bad request");
            break;
        }
        setJson(res, GuestApi::error(res.status, message));
        return httplib::Server::HandlerResponse::Handled;
    };
    http.set_error_handler(errorBody);
}

bool GuestServer::start(const QString& address, int port)
{
    stop();
    m_error.clear();
    m_stopping = false;
    m_http = std::make_unique<httplib::Server>();
    m_http->set_payload_max_length(MaxBodyBytes);
    // The library's default shares the port with any other listener on it;
    // a port in use must be reported to the host instead.
    m_http->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    // Phones drop off the network without closing; a slow or silent client
    // must not hold a worker for long.
    m_http->set_read_timeout(5, 0);
    m_http->set_write_timeout(5, 0);
    // A phone's browser keeps its connection open between searches, and
    // each open connection holds a worker: enough workers for a full room,
    // and idle connections let go soon.
    m_http->new_task_queue = [] { return new httplib::ThreadPool(Workers); };
    m_http->set_keep_alive_timeout(1);
    addRoutes();
    const std::string host = address.toStdString();
    int bound = 0;
    if (port == 0) {
        bound = m_http->bind_to_any_port(host);
    } else if (m_http->bind_to_port(host, port)) {
        bound = port;
    }
    if (bound <= 0) {
        m_error = tr("Cannot listen on %1:%2").arg(address).arg(port);
        m_http.reset();
        return false;
    }
    m_port = bound;
    httplib::Server* http = m_http.get();
    m_thread = std::thread([http] { http->listen_after_bind(); });
    // A stop before the loop runs would go unnoticed by it: wait until it
    // does.
    while (!m_http->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void GuestServer::stop()
{
    if (!m_http)
        return;
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        m_stopping = true;
        m_waitDone.notify_all();
    }
    m_http->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_http.reset();
    m_port = 0;
}

// The guests' HTTP transport over cpp-httplib.
#include "guestserver.h"

#include "guesthttp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>

#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>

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

void refuse(httplib::Response& res, int status, const char* message)
{
    setJson(res, GuestApi::error(status, QString::fromLatin1(message)));
}

// No other site may show the page inside its own, and no browser may take
// an answer for anything but the type it says it is.
void setSafetyHeaders(httplib::Response& res)
{
    if (!res.has_header("Content-Security-Policy"))
        res.set_header("Content-Security-Policy", "frame-ancestors 'none'");
    if (!res.has_header("X-Frame-Options"))
        res.set_header("X-Frame-Options", "DENY");
    if (!res.has_header("X-Content-Type-Options"))
        res.set_header("X-Content-Type-Options", "nosniff");
}

// The answers after which what is left of the request on the connection is
// unknown: the connection is closed.
bool closesConnection(int status)
{
    return status == 400 || status == 408 || status == 413 || status == 414 || status == 415 ||
           status == 421 || status == 431;
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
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
    std::unique_lock<std::mutex> lock(m_waitMutex);
    // One wake-up for the calls queued together: the GUI thread runs them
    // in slices and posts itself again while calls are left.
    if (!m_answerPosted) {
        m_answerPosted = true;
        QMetaObject::invokeMethod(this, "answerQueuedCalls", Qt::QueuedConnection);
    }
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
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        std::pair<GuestCall, std::shared_ptr<Pending>> next;
        {
            std::lock_guard<std::mutex> lock(m_waitMutex);
            if (m_queued.empty()) {
                m_answerPosted = false;
                return;
            }
            if (slice.elapsed() >= AnswerSliceMs) {
                // The rest after the window's own events.
                QMetaObject::invokeMethod(this, "answerQueuedCalls", Qt::QueuedConnection);
                return;
            }
            next = std::move(m_queued.front());
            m_queued.pop_front();
            if (next.second->abandoned)
                continue;
            next.second->taken = true;
        }
        QElapsedTimer cost;
        cost.start();
        GuestReply reply = m_api.handle(next.first);
        m_api.gate().chargeWindowTime(next.first.address.toStdString(),
                                       double(cost.nsecsElapsed()) / 1e6);
        std::lock_guard<std::mutex> lock(m_waitMutex);
        next.second->reply = std::move(reply);
        next.second->done = true;
        m_waitDone.notify_all();
    }
}

size_t GuestServer::openConnections() const
{
    return m_http ? m_http->openConnections() : 0;
}

bool GuestServer::admitRequest(const httplib::Request& req, httplib::Response& res)
{
    // Only the page's own requests: the host named in the page's address
    // (a name rebound to this machine is not), the page's origin, no form
    // posted from another site.
    if (req.headers.size() > m_limits.headerCount) {
        refuse(res, 431, "too many request headers");
        return false;
    }
    const std::string host = req.get_header_value("Host");
    if (host != req.local_addr + ':' + std::to_string(req.local_port)) {
        refuse(res, 421, "this server answers only its own address");
        return false;
    }
    if (req.has_header("Origin") && req.get_header_value("Origin") != "http://" + host) {
        refuse(res, 403, "requests from other sites are not accepted");
        return false;
    }
    if (req.get_header_value("Sec-Fetch-Site") == "cross-site") {
        refuse(res, 403, "requests from other sites are not accepted");
        return false;
    }
    if (req.has_header("Content-Encoding")) {
        refuse(res, 415, "compressed requests are not accepted");
        return false;
    }
    if (req.method == "POST" && !startsWith(req.get_header_value("Content-Type"), "application/json")) {
        refuse(res, 415, "the request must be JSON");
        return false;
    }
    if (req.has_header("Content-Length")) {
        const std::string length = req.get_header_value("Content-Length");
        if (length.empty() || length.size() > 9 ||
            length.find_first_not_of("0123456789") != std::string::npos) {
            refuse(res, length.size() > 9 ? 413 : 400, "bad request length");
            return false;
        }
        if (std::stoul(length) > m_limits.bodyBytes) {
            refuse(res, 413, "request too large");
            return false;
        }
    }
    return true;
}

std::optional<GuestReply> GuestServer::admitCall(const httplib::Request& req, bool search,
                                                 const std::string& token, bool window)
{
    GuestGate& gate = m_api.gate();
    const std::string& address = req.remote_addr;
    switch (gate.checkCode(address, req.get_param_value("code"))) {
    case GuestGate::Verdict::Open:
        break;
    case GuestGate::Verdict::Wrong:
        return GuestApi::error(403, QStringLiteral("wrong room code"));
    case GuestGate::Verdict::Wait:
        return GuestApi::error(429, QStringLiteral("too many wrong room codes, wait %1 s")
                                        .arg(std::max(1, gate.waitSeconds(address))));
    case GuestGate::Verdict::LockedOut:
        // Said once to the host, when it happens.
        if (gate.lockedOutCount() != m_lockedOutShown.exchange(gate.lockedOutCount()))
            QMetaObject::invokeMethod(this, [this] { emit lockedOutChanged(); },
                                      Qt::QueuedConnection);
        return GuestApi::error(403, QStringLiteral("too many wrong room codes from this address"));
    }
    if (!gate.admitCall(address))
        return GuestApi::error(429, QStringLiteral("too many calls from this address, slow down"));
    if (search && !gate.admitSearch(token.empty() ? address : token))
        return GuestApi::error(429, QStringLiteral("too many searches, slow down"));
    if (window && !gate.admitWindowCall(address))
        return GuestApi::error(503, QStringLiteral("the program is busy, try again"));
    return std::nullopt;
}

void GuestServer::addRoutes()
{
    GuestHttp& http = *m_http;
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        return admitRequest(req, res) ? httplib::Server::HandlerResponse::Unhandled
                                      : httplib::Server::HandlerResponse::Handled;
    });
    const auto page = [](const std::string& body, const char* type) {
        return [&body, type](const httplib::Request&, httplib::Response& res) {
            // The page runs only its own script and style: a guest's text
            // can never become code.
            res.set_header("Content-Security-Policy",
                           "default-src 'none'; script-src 'self'; style-src 'self'; "
                           "connect-src 'self'; img-src 'self'; frame-ancestors 'none'");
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
    // The gate first, then the call on the GUI thread.
    const auto answer = [this](const httplib::Request& req, httplib::Response& res,
                               const GuestCall& c) {
        const std::optional<GuestReply> refused =
            admitCall(req, c.kind == GuestCall::Search, c.token.toStdString());
        setJson(res, refused ? *refused : call(c));
        if (res.status == 429 || res.status == 503)
            res.set_header("Retry-After", "1");
    };
    http.Get("/api/search", [guestCall, answer](const httplib::Request& req, httplib::Response& res) {
        answer(req, res, guestCall(GuestCall::Search, req));
    });
    // Every page asks for the queue every few seconds: the answer is made
    // on the GUI thread at most once in a while and handed out as made.
    http.Get("/api/queue", [this, guestCall](const httplib::Request& req, httplib::Response& res) {
        const GuestCall c = guestCall(GuestCall::Queue, req);
        if (const std::optional<GuestReply> refused =
                admitCall(req, false, c.token.toStdString(), false)) {
            setJson(res, *refused);
            res.set_header("Retry-After", "1");
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            if (m_queueReply && now - m_queueMadeAt < std::chrono::milliseconds(m_queueMaxAge)) {
                setJson(res, *m_queueReply);
                return;
            }
        }
        if (!m_api.gate().admitWindowCall(c.address.toStdString())) {
            refuse(res, 503, "the program is busy, try again");
            res.set_header("Retry-After", "1");
            return;
        }
        const GuestReply reply = call(c);
        if (reply.status == 200) {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            m_queueReply = reply;
            m_queueMadeAt = now;
        }
        setJson(res, reply);
    });
    // The body is read here, not by the library, so that its limit holds
    // for a chunked body too.
    http.Post("/api/requests", [this, guestCall, answer](const httplib::Request& req,
                                                         httplib::Response& res,
                                                         const httplib::ContentReader& reader) {
        std::string body;
        bool tooLarge = false;
        const bool read = reader([&](const char* data, size_t length) {
            if (body.size() + length > m_limits.bodyBytes) {
                tooLarge = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
        if (tooLarge || GuestHttp::bodyOverflowed()) {
            refuse(res, 413, "request too large");
            return;
        }
        if (!read) {
            refuse(res, 400, "the request's body could not be read");
            return;
        }
        GuestCall c = guestCall(GuestCall::Submit, req);
        c.body = QByteArray(body.data(), int(body.size()));
        answer(req, res, c);
    });
    http.Get(R"(/api/requests/(\d{1,9}))",
             [guestCall, answer](const httplib::Request& req, httplib::Response& res) {
                 GuestCall c = guestCall(GuestCall::RequestState, req);
                 c.id = std::stoi(req.matches[1].str());
                 answer(req, res, c);
             });

    // Whatever else is asked (other paths, other methods, a request over
    // its limits) gets a short JSON error of its status.
    const httplib::Server::HandlerWithResponse errorBody = [](const httplib::Request&,
                                                              httplib::Response& res) {
        // The library reports a request cut at its budget as malformed.
        if (GuestHttp::timedOut())
            res.status = 408;
        else if (GuestHttp::headOverflowed())
            res.status = 431;
        else if (GuestHttp::bodyOverflowed())
            res.status = 413;
        if (closesConnection(res.status)) {
            GuestHttp::closeAfterThisRequest();
            res.set_header("Connection", "close");
        }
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
        case 431:
            message = QStringLiteral("request headers too large");
            break;
        case 408:
            message = QStringLiteral("the request took too long");
            break;
        default:
            message = QStringLiteral("bad request");
            break;
        }
        setJson(res, GuestApi::error(res.status, message));
        return httplib::Server::HandlerResponse::Handled;
    };
    http.set_error_handler(errorBody);
    http.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        setSafetyHeaders(res);
    });
}

bool GuestServer::start(const QString& address, int port)
{
    stop();
    m_error.clear();
    m_stopping = false;
    // Every connection holds one descriptor: all of them together stay
    // well below the process's limit, so the program's own files, the
    // device's connection and the window never run short.
    GuestLimits limits = m_limits;
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        limits.connections = std::max<size_t>(
            1, std::min<size_t>(limits.connections, size_t(files.rlim_cur) / 4));
    m_limits = limits;
    m_http = std::make_unique<GuestHttp>(limits);
    m_http->set_payload_max_length(limits.bodyBytes);
    // The library's default shares the port with any other listener on it;
    // a port in use must be reported to the host instead.
    m_http->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    // Phones drop off the network without closing: the waits and the
    // deadlines that cut a slow or silent client are the GuestHttp's.
    m_http->set_keep_alive_max_count(limits.requestsPerConnection);
    m_http->set_keep_alive_timeout(std::max(1, limits.keepAliveMs / 1000));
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
    m_http->widenBacklog();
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

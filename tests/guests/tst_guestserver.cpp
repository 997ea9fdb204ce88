// The guests' server and API over loopback: searching, requesting, the
// host's decisions as the guests see them, the queue, and the table of bad
// input that must get a clear answer and change nothing.
#include "fakeguestbackend.h"
#include "guestapi.h"
#include "guestrequestmodel.h"
#include "guestserver.h"
#include "httpprobe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
// Loopback address the server listens on in every test; calls that need to look like separate
// guests bind other 127.0.0.x source addresses instead.
const std::string Host = "127.0.0.31";
// Room code given to the API in init(); withCode() and post() attach it to API paths, while rows
// testing a wrong code carry their own code in the path.
const QString Code = QStringLiteral("ROOM42");

// Builds the compact JSON body of a guest's request. Because QJsonObject keeps its keys sorted,
// requestBody(101, "Anna", -2) gives {"key":-2,"number":101,"singer":"Anna"}.
std::string requestBody(int number, const QString& singer, int key = 0,
                        const QString& requestKey = QString())
{
    QJsonObject object{{QStringLiteral("number"), number},
                       {QStringLiteral("singer"), singer},
                       {QStringLiteral("key"), key}};
    // The key is added only when given, so callers that pass none test a body with no requestKey
    // field at all, not one with an empty string.
    if (!requestKey.isEmpty())
        object.insert(QStringLiteral("requestKey"), requestKey);
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}
} // namespace

// Each slot runs against a fresh backend, request model, API and server made by init() and torn
// down by cleanup(), so counts, limits and reservations never carry over from one test to the
// next.
class TestGuestServer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void searchAnswersPagesOfTheBackendsOrder();
    void requestWaitsForTheHostThenFollowsTheDecision();
    void automaticAcceptanceReservesAtOnce();
    void queueShowsSingersAndWaitAndOnlyAPlayMakesASong();
    void pageComesFromResourcesWithItsOwnScriptsOnly();
    // The _data slot fills a table that QtTest runs the slot below once per row, each time with
    // fresh objects from init().
    void badInputGetsAClearAnswerAndChangesNothing_data();
    void badInputGetsAClearAnswerAndChangesNothing();
    void onePhoneMayHaveFivePendingRequests();
    void oneAddressMaySendThirtyRequestsAMinute();
    void theRoomMaySendSixtyRequestsAMinute();
    void aThousandBadRequestsLeaveTheServerAnswering();
    void busyGuiThreadGetsABusyAnswerNotAHang();
    void hostileRequestsAreCutWithinBounds_data();
    void hostileRequestsAreCutWithinBounds();
    void guessingTheCodeLocksTheAddressOutAndTellsTheHost();
    void everyAnswerForbidsFramingAndSniffing();
    void aRoomPollingTheQueueAsksTheGuiThreadOnceASecond();
    void timedOutRequestIsDroppedAndItsRetryIsMadeOnce();

private:
    // A call of the page's: with the room code and the phone's token.
    HttpAnswer get(const std::string& path, const std::string& token = "phone-1")
    {
        // Sends an empty body, so httpCall sets no Content-Type. The default token makes every
        // call in a test the same phone unless another token is passed.
        return httpCall(Host, m_server->port(), "GET", withCode(path), std::string(), token);
    }
    // Only /api/ paths that lack code= get the room code. For example "/api/search?q=love" becomes
    // "/api/search?q=love&code=ROOM42" and "/api/queue" becomes "/api/queue?code=ROOM42". "/" and
    // "/app.js" stay as they are, and so does a path that already names a code, even a wrong one.
    static std::string withCode(const std::string& path)
    {
        if (path.find("code=") != std::string::npos || path.compare(0, 5, "/api/") != 0)
            return path;
        return path + (path.find('?') == std::string::npos ? "?" : "&") + "code=" +
               Code.toStdString();
    }
    // Always posts to /api/requests with the code in the query. httpCall marks a POST as JSON even
    // when its body is empty, so malformed bodies reach the API's own checks.
    HttpAnswer post(const std::string& body, const std::string& token = "phone-1",
                    const QString& code = Code)
    {
        return httpCall(Host, m_server->port(), "POST", "/api/requests?code=" + code.toStdString(),
                        body, token);
    }

    // Each object is constructed from the ones declared above it, and cleanup() resets them in
    // reverse order, server first, backend last.
    std::unique_ptr<FakeGuestBackend> m_backend;
    std::unique_ptr<GuestRequestModel> m_requests;
    std::unique_ptr<GuestApi> m_api;
    std::unique_ptr<GuestServer> m_server;
};

namespace {

// The process's resident memory in bytes.
qint64 residentBytes()
{
    // /proc/self/statm holds page counts. Its second field is the resident set, so 5000 pages on a
    // 4096-byte page size gives 20480000 bytes. If the file cannot be read, 0 is returned.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // Fewer than two fields also gives 0 rather than an index out of range.
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Sockets from one address that send the start of a request and stall.
struct StalledConnections {
    // Every socket made, whether or not it connected, is kept here so that the destructor closes
    // it.
    std::vector<int> socks;
    // Each connection sends only a request line, with no headers and no blank line, so the server
    // is left waiting for the rest of the request. The 16 is the byte length of "GET /
    // HTTP/1.1\r\n".
    StalledConnections(const std::string& host, int port, const std::string& source, int count)
    {
        for (int i = 0; i < count; ++i) {
            const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
            bindSource(sock, source);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(uint16_t(port));
            inet_pton(AF_INET, host.c_str(), &address.sin_addr);
            // A failed connect sends nothing, but the socket is still stored.
            if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
                ::send(sock, "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL);
            socks.push_back(sock);
        }
    }
    // The held connections are released only when the row's worker drops its StalledConnections,
    // after its last exchange and its honest call.
    ~StalledConnections()
    {
        for (int sock : socks)
            ::close(sock);
    }
};

} // namespace

// Port 0 lets the system choose a free port, and port() reads it back. On failure, QVERIFY2 prints
// the server's own errorString().
void TestGuestServer::init()
{
    m_backend = std::make_unique<FakeGuestBackend>();
    m_requests = std::make_unique<GuestRequestModel>();
    m_api = std::make_unique<GuestApi>(*m_backend, *m_requests);
    m_api->setRoomCode(Code);
    m_server = std::make_unique<GuestServer>(*m_api);
    QVERIFY2(m_server->start(QString::fromStdString(Host), 0), qPrintable(m_server->errorString()));
}

void TestGuestServer::cleanup()
{
    // The server goes first, so that no call can still reach the API while the API and the objects
    // under it are destroyed.
    m_server.reset();
    m_api.reset();
    m_requests.reset();
    m_backend.reset();
}

// Expects the fake backend to find 120 songs for "love", numbered from 1000, and the first answer
// to be capped at GuestApi::MaxResults rows.
void TestGuestServer::searchAnswersPagesOfTheBackendsOrder()
{
    HttpAnswer answer = get("/api/search?q=love");
    QCOMPARE(answer.status, 200);
    QVERIFY(answer.contentType.find("application/json") == 0);
    QJsonObject json = answer.json();
    QCOMPARE(json.value("total").toInt(), 120);
    QJsonArray rows = json.value("results").toArray();
    QCOMPARE(rows.size(), GuestApi::MaxResults);
    const QJsonObject first = rows.at(0).toObject();
    QCOMPARE(first.value("number").toInt(), 1000);
    QCOMPARE(first.value("title").toString(), QStringLiteral("Love song 0"));
    QCOMPARE(first.value("artist").toString(), QStringLiteral("Crooner"));
    QCOMPARE(first.value("duration").toInt(), 200);

    // The page's 'more': the next slice goes on where the first ended.
    json = get("/api/search?q=love&offset=100&limit=50").json();
    // An offset of 100 with a limit of 50, against a total of 120, leaves 120 - 100 = 20 rows, and
    // the first of them is song 1000 + 100 = 1100.
    rows = json.value("results").toArray();
    QCOMPARE(rows.size(), 20);
    QCOMPARE(rows.at(0).toObject().value("number").toInt(), 1100);

    // Words of several bytes travel as the page encodes them.
    json = get("/api/search?q=%D0%BA%D0%B0%D0%BB").json();
    // The percent-encoded multi-byte query finds nothing in the fake catalogue.
    QCOMPARE(json.value("total").toInt(), 0);
    // An empty query is answered with 200 and nothing found, not with an error.
    json = get("/api/search?q=").json();
    QCOMPARE(json.value("total").toInt(), 0);
    QVERIFY(json.value("results").toArray().isEmpty());
}

// Follows one request through pending, waiting, accepted and final. A second request shows that a
// decline reserves nothing.
void TestGuestServer::requestWaitsForTheHostThenFollowsTheDecision()
{
    // Key -2 travels unchanged into the reservation checked below.
    HttpAnswer answer = post(requestBody(101, QStringLiteral("Anna"), -2));
    QCOMPARE(answer.status, 201);
    const int id = answer.json().value("id").toInt();
    QCOMPARE(answer.json().value("state").toString(), QStringLiteral("pending"));
    // Nothing reaches the device before the host decides.
    QVERIFY(m_backend->reserved.isEmpty());
    // The request already shows in the host's model, with the song title looked up from its
    // number.
    QCOMPARE(m_requests->rowCount(), 1);
    const QModelIndex row = m_requests->index(0);
    QCOMPARE(row.data(GuestRequestModel::SingerRole).toString(), QStringLiteral("Anna"));
    QCOMPARE(row.data(GuestRequestModel::TitleRole).toString(), QStringLiteral("Yesterday"));
    QCOMPARE(m_requests->pendingCount(), 1);

    QCOMPARE(get("/api/requests/" + std::to_string(id)).json().value("state").toString(),
             QStringLiteral("pending"));
    QVERIFY(m_api->accept(id));
    // Reserved compares as number, key and singer, and accept() is the first moment anything
    // reaches the backend.
    QCOMPARE(m_backend->reserved, (QVector<Reserved>{{101, -2, QStringLiteral("Anna")}}));
    // Sent, and accepted only once the device's list holds it.
    QCOMPARE(get("/api/requests/" + std::to_string(id)).json().value("state").toString(),
             QStringLiteral("waiting"));
    // followQueue() takes the device's list as pairs of song number and singer. Here it holds
    // Anna's song, which turns waiting into accepted.
    m_requests->followQueue({{101, QStringLiteral("Anna")}});
    QCOMPARE(get("/api/requests/" + std::to_string(id)).json().value("state").toString(),
             QStringLiteral("accepted"));
    // A decision is final.
    QVERIFY(!m_api->decline(id));
    // Neither a second accept nor a decline changes a final decision, and no second reservation is
    // made.
    QVERIFY(!m_api->accept(id));
    QCOMPARE(m_backend->reserved.size(), 1);

    // The id is read from the JSON of the 201 answer.
    const int second = post(requestBody(102, QStringLiteral("Boris"))).json().value("id").toInt();
    QVERIFY(m_api->decline(second));
    QCOMPARE(get("/api/requests/" + std::to_string(second)).json().value("state").toString(),
             QStringLiteral("declined"));
    QCOMPARE(m_backend->reserved.size(), 1);
    // Both requests are decided, so none is left pending.
    QCOMPARE(m_requests->pendingCount(), 0);
}

// With auto-accept on, the POST itself reserves, and its answer already says waiting.
void TestGuestServer::automaticAcceptanceReservesAtOnce()
{
    m_api->setAutoAccept(true);
    const HttpAnswer answer = post(requestBody(103, QStringLiteral("Vera"), 3));
    QCOMPARE(answer.status, 201);
    QCOMPARE(answer.json().value("state").toString(), QStringLiteral("waiting"));
    QCOMPARE(m_backend->reserved, (QVector<Reserved>{{103, 3, QStringLiteral("Vera")}}));
}

// Checks the queue the guests see and the point at which an accepted request counts as sung.
void TestGuestServer::queueShowsSingersAndWaitAndOnlyAPlayMakesASong()
{
    // The queue as it is at each call.
    m_server->setQueueMaxAge(0);
    // Request 102 is posted and accepted before the device's list is set up.
    const int id = post(requestBody(102, QStringLiteral("Anna"))).json().value("id").toInt();
    m_api->accept(id);
    // The window queued 101 before; the device reports the list with the
    // guest's song at its end, which the program knows as Anna's.
    m_backend->setQueue({101, 102});
    // The first entry has no singer, so the guests see an empty singer and a wait of 0 for the
    // song at the head.
    m_requests->followQueue({{101, QString()}, {102, QStringLiteral("Anna")}});
    QJsonArray queue = get("/api/queue").json().value("queue").toArray();
    QCOMPARE(queue.size(), 2);
    QCOMPARE(queue.at(0).toObject().value("singer").toString(), QString());
    QCOMPARE(queue.at(0).toObject().value("wait").toInt(), 0);
    QCOMPARE(queue.at(1).toObject().value("title").toString(), QStringLiteral("Let It Be"));
    QCOMPARE(queue.at(1).toObject().value("singer").toString(), QStringLiteral("Anna"));
    // The second song's wait is what the API works out from the entries ahead of it.
    QCOMPARE(queue.at(1).toObject().value("wait").toInt(), 125);
    // A singer the window gave its row is shown too.
    m_backend->onList[0].singer = QStringLiteral("Ivan");
    // With a max age of 0 each call rebuilds the queue, so the singer just set on the backend row
    // is seen at once.
    queue = get("/api/queue").json().value("queue").toArray();
    QCOMPARE(queue.at(0).toObject().value("singer").toString(), QStringLiteral("Ivan"));
    QCOMPARE(queue.at(1).toObject().value("singer").toString(), QStringLiteral("Anna"));
    QCOMPARE(get("/api/requests/" + std::to_string(id)).json().value("state").toString(),
             QStringLiteral("accepted"));

    // A list emptied by a reconnect says nothing about what was sung.
    m_requests->followQueue({});
    // An empty list does not move the request to sung.
    QCOMPARE(get("/api/requests/" + std::to_string(id)).json().value("state").toString(),
             QStringLiteral("accepted"));
    // Puts Anna's song back on the list before the plays below.
    m_requests->followQueue({{102, QStringLiteral("Anna")}});
    // The player's end of another singer's play of the song, then of hers.
    m_requests->playStarted(7, 102, QStringLiteral("Boris"));
    // Play 7 is the same song number sung by Boris, so finishing it leaves Anna's request
    // accepted.
    m_requests->playFinished(7);
    QCOMPARE(get("/api/requests/" + std::to_string(id)).json().value("state").toString(),
             QStringLiteral("accepted"));
    // Play 8 is Anna's own, and the list empties while it runs.
    m_requests->playStarted(8, 102, QStringLiteral("Anna"));
    m_requests->followQueue({});
    QCOMPARE(get("/api/requests/" + std::to_string(id)).json().value("state").toString(),
             QStringLiteral("accepted"));
    // Only the end of her own play, id 8, makes the request sung.
    m_requests->playFinished(8);
    QCOMPARE(get("/api/requests/" + std::to_string(id)).json().value("state").toString(),
             QStringLiteral("sung"));
}

// The page must be HTML that loads app.js, with a CSP allowing scripts from the page's own origin.
// The script and the stylesheet must also be served.
void TestGuestServer::pageComesFromResourcesWithItsOwnScriptsOnly()
{
    const HttpAnswer page = get("/");
    QCOMPARE(page.status, 200);
    QVERIFY(page.contentType.find("text/html") == 0);
    QVERIFY(page.body.contains("app.js"));
    QVERIFY(page.csp.find("script-src 'self'") != std::string::npos);
    QCOMPARE(get("/app.js").status, 200);
    QCOMPARE(get("/style.css").status, 200);
}

// Columns are the method, the path, the body and the status the row expects. Every row must also
// get a JSON answer with an error text while no request is made and nothing is reserved.
void TestGuestServer::badInputGetsAClearAnswerAndChangesNothing_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    // Path with the right code, so that these rows fail only on their body or method.
    const QString requests = QStringLiteral("/api/requests?code=") + Code;
    // A valid body, so that rows using it fail only on their code or route.
    const QByteArray good = QByteArray::fromStdString(requestBody(101, QStringLiteral("Anna")));
    QTest::newRow("no room code") << "POST"
                                  << "/api/requests" << good << 403;
    QTest::newRow("wrong room code") << "POST"
                                     << "/api/requests?code=ROOM43" << good << 403;
    // A 4200-byte singer inside the object puts the body over 4096 bytes, which must be refused
    // with 413 before any parsing.
    QTest::newRow("body over 4 KiB")
        << "POST" << requests
        << QByteArray("{\"number\":101,\"singer\":\"") + QByteArray(4200, 'a') + "\"}" << 413;
    QTest::newRow("malformed JSON") << "POST" << requests << QByteArray("{\"number\":101,") << 400;
    QTest::newRow("not an object") << "POST" << requests << QByteArray("[101]") << 400;
    QTest::newRow("empty body") << "POST" << requests << QByteArray() << 400;
    QTest::newRow("number missing")
        << "POST" << requests << QByteArray("{\"singer\":\"Anna\"}") << 400;
    QTest::newRow("number a text")
        << "POST" << requests << QByteArray("{\"number\":\"101\",\"singer\":\"Anna\"}") << 400;
    QTest::newRow("number a fraction")
        << "POST" << requests << QByteArray("{\"number\":101.5,\"singer\":\"Anna\"}") << 400;
    QTest::newRow("unknown song") << "POST" << requests
                                  << QByteArray("{\"number\":99999,\"singer\":\"Anna\"}") << 404;
    QTest::newRow("singer missing") << "POST" << requests << QByteArray("{\"number\":101}") << 400;
    QTest::newRow("singer empty") << "POST" << requests
                                  << QByteArray("{\"number\":101,\"singer\":\"  \"}") << 400;
    // A 41-character singer is expected to be one character too long.
    QTest::newRow("singer of 41 characters")
        << "POST" << requests
        << QByteArray("{\"number\":101,\"singer\":\"") + QByteArray(41, 'x') + "\"}" << 400;
    QTest::newRow("singer with a line break")
        << "POST" << requests << QByteArray("{\"number\":101,\"singer\":\"An\\nna\"}") << 400;
    QTest::newRow("singer with a NUL")
        << "POST" << requests << QByteArray("{\"number\":101,\"singer\":\"An\\u0000na\"}") << 400;
    // U+202E is a bidirectional control character, escaped in the JSON, and must be refused like
    // the line break and the NUL.
    QTest::newRow("singer turning text around")
        << "POST" << requests << QByteArray("{\"number\":101,\"singer\":\"An\\u202Ena\"}") << 400;
    // A key of 7 is expected to lie outside the accepted range.
    QTest::newRow("key out of range")
        << "POST" << requests << QByteArray("{\"number\":101,\"singer\":\"Anna\",\"key\":7}")
        << 400;
    QTest::newRow("key a text") << "POST" << requests
                                << QByteArray("{\"number\":101,\"singer\":\"Anna\",\"key\":\"up\"}")
                                << 400;
    QTest::newRow("request key a number")
        << "POST" << requests
        << QByteArray("{\"number\":101,\"singer\":\"Anna\",\"requestKey\":7}") << 400;
    // A 65-character requestKey is expected to be one character too long.
    QTest::newRow("request key of 65 characters")
        << "POST" << requests
        << QByteArray("{\"number\":101,\"singer\":\"Anna\",\"requestKey\":\"") +
               QByteArray(65, 'k') + "\"}"
        << 400;
    QTest::newRow("unknown request") << "GET"
                                     << "/api/requests/77" << QByteArray() << 404;
    // An id that is not a number is treated as an unknown request, 404, not as bad input.
    QTest::newRow("request id not a number") << "GET"
                                             << "/api/requests/abc" << QByteArray() << 404;
    // Search limits are checked: a limit of 0 or 51, a negative offset, an offset of 2147483647,
    // "1e3" as an offset and a 101-character query are all refused with 400.
    QTest::newRow("search limit 0") << "GET"
                                    << "/api/search?q=a&limit=0" << QByteArray() << 400;
    QTest::newRow("search limit 51") << "GET"
                                     << "/api/search?q=a&limit=51" << QByteArray() << 400;
    QTest::newRow("search offset -1") << "GET"
                                      << "/api/search?q=a&offset=-1" << QByteArray() << 400;
    QTest::newRow("search offset past any catalogue")
        << "GET"
        << "/api/search?q=a&offset=2147483647" << QByteArray() << 400;
    QTest::newRow("search offset not a number")
        << "GET"
        << "/api/search?q=a&offset=1e3" << QByteArray() << 400;
    QTest::newRow("search text too long")
        << "GET"
        << "/api/search?q=" + QString(101, QLatin1Char('a')) << QByteArray() << 400;
    QTest::newRow("unlisted path") << "GET"
                                   << "/api/songs" << QByteArray() << 404;
    // Paths outside the listed routes get 404, whether they climb out with ".." or name the page's
    // resource path directly.
    QTest::newRow("a file from disk") << "GET"
                                      << "/../../etc/passwd" << QByteArray() << 404;
    QTest::newRow("a resource path") << "GET"
                                     << "/guests/page/index.html" << QByteArray() << 404;
    // A listed path called with the wrong method is answered with 404 too, not with another
    // status.
    QTest::newRow("search by POST") << "POST"
                                    << "/api/search?q=a" << QByteArray("{}") << 404;
    QTest::newRow("requests by GET") << "GET" << requests << QByteArray() << 404;
    QTest::newRow("queue by DELETE") << "DELETE"
                                     << "/api/queue" << QByteArray() << 404;
    QTest::newRow("requests by PUT") << "PUT" << requests << good << 404;
}

// Runs one row through the real server and checks the status, a JSON error text, and that the
// model and backend are untouched.
void TestGuestServer::badInputGetsAClearAnswerAndChangesNothing()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);

    // GET rows get the room code through withCode(). Other methods use the path as given, so their
    // rows decide the code themselves.
    const HttpAnswer answer = httpCall(Host, m_server->port(), method.toStdString(),
                                       method == "GET" ? withCode(path.toStdString())
                                                       : path.toStdString(),
                                       body.toStdString(), "phone-1");
    QCOMPARE(answer.status, status);
    QVERIFY2(answer.contentType.find("application/json") == 0, answer.contentType.c_str());
    QVERIFY(!answer.json().value("error").toString().isEmpty());
    QCOMPARE(m_requests->rowCount(), 0);
    QVERIFY(m_backend->reserved.isEmpty());
}

// Fills one phone's pending requests up to GuestApi::MaxPendingPerPhone, then checks that the next
// is refused with 429.
void TestGuestServer::onePhoneMayHaveFivePendingRequests()
{
    for (int i = 0; i < GuestApi::MaxPendingPerPhone; ++i)
        QCOMPARE(post(requestBody(101, QStringLiteral("Anna")), "phone-1").status, 201);
    const HttpAnswer refused = post(requestBody(101, QStringLiteral("Anna")), "phone-1");
    QCOMPARE(refused.status, 429);
    QVERIFY(!refused.json().value("error").toString().isEmpty());
    // Another phone at the same address is another guest.
    QCOMPARE(post(requestBody(101, QStringLiteral("Boris")), "phone-2").status, 201);
    // Once the host answers one, the first phone may ask again.
    m_api->decline(m_requests->index(0).data(GuestRequestModel::IdRole).toInt());
    // Declining row 0, the first phone's oldest request, frees one place for that phone.
    QCOMPARE(post(requestBody(101, QStringLiteral("Anna")), "phone-1").status, 201);
}

// Every post gets a new token, so no per-phone limit applies. With no source address given, all
// come from the same unbound address.
void TestGuestServer::oneAddressMaySendThirtyRequestsAMinute()
{
    m_api->setAutoAccept(true); // nothing stays pending: only the rate counts
    for (int i = 0; i < GuestApi::MaxRequestsPerMinute; ++i)
        QCOMPARE(
            post(requestBody(101, QStringLiteral("Anna")), "phone-" + std::to_string(i)).status,
            201);
    // The next post from that address is refused even under a token never seen before.
    QCOMPARE(post(requestBody(101, QStringLiteral("Anna")), "phone-new").status, 429);
    // The refused post added no row.
    QCOMPARE(m_requests->rowCount(), GuestApi::MaxRequestsPerMinute);
    // Searching is not requesting.
    QCOMPARE(get("/api/search?q=love").status, 200);
}

// Each post comes from its own source address, 127.0.3.(i+1), so only the room-wide count is
// tested. This relies on the limit being under 255, so that each address stays a valid one.
void TestGuestServer::theRoomMaySendSixtyRequestsAMinute()
{
    m_api->setAutoAccept(true); // nothing stays pending: only the room's rate counts
    for (int i = 0; i < GuestApi::MaxRoomRequestsPerMinute; ++i)
        QCOMPARE(httpCall(Host, m_server->port(), "POST", withCode("/api/requests"),
                          requestBody(101, QStringLiteral("Anna")), "p", {},
                          "127.0.3." + std::to_string(i + 1))
                     .status,
                 201);
    // A further address never used before is refused, because the room as a whole has used up its
    // minute.
    QCOMPARE(httpCall(Host, m_server->port(), "POST", withCode("/api/requests"),
                      requestBody(101, QStringLiteral("Anna")), "p", {}, "127.0.3.200")
                 .status,
             429);
    QCOMPARE(m_requests->rowCount(), GuestApi::MaxRoomRequestsPerMinute);
}

// Sends 1000 calls that cycle through four kinds by i % 4, then checks that nothing was created
// and that a guest at another address is still served.
void TestGuestServer::aThousandBadRequestsLeaveTheServerAnswering()
{
    // 5000 bytes puts the body over the size limit, and it is not JSON either.
    const std::string huge(5000, 'x');
    for (int i = 0; i < 1000; ++i) {
        switch (i % 4) {
        case 0:
            // Cut-off JSON is accepted as any 4xx status.
            QCOMPARE(post("{\"number\":", "t", Code).status / 100, 4);
            break;
        case 1:
            QCOMPARE(post(huge, "t", Code).status, 413);
            break;
        case 2:
            // The loop index makes each unknown path different.
            QCOMPARE(get("/no/such/" + std::to_string(i)).status, 404);
            break;
        default: {
            // Guessing the code, from an address of its own: refused, then
            // slowed down, then locked out.
            const int status = httpCall(Host, m_server->port(), "POST", "/api/requests?code=X",
                                        requestBody(101, QStringLiteral("A")), "t", {},
                                        "127.0.0.41")
                                   .status;
            // From one fixed address, wrong codes are refused with 403 while they are still
            // compared, and with 429 once that address is slowed down or locked out.
            QVERIFY2(status == 403 || status == 429, qPrintable(QString::number(status)));
            break;
        }
        }
    }
    QCOMPARE(m_requests->rowCount(), 0);
    // A guest at another address is answered as ever.
    const HttpAnswer search = httpCall(Host, m_server->port(), "GET", withCode("/api/search?q=beatles"),
                                       std::string(), "phone-2", {}, "127.0.0.42");
    // The fake backend is expected to find two songs for "beatles".
    QCOMPARE(search.json().value("total").toInt(), 2);
}

// With a 50 ms call timeout the server must answer 503 while the GUI thread is blocked, and the
// next call must work once the thread is free.
void TestGuestServer::busyGuiThreadGetsABusyAnswerNotAHang()
{
    m_server->setCallTimeout(50);
    // The call is made without the event loop running: the GUI thread is
    // busy for the whole wait.
    std::future<int> status = std::async(std::launch::async, [this] {
        // A client used directly instead of httpCall(), so that no events are processed while
        // waiting.
        httplib::Client client(Host, m_server->port());
        const httplib::Result result = client.Get(withCode("/api/search?q=love").c_str());
        return result ? result->status : 0;
    });
    // get() blocks the GUI thread until the 503 arrives, so the server's call to that thread
    // cannot run in time.
    QCOMPARE(status.get(), 503);
    // The late answer is dropped harmlessly, and the next call is answered.
    QCoreApplication::processEvents();
    // Back to a normal timeout, so the next call gets its answer.
    m_server->setCallTimeout(2000);
    QCOMPARE(get("/api/search?q=love").status, 200);
}

// Requests as an attacker on the room's Wi-Fi sends them, each through the
// real server from its own 127.0.0.x address.  "{HOST}" becomes the server's
// host:port, "{N}" the number of the repetition (a new token or address
// each time), "{CODE}" the room code; a part list is sent with a pause
// between parts.  Status 0: the server cut the connection without an
// answer.  Whatever the row, the process's memory stays within 64 MB of what
// it was, the GUI thread is never held up long, and a guest at another
// address is answered at once.
void TestGuestServer::hostileRequestsAreCutWithinBounds_data()
{
    // Each row is sent to the real server from its own 127.0.0.x address and may repeat. Beyond
    // the status and the close, every row also checks memory, the GUI thread's longest stall and
    // an honest guest at another address.
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<int>("endlessKiB");
    QTest::addColumn<int>("stalled"); // connections the source holds open first
    QTest::addColumn<int>("status");  // of the last answer
    QTest::addColumn<bool>("closed"); // the server closed after it

    // The header block is left unterminated so each row can add headers, a length and a body.
    // "t{N}" gives each repetition a new token.
    const QString post = QStringLiteral("POST /api/requests?code={CODE} HTTP/1.1\r\nHost: {HOST}\r\n"
                                        "Content-Type: application/json\r\nX-Guest-Token: t{N}\r\n");
    const QString search = QStringLiteral("GET /api/search?q=love&code={CODE} HTTP/1.1\r\n"
                                          "Host: {HOST}\r\nX-Guest-Token: t{N}\r\n");
    const QString body = QStringLiteral("{\"number\":101,\"singer\":\"Anna\"}");
    // Appends the Content-Length of the UTF-8 bytes, a blank line and the body. For the 30-byte
    // body above that gives "Content-Length: 30\r\n\r\n" followed by the body.
    const auto length = [](const QString& b) {
        return QStringLiteral("Content-Length: %1\r\n\r\n").arg(b.toUtf8().size()) + b;
    };

    // Three chunks of 0x1000 bytes, 12288 bytes in all, go past the 4 KiB limit even though the
    // body ends properly.
    QTest::newRow("chunked body past the limit")
        << QStringList{post + "Transfer-Encoding: chunked\r\n\r\n" +
                       QString("1000\r\n%1\r\n").arg(QString(4096, 'a')).repeated(3) + "0\r\n\r\n"}
        << "127.0.0.61" << 1 << 0 << 0 << 0 << 413 << true;
    // The chunk announces a size of 0xFFFFFFF, and 64 KiB of filler then follows while the server
    // reads.
    QTest::newRow("chunked body that never ends")
        << QStringList{post + "Transfer-Encoding: chunked\r\n\r\nFFFFFFF\r\n"} << "127.0.0.62" << 1
        << 0 << 65536 << 0 << 413 << true;
    // The declared length alone is over the limit. The 64 KiB of filler checks that the server
    // stops rather than reading on.
    QTest::newRow("length past the limit, body endless")
        << QStringList{post + "Content-Length: 900000000\r\n\r\n"} << "127.0.0.63" << 1 << 0 << 65536
        << 0 << 413 << true;
    QTest::newRow("body without a length, endless")
        << QStringList{post + "\r\n"} << "127.0.0.64" << 1 << 0 << 65536 << 0 << 413 << true;
    // A gzip body is expected to be refused as an unsupported media type and the connection
    // closed.
    QTest::newRow("compressed body")
        << QStringList{post + "Content-Encoding: gzip\r\n" + length(body)} << "127.0.0.65" << 1 << 0
        << 0 << 0 << 415 << true;
    // "bytes=0-1000" plus 12 more ranges makes 13 ranges of the same part of the script.
    QString ranges = QStringLiteral("bytes=0-1000");
    for (int i = 0; i < 12; ++i)
        ranges += QStringLiteral(",0-1000");
    // Sixteen repetitions from one address, each expecting the whole script with 200 and the
    // connection kept open.
    QTest::newRow("a dozen ranges of the script")
        << QStringList{"GET /app.js HTTP/1.1\r\nHost: {HOST}\r\nRange: " + ranges + "\r\n\r\n"}
        << "127.0.0.66" << 16 << 0 << 0 << 0 << 200 << false;
    // The string keeps growing from the previous row, so this header holds 713 ranges and must be
    // refused with 431.
    for (int i = 0; i < 700; ++i)
        ranges += QStringLiteral(",0-1000");
    QTest::newRow("hundreds of ranges of the script")
        << QStringList{"GET /app.js HTTP/1.1\r\nHost: {HOST}\r\nRange: " + ranges + "\r\n\r\n"}
        << "127.0.0.66" << 16 << 0 << 0 << 0 << 431 << true;
    // The query of 1950 letters makes a request line of about 2 KB. It is expected to get a 400
    // answer each of 12 times, without the connection being closed.
    QTest::newRow("a search of 2 KB")
        << QStringList{"GET /api/search?code={CODE}&q=" + QString(1950, 'q') + " HTTP/1.1\r\nHost: {HOST}\r\n\r\n"}
        << "127.0.0.65" << 12 << 0 << 0 << 0 << 400 << false;
    QString flood;
    // 10000 headers named X-H0 to X-H9999.
    for (int i = 0; i < 10000; ++i)
        flood += QStringLiteral("X-H%1: v\r\n").arg(i);
    QTest::newRow("ten thousand headers")
        << QStringList{"GET / HTTP/1.1\r\nHost: {HOST}\r\n" + flood + "\r\n"} << "127.0.0.67" << 1
        << 0 << 0 << 0 << 431 << true;
    // Cutting before "X-H41:" keeps X-H0 to X-H40, 41 headers besides Host, which is expected to
    // be already too many.
    QTest::newRow("forty-one small headers")
        << QStringList{"GET / HTTP/1.1\r\nHost: {HOST}\r\n" + flood.left(flood.indexOf("X-H41:")) + "\r\n"}
        << "127.0.0.67" << 1 << 0 << 0 << 0 << 431 << true;
    QTest::newRow("one header of 9 KB")
        << QStringList{"GET / HTTP/1.1\r\nHost: {HOST}\r\nX-Big: " + QString(9000, 'b') + "\r\n\r\n"}
        << "127.0.0.67" << 1 << 0 << 0 << 0 << 431 << true;
    // A request line and 12 headers, with no final blank line, sent 300 ms apart: 3600 ms, over
    // the 1500 ms requestMs set in the run.
    QStringList slow{QStringLiteral("GET / HTTP/1.1\r\nHost: {HOST}\r\n")};
    for (int i = 0; i < 12; ++i)
        slow << QStringLiteral("X-Slow%1: v\r\n").arg(i);
    QTest::newRow("slow sender") << slow << "127.0.0.68" << 1 << 300 << 0 << 0 << 408 << true;
    // No parts at all: the server must close the connection without any answer, status 0.
    QTest::newRow("silent connection") << QStringList{} << "127.0.0.68" << 1 << 0 << 0 << 0 << 0 << true;
    // Eight connections from the same address are held open first, so the search from that address
    // must get 503 and be closed.
    QTest::newRow("connections held open from one address")
        << QStringList{search + "\r\n"} << "127.0.0.69" << 1 << 0 << 0 << 8 << 503 << true;
    // "G{N}" makes each of the 12 guesses a different wrong code, and the last must meet 429.
    QTest::newRow("guessing the code")
        << QStringList{QString(post).replace("{CODE}", "G{N}") + length(body)} << "127.0.0.70" << 12 << 0 << 0
        << 0 << 429 << false;
    // Eleven posts from one address, each under a new token. The last is expected to be refused
    // with 429.
    QTest::newRow("a phone inventing tokens")
        << QStringList{post + length(body)} << "127.0.0.71" << 11 << 0 << 0 << 0 << 429 << false;
    // Each repetition comes from a new 127.0.1.N address. One more than GuestApi::MaxPendingInRoom
    // must find the room full.
    QTest::newRow("addresses one after another")
        << QStringList{post + length(body)} << "127.0.1.{N}" << GuestApi::MaxPendingInRoom + 1 << 0 << 0
        << 0 << 429 << false;
    // Twenty searches with one fixed token from one address; the last must be refused with 429.
    QTest::newRow("searches from one phone")
        << QStringList{QString(search).replace("t{N}", "same") + "\r\n"} << "127.0.0.72" << 20 << 0 << 0 << 0
        << 429 << false;
    // Forty-five searches from one address, each under a new token; the last is refused too.
    QTest::newRow("searches from one address, a token each")
        << QStringList{search + "\r\n"} << "127.0.0.73" << 45 << 0 << 0 << 0 << 429 << false;
    QTest::newRow("search without the code")
        << QStringList{"GET /api/search?q=love HTTP/1.1\r\nHost: {HOST}\r\n\r\n"} << "127.0.0.74" << 1
        << 0 << 0 << 0 << 403 << false;
    // Request 1 is the one the owner posted before the row runs. Another token asking for it gets
    // 404, as if it did not exist.
    QTest::newRow("another phone's request")
        << QStringList{"GET /api/requests/1?code={CODE} HTTP/1.1\r\nHost: {HOST}\r\n"
                       "X-Guest-Token: thief\r\n\r\n"}
        << "127.0.0.75" << 1 << 0 << 0 << 0 << 404 << false;
    // The escaped lone surrogate is valid JSON text but must still be refused as a singer name.
    QTest::newRow("lone surrogate in a name")
        << QStringList{post + length("{\"number\":101,\"singer\":\"A\\ud800\"}")} << "127.0.0.76" << 1
        << 0 << 0 << 0 << 400 << false;
    // fromLatin1 here and toLatin1 in the run carry the raw bytes through unchanged.
    QTest::newRow("bytes that are not UTF-8 in a name")
        << QStringList{post + QString::fromLatin1("Content-Length: 29\r\n\r\n"
                                                  "{\"number\":101,\"singer\":\"A\xC3\x28\xFF\"}")}
        << "127.0.0.76" << 1 << 0 << 0 << 0 << 400 << false;
    // An Origin header naming another site must make a POST be refused with 403.
    QTest::newRow("another site's page posting")
        << QStringList{post + "Origin: http://evil.example\r\n" + length(body)} << "127.0.0.77" << 1 << 0
        << 0 << 0 << 403 << false;
    // A form-encoded body is refused by its content type, with 415, and the connection closed.
    QTest::newRow("a form posted from anywhere")
        << QStringList{QString(post).replace("application/json", "application/x-www-form-urlencoded") +
                       length("number=101&singer=Anna")}
        << "127.0.0.77" << 1 << 0 << 0 << 0 << 415 << true;
    // Sec-Fetch-Site: cross-site must make even a search be refused.
    QTest::newRow("cross-site fetch")
        << QStringList{search + "Sec-Fetch-Site: cross-site\r\n\r\n"} << "127.0.0.77" << 1 << 0 << 0 << 0
        << 403 << false;
    // The Host header names another host with the server's port: 421 and a close.
    QTest::newRow("a rebound host name")
        << QStringList{QString(search).replace("{HOST}", "evil.example:{PORT}") + "\r\n"} << "127.0.0.78"
        << 1 << 0 << 0 << 0 << 421 << true;
    // An HTTP/1.0 request with no Host header is refused the same way.
    QTest::newRow("no host at all")
        << QStringList{"GET / HTTP/1.0\r\n\r\n"} << "127.0.0.78" << 1 << 0 << 0 << 0 << 421 << true;
}

void TestGuestServer::hostileRequestsAreCutWithinBounds()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, source);
    QFETCH(int, repeat);
    QFETCH(int, pauseMs);
    QFETCH(int, endlessKiB);
    QFETCH(int, stalled);
    QFETCH(int, status);
    QFETCH(bool, closed);

    // Short deadlines, so that the slow rows take a second or two.
    GuestLimits limits = m_server->limits();
    // Short deadlines mean the slow, silent and stalled rows end within a second or two.
    limits.firstByteMs = 1000;
    limits.waitMs = 1000;
    limits.requestMs = 1500;
    // Limits are set while the server is stopped, and the restart picks a new port, which is why
    // port is read only afterwards.
    m_server->stop();
    m_server->setLimits(limits);
    QVERIFY(m_server->start(QString::fromStdString(Host), 0));
    const int port = m_server->port();
    // One request of a guest for the row of another phone's request.
    QCOMPARE(httpCall(Host, port, "POST", withCode("/api/requests"),
                      requestBody(102, QStringLiteral("Owner")), "owner", {}, "127.0.0.90")
                 .status,
             201);

    // The baseline is taken after the owner's request, so that request's memory does not count
    // towards the 64 MB.
    const qint64 memoryBefore = residentBytes();
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = clock.elapsed();
    qint64 longestGap = 0;
    // A 2 ms timer on the GUI thread. The longest gap between its ticks shows how long the event
    // loop was held up.
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(2);
    connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    ticker.start();

    const std::string code = Code.toStdString();
    const std::string hostPort = Host + ':' + std::to_string(port);
    // All sockets are driven on a worker thread while the loop below keeps the GUI thread serving.
    // The lambda captures locals by reference, and the loop waits for it before they go out of
    // scope.
    std::future<std::pair<RawAnswer, bool>> run = std::async(std::launch::async, [&] {
        const std::string first = source.toStdString();
        std::unique_ptr<StalledConnections> held;
        // Stalled connections are opened first, and the worker then waits up to 300 × 10 ms for
        // the server to count them all as open.
        if (stalled > 0)
            held = std::make_unique<StalledConnections>(Host, port, first, stalled);
        // All of them admitted before the next one comes.
        for (int i = 0; i < 300 && m_server->openConnections() < size_t(stalled); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Only the last repetition's answer is checked, after the row's limits have had a chance
        // to apply.
        RawAnswer last;
        for (int n = 0; n < repeat; ++n) {
            std::vector<std::string> sent;
            // {HOST} is replaced before {PORT}, so the rebound host row keeps the foreign name and
            // gets the real port.
            for (QString part : parts) {
                part.replace("{CODE}", QString::fromStdString(code))
                    .replace("{HOST}", QString::fromStdString(hostPort))
                    .replace("{PORT}", QString::number(port))
                    .replace("{N}", QString::number(n + 1));
                // toLatin1 keeps the non-UTF-8 row's bytes as they were written.
                sent.push_back(part.toLatin1().toStdString());
            }
            const std::string from = QString(source).replace("{N}", QString::number(n + 1)).toStdString();
            // Rows that expect a close read for up to 4000 ms until the server closes. The others
            // read for 600 ms and stop at the first whole answer, since the connection stays open.
            last = rawExchange(Host, port, from, sent, pauseMs, size_t(endlessKiB) * 1024,
                               closed ? 4000 : 600, !closed);
        }
        // While the attack holds its connections, a guest at another
        // address is answered.
        const HttpAnswer honest = httpCall(Host, port, "GET", withCode("/api/search?q=love"),
                                           std::string(), "honest", {}, "127.0.0.99");
        // The pair is the last raw answer and whether the honest guest got 200.
        return std::make_pair(last, honest.status == 200);
    });
    qint64 memoryPeak = memoryBefore;
    // Processing events here lets the server's calls into the GUI thread and the ticker run, and
    // memory is sampled on every pass.
    while (run.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        memoryPeak = std::max(memoryPeak, residentBytes());
    }
    ticker.stop();
    const std::pair<RawAnswer, bool> result = run.get();
    const RawAnswer& answer = result.first;

    // Status 0 means no "HTTP/1.1" answer was read before the close or the deadline.
    QCOMPARE(answer.status, status);
    if (closed)
        QVERIFY2(answer.closed, answer.text.substr(0, 200).c_str());
    QVERIFY2(result.second, "a guest at another address was not answered");
    // With 13 ranges the script must come back whole, not as multipart, and under 64 KiB.
    if (QTest::currentDataTag() == QByteArray("a dozen ranges of the script")) {
        // One whole answer, not a range for every range asked.
        QVERIFY(answer.text.find("multipart/byteranges") == std::string::npos);
        QVERIFY2(answer.text.size() < 64 * 1024, std::to_string(answer.text.size()).c_str());
    }
    // With requestMs at 1500 the slow sender must be cut within 4500 ms of its first byte.
    if (QTest::currentDataTag() == QByteArray("slow sender"))
        QVERIFY2(answer.milliseconds < limits.requestMs + 3000, std::to_string(answer.milliseconds).c_str());
    QVERIFY2(memoryPeak - memoryBefore < 64 * 1024 * 1024,
             qPrintable(QStringLiteral("memory grew by %1 MB").arg((memoryPeak - memoryBefore) >> 20)));
    // A frame is 16 ms; the bound allows for a machine busy with other work.
    QVERIFY2(longestGap < 250, qPrintable(QStringLiteral("GUI thread held up %1 ms").arg(longestGap)));
    // Only the honest request is waiting for the host.
    QVERIFY(m_requests->rowCount() <= GuestApi::MaxPendingInRoom);
    // Auto-accept is off in this test, so nothing a row sent, nor the owner's request, may reach
    // the backend.
    QVERIFY(m_backend->reserved.isEmpty());
}

void TestGuestServer::guessingTheCodeLocksTheAddressOutAndTellsTheHost()
{
    // Shortens the wait after a wrong guess to 5 ms, so that GuestGate::LockoutGuesses wrong codes
    // fit well within the minute.
    m_api->gate().setFirstWait(std::chrono::milliseconds(5));
    // The spy is attached before the first guess, so the lockout signal cannot be missed.
    QSignalSpy told(m_server.get(), &GuestServer::lockedOutChanged);
    // Every guess comes from one address with one token, so every one counts against that address.
    const auto guess = [this](const QString& code) {
        return httpCall(Host, m_server->port(), "GET", "/api/queue?code=" + code.toStdString(),
                        std::string(), "g", {}, "127.0.0.80")
            .status;
    };
    int wrong = 0;
    QElapsedTimer clock;
    clock.start();
    // Each wrong code counts; too soon after one is refused uncompared.
    while (wrong < GuestGate::LockoutGuesses && clock.elapsed() < 60000) {
        const int status = guess(QStringLiteral("W%1").arg(wrong));
        QVERIFY(status == 403 || status == 429);
        if (status == 403)
            ++wrong;
        else
            QTest::qWait(10);
    }
    QCOMPARE(wrong, GuestGate::LockoutGuesses);
    // Now the right code does not open it either.
    QCOMPARE(guess(Code), 403);
    // Exactly one address is locked out.
    QCOMPARE(m_server->lockedOutCount(), 1);
    // QTRY_COMPARE processes events until the signal has been seen once or the timeout passes.
    QTRY_COMPARE(told.count(), 1);
    // Other guests are not affected.
    QCOMPARE(get("/api/queue").status, 200);
}

// Covers the page, the script, a search, an unknown API path and a 413 from an oversized POST.
// Error answers must carry the same headers as successful ones.
void TestGuestServer::everyAnswerForbidsFramingAndSniffing()
{
    const std::vector<HttpAnswer> answers = {get("/"), get("/app.js"), get("/api/search?q=love"),
                                             get("/api/nothing"), post(std::string(5000, 'x'))};
    for (const HttpAnswer& answer : answers) {
        // Status 0 would mean no headers to check at all.
        QVERIFY(answer.status != 0);
        // A missing header gives an empty array, which fails the comparisons below.
        const auto header = [&answer](const char* name) {
            const auto it = answer.headers.find(name);
            return it == answer.headers.end() ? QByteArray() : QByteArray::fromStdString(it->second);
        };
        QCOMPARE(header("X-Frame-Options"), QByteArray("DENY"));
        QCOMPARE(header("X-Content-Type-Options"), QByteArray("nosniff"));
        QVERIFY(answer.csp.find("frame-ancestors 'none'") != std::string::npos);
    }
}

// Twenty phones, each from its own address, ask for the queue. With a 60-second max age only the
// first call should reach the backend.
void TestGuestServer::aRoomPollingTheQueueAsksTheGuiThreadOnceASecond()
{
    m_backend->setQueue({101, 102});
    m_server->setQueueMaxAge(60000);
    for (int phone = 0; phone < 20; ++phone) {
        const HttpAnswer answer =
            httpCall(Host, m_server->port(), "GET", withCode("/api/queue"), std::string(),
                     "p" + std::to_string(phone), {}, "127.0.0." + std::to_string(100 + phone));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.json().value("queue").toArray().size(), 2);
    }
    // The fake backend counts its queue calls, and one call serves all 20 answers.
    QCOMPARE(m_backend->queueCalls, 1);
    // Without the room code the prepared answer is not handed out either.
    QCOMPARE(httpCall(Host, m_server->port(), "GET", "/api/queue").status, 403);
}

// A request whose call timed out must not be carried out late. Retries carrying the same
// requestKey from the same phone must make one request.
void TestGuestServer::timedOutRequestIsDroppedAndItsRetryIsMadeOnce()
{
    m_api->setAutoAccept(true);
    const std::string body = requestBody(101, QStringLiteral("Anna"), 0, QStringLiteral("k-1"));
    // The 50 ms timeout and the blocking get() below produce the 503 as in
    // busyGuiThreadGetsABusyAnswerNotAHang.
    m_server->setCallTimeout(50);
    // The GUI thread is busy for the whole wait: the guest hears 503.
    std::future<int> status = std::async(std::launch::async, [this, body] {
        httplib::Client client(Host, m_server->port());
        const httplib::Result result =
            client.Post("/api/requests?code=" + Code.toStdString(),
                        httplib::Headers{{"X-Guest-Token", "phone-1"}}, body, "application/json");
        return result ? result->status : 0;
    });
    QCOMPARE(status.get(), 503);
    // Once the thread is free, the call it was told of is not run.
    QCoreApplication::processEvents();
    // The call that was told of the timeout is not run, so there is no row and no reservation.
    QCOMPARE(m_requests->rowCount(), 0);
    QVERIFY(m_backend->reserved.isEmpty());

    m_server->setCallTimeout(2000);
    // The page's retry, and a retry of that whose answer was lost.
    const HttpAnswer first = post(body, "phone-1");
    // The first retry creates the request and, with auto-accept, reserves it.
    QCOMPARE(first.status, 201);
    const HttpAnswer again = post(body, "phone-1");
    QCOMPARE(again.status, 201);
    // The second retry with the same key is answered with the same id, and nothing new is made.
    QCOMPARE(again.json().value("id").toInt(), first.json().value("id").toInt());
    QCOMPARE(m_requests->rowCount(), 1);
    QCOMPARE(m_backend->reserved.size(), 1);
    // Another phone's key is its own, and a new key is a new request.
    QCOMPARE(post(body, "phone-2").status, 201);
    QCOMPARE(post(requestBody(101, QStringLiteral("Anna"), 0, QStringLiteral("k-2")), "phone-1")
                 .status,
             201);
    // Same key from another phone and a new key from the same phone are each new, so 1 + 1 + 1 = 3
    // rows and reservations.
    QCOMPARE(m_requests->rowCount(), 3);
    QCOMPARE(m_backend->reserved.size(), 3);
}

// Runs the tests under a QCoreApplication, with no GUI application or display.
QTEST_GUILESS_MAIN(TestGuestServer)
#include "tst_guestserver.moc"

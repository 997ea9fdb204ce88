// The guests' server and API over loopback: searching, requesting, the
// host's decisions as the guests see them, the queue, and the table of bad
// input that must get a clear answer and change nothing.
#include "fakeguestbackend.h"
#include "guestapi.h"
#include "guestrequestmodel.h"
#include "guestserver.h"
#include "httpprobe.h"

#include <QJsonArray>
#include <QtTest>

namespace {
const std::string Host = "127.0.0.31";
const QString Code = QStringLiteral("ROOM42");

std::string requestBody(int number, const QString& singer, int key = 0,
                        const QString& requestKey = QString())
{
    QJsonObject object{{QStringLiteral("number"), number},
                       {QStringLiteral("singer"), singer},
                       {QStringLiteral("key"), key}};
    if (!requestKey.isEmpty())
        object.insert(QStringLiteral("requestKey"), requestKey);
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}
} // namespace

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
    void badInputGetsAClearAnswerAndChangesNothing_data();
    void badInputGetsAClearAnswerAndChangesNothing();
    void onePhoneMayHaveFivePendingRequests();
    void oneAddressMaySendThirtyRequestsAMinute();
    void aThousandBadRequestsLeaveTheServerAnswering();
    void busyGuiThreadGetsABusyAnswerNotAHang();
    void timedOutRequestIsDroppedAndItsRetryIsMadeOnce();

private:
    HttpAnswer get(const std::string& path)
    {
        return httpCall(Host, m_server->port(), "GET", path);
    }
    HttpAnswer post(const std::string& body, const std::string& token = "phone-1",
                    const QString& code = Code)
    {
        return httpCall(Host, m_server->port(), "POST", "/api/requests?code=" + code.toStdString(),
                        body, token);
    }

    std::unique_ptr<FakeGuestBackend> m_backend;
    std::unique_ptr<GuestRequestModel> m_requests;
    std::unique_ptr<GuestApi> m_api;
    std::unique_ptr<GuestServer> m_server;
};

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
    m_server.reset();
    m_api.reset();
    m_requests.reset();
    m_backend.reset();
}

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
    rows = json.value("results").toArray();
    QCOMPARE(rows.size(), 20);
    QCOMPARE(rows.at(0).toObject().value("number").toInt(), 1100);

    // Words of several bytes travel as the page encodes them.
    json = get("/api/search?q=%D0%BA%D0%B0%D0%BB").json();
    QCOMPARE(json.value("total").toInt(), 0);
    json = get("/api/search?q=").json();
    QCOMPARE(json.value("total").toInt(), 0);
    QVERIFY(json.value("results").toArray().isEmpty());
}

void TestGuestServer::requestWaitsForTheHostThenFollowsTheDecision()
{
    HttpAnswer answer = post(requestBody(101, QStringLiteral("Anna"), -2));
    QCOMPARE(answer.status, 201);
    const int id = answer.json().value("id").toInt();
    QCOMPARE(answer.json().value("state").toString(), QStringLiteral("pending"));
    // Nothing reaches the device before the host decides.
    QVERIFY(m_backend->reserved.isEmpty());
    QCOMPARE(m_requests->rowCount(), 1);
    const QModelIndex row = m_requests->index(0);
    QCOMPARE(row.data(GuestRequestModel::SingerRole).toString(), QStringLiteral("Anna"));
    QCOMPARE(row.data(GuestRequestModel::TitleRole).toString(), QStringLiteral("Yesterday"));
    QCOMPARE(m_requests->pendingCount(), 1);

    QCOMPARE(get("/api/requests/" + std::to_string(id)).json().value("state").toString(),
             QStringLiteral("pending"));
    QVERIFY(m_api->accept(id));
    QCOMPARE(m_backend->reserved, (QVector<Reserved>{{101, -2, QStringLiteral("Anna")}}));
    // Sent, and accepted only once the device's list holds it.
    QCOMPARE(get("/api/requests/" + std::to_string(id)).json().value("state").toString(),
             QStringLiteral("waiting"));
    m_requests->followQueue({{101, QStringLiteral("Anna")}});
    QCOMPARE(get("/api/requests/" + std::to_string(id)).json().value("state").toString(),
             QStringLiteral("accepted"));
    // A decision is final.
    QVERIFY(!m_api->decline(id));
    QVERIFY(!m_api->accept(id));
    QCOMPARE(m_backend->reserved.size(), 1);

    const int second = post(requestBody(102, QStringLiteral("Boris"))).json().value("id").toInt();
    QVERIFY(m_api->decline(second));
    QCOMPARE(get("/api/requests/" + std::to_string(second)).json().value("state").toString(),
             QStringLiteral("declined"));
    QCOMPARE(m_backend->reserved.size(), 1);
    QCOMPARE(m_requests->pendingCount(), 0);
}

void TestGuestServer::automaticAcceptanceReservesAtOnce()
{
    m_api->setAutoAccept(true);
    const HttpAnswer answer = post(requestBody(103, QStringLiteral("Vera"), 3));
    QCOMPARE(answer.status, 201);
    QCOMPARE(answer.json().value("state").toString(), QStringLiteral("waiting"));
    QCOMPARE(m_backend->reserved, (QVector<Reserved>{{103, 3, QStringLiteral("Vera")}}));
}

void TestGuestServer::queueShowsSingersAndWaitAndOnlyAPlayMakesASong()
{
    const int id = post(requestBody(102, QStringLiteral("Anna"))).json().value("id").toInt();
    m_api->accept(id);
    // The window queued 101 before; the device reports the list with the
    // guest's song at its end, which the program knows as Anna's.
    m_backend->setQueue({101, 102});
    m_requests->followQueue({{101, QString()}, {102, QStringLiteral("Anna")}});
    QJsonArray queue = get("/api/queue").json().value("queue").toArray();
    QCOMPARE(queue.size(), 2);
    QCOMPARE(queue.at(0).toObject().value("singer").toString(), QString());
    QCOMPARE(queue.at(0).toObject().value("wait").toInt(), 0);
    QCOMPARE(queue.at(1).toObject().value("title").toString(), QStringLiteral("Let It Be"));
    QCOMPARE(queue.at(1).toObject().value("singer").toString(), QStringLiteral("Anna"));
    QCOMPARE(queue.at(1).toObject().value("wait").toInt(), 125);
    // A singer the window gave its row is shown too.
    m_backend->onList[0].singer = QStringLiteral("Ivan");
    queue = get("/api/queue").json().value("queue").toArray();
    QCOMPARE(queue.at(0).toObject().value("singer").toString(), QStringLiteral("Ivan"));
    QCOMPARE(queue.at(1).toObject().value("singer").toString(), QStringLiteral("Anna"));
    QCOMPARE(get("/api/requests/" + std::to_string(id)).json().value("state").toString(),
             QStringLiteral("accepted"));

    // A list emptied by a reconnect says nothing about what was sung.
    m_requests->followQueue({});
    QCOMPARE(get("/api/requests/" + std::to_string(id)).json().value("state").toString(),
             QStringLiteral("accepted"));
    m_requests->followQueue({{102, QStringLiteral("Anna")}});
    // The player's end of another singer's play of the song, then of hers.
    m_requests->playStarted(7, 102, QStringLiteral("Boris"));
    m_requests->playFinished(7);
    QCOMPARE(get("/api/requests/" + std::to_string(id)).json().value("state").toString(),
             QStringLiteral("accepted"));
    m_requests->playStarted(8, 102, QStringLiteral("Anna"));
    m_requests->followQueue({});
    QCOMPARE(get("/api/requests/" + std::to_string(id)).json().value("state").toString(),
             QStringLiteral("accepted"));
    m_requests->playFinished(8);
    QCOMPARE(get("/api/requests/" + std::to_string(id)).json().value("state").toString(),
             QStringLiteral("sung"));
}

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

void TestGuestServer::badInputGetsAClearAnswerAndChangesNothing_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    const QString requests = QStringLiteral("/api/requests?code=") + Code;
    const QByteArray good = QByteArray::fromStdString(requestBody(101, QStringLiteral("Anna")));
    QTest::newRow("no room code") << "POST"
                                  << "/api/requests" << good << 403;
    QTest::newRow("wrong room code") << "POST"
                                     << "/api/requests?code=ROOM43" << good << 403;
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
    QTest::newRow("singer of 41 characters")
        << "POST" << requests
        << QByteArray("{\"number\":101,\"singer\":\"") + QByteArray(41, 'x') + "\"}" << 400;
    QTest::newRow("singer with a line break")
        << "POST" << requests << QByteArray("{\"number\":101,\"singer\":\"An\\nna\"}") << 400;
    QTest::newRow("singer with a NUL")
        << "POST" << requests << QByteArray("{\"number\":101,\"singer\":\"An\\u0000na\"}") << 400;
    QTest::newRow("singer turning text around")
        << "POST" << requests << QByteArray("{\"number\":101,\"singer\":\"An\\u202Ena\"}") << 400;
    QTest::newRow("key out of range")
        << "POST" << requests << QByteArray("{\"number\":101,\"singer\":\"Anna\",\"key\":7}")
        << 400;
    QTest::newRow("key a text") << "POST" << requests
                                << QByteArray("{\"number\":101,\"singer\":\"Anna\",\"key\":\"up\"}")
                                << 400;
    QTest::newRow("request key a number")
        << "POST" << requests
        << QByteArray("{\"number\":101,\"singer\":\"Anna\",\"requestKey\":7}") << 400;
    QTest::newRow("request key of 65 characters")
        << "POST" << requests
        << QByteArray("{\"number\":101,\"singer\":\"Anna\",\"requestKey\":\"") +
               QByteArray(65, 'k') + "\"}"
        << 400;
    QTest::newRow("unknown request") << "GET"
                                     << "/api/requests/77" << QByteArray() << 404;
    QTest::newRow("request id not a number") << "GET"
                                             << "/api/requests/abc" << QByteArray() << 404;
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
    QTest::newRow("a file from disk") << "GET"
                                      << "/../../etc/passwd" << QByteArray() << 404;
    QTest::newRow("a resource path") << "GET"
                                     << "/guests/page/index.html" << QByteArray() << 404;
    QTest::newRow("search by POST") << "POST"
                                    << "/api/search?q=a" << QByteArray("{}") << 404;
    QTest::newRow("requests by GET") << "GET" << requests << QByteArray() << 404;
    QTest::newRow("queue by DELETE") << "DELETE"
                                     << "/api/queue" << QByteArray() << 404;
    QTest::newRow("requests by PUT") << "PUT" << requests << good << 404;
}

void TestGuestServer::badInputGetsAClearAnswerAndChangesNothing()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);

    const HttpAnswer answer = httpCall(Host, m_server->port(), method.toStdString(),
                                       path.toStdString(), body.toStdString(), "phone-1");
    QCOMPARE(answer.status, status);
    QVERIFY2(answer.contentType.find("application/json") == 0, answer.contentType.c_str());
    QVERIFY(!answer.json().value("error").toString().isEmpty());
    QCOMPARE(m_requests->rowCount(), 0);
    QVERIFY(m_backend->reserved.isEmpty());
}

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
    QCOMPARE(post(requestBody(101, QStringLiteral("Anna")), "phone-1").status, 201);
}

void TestGuestServer::oneAddressMaySendThirtyRequestsAMinute()
{
    m_api->setAutoAccept(true); // nothing stays pending: only the rate counts
    for (int i = 0; i < GuestApi::MaxRequestsPerMinute; ++i)
        QCOMPARE(
            post(requestBody(101, QStringLiteral("Anna")), "phone-" + std::to_string(i)).status,
            201);
    QCOMPARE(post(requestBody(101, QStringLiteral("Anna")), "phone-new").status, 429);
    QCOMPARE(m_requests->rowCount(), GuestApi::MaxRequestsPerMinute);
    // Searching is not requesting.
    QCOMPARE(get("/api/search?q=love").status, 200);
}

void TestGuestServer::aThousandBadRequestsLeaveTheServerAnswering()
{
    const std::string huge(5000, 'x');
    for (int i = 0; i < 1000; ++i) {
        switch (i % 4) {
        case 0:
            QCOMPARE(post("{\"number\":", "t", Code).status / 100, 4);
            break;
        case 1:
            QCOMPARE(post(huge, "t", Code).status, 413);
            break;
        case 2:
            QCOMPARE(get("/no/such/" + std::to_string(i)).status, 404);
            break;
        default:
            QCOMPARE(post(requestBody(101, QStringLiteral("A")), "t", QStringLiteral("X")).status,
                     403);
            break;
        }
    }
    QCOMPARE(m_requests->rowCount(), 0);
    QCOMPARE(get("/api/search?q=beatles").json().value("total").toInt(), 2);
}

void TestGuestServer::busyGuiThreadGetsABusyAnswerNotAHang()
{
    m_server->setCallTimeout(50);
    // The call is made without the event loop running: the GUI thread is
    // busy for the whole wait.
    std::future<int> status = std::async(std::launch::async, [this] {
        httplib::Client client(Host, m_server->port());
        const httplib::Result result = client.Get("/api/search?q=love");
        return result ? result->status : 0;
    });
    QCOMPARE(status.get(), 503);
    // The late answer is dropped harmlessly, and the next call is answered.
    QCoreApplication::processEvents();
    m_server->setCallTimeout(2000);
    QCOMPARE(get("/api/search?q=love").status, 200);
}

void TestGuestServer::timedOutRequestIsDroppedAndItsRetryIsMadeOnce()
{
    m_api->setAutoAccept(true);
    const std::string body = requestBody(101, QStringLiteral("Anna"), 0, QStringLiteral("k-1"));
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
    QCOMPARE(m_requests->rowCount(), 0);
    QVERIFY(m_backend->reserved.isEmpty());

    m_server->setCallTimeout(2000);
    // The page's retry, and a retry of that whose answer was lost.
    const HttpAnswer first = post(body, "phone-1");
    QCOMPARE(first.status, 201);
    const HttpAnswer again = post(body, "phone-1");
    QCOMPARE(again.status, 201);
    QCOMPARE(again.json().value("id").toInt(), first.json().value("id").toInt());
    QCOMPARE(m_requests->rowCount(), 1);
    QCOMPARE(m_backend->reserved.size(), 1);
    // Another phone's key is its own, and a new key is a new request.
    QCOMPARE(post(body, "phone-2").status, 201);
    QCOMPARE(post(requestBody(101, QStringLiteral("Anna"), 0, QStringLiteral("k-2")), "phone-1")
                 .status,
             201);
    QCOMPARE(m_requests->rowCount(), 3);
    QCOMPARE(m_backend->reserved.size(), 3);
}

QTEST_GUILESS_MAIN(TestGuestServer)
#include "tst_guestserver.moc"

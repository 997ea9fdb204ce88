// The host's side: the switch starts and stops the page's server on the
// stored address, the room code is made once and renewed on demand, the
// address and its QR code follow, and switching on automatic acceptance
// answers the guests already waiting.
#include "fakeguestbackend.h"
#include "guestserver.h"
#include "guestsession.h"
#include "roomaddress.h"
#include "httpprobe.h"
#include "karsettings.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// A Qt Test case: each private slot runs as one test, and a slot ending in _data supplies the rows
// that the slot of the same name runs once per row.
class TestGuestSession : public QObject
{
    Q_OBJECT
private slots:
    void listenSettingIsAddressAndPort_data();
    void listenSettingIsAddressAndPort();
    void switchServesTheStoredAddressWithANewCode();
    void renewedCodeLocksOutTheOldOne();
    void unusableAddressIsReportedNotServed();
    void automaticAcceptanceAnswersTheWaiting();
    void requestStatesFollowTheDeviceAndThePlayer_data();
    void requestStatesFollowTheDeviceAndThePlayer();
    void roomAddressIsTheRoomsNetwork_data();
    void roomAddressIsTheRoomsNetwork();

private:
    // Holds the settings files; each test names its own file here, so values one test stores never
    // reach another test.
    QTemporaryDir m_dir;
};

void TestGuestSession::listenSettingIsAddressAndPort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    // Only an IPv4 literal with a port from 1 to 65535 is valid; for example, 70000 is above
    // 65535, and "::1:8080" is refused because IPv6 and host names are not accepted.
    QTest::newRow("default") << "0.0.0.0:8080" << true << "0.0.0.0" << 8080;
    QTest::newRow("loopback") << "127.0.0.5:9000" << true << "127.0.0.5" << 9000;
    QTest::newRow("no port") << "127.0.0.5" << false << "" << 0;
    QTest::newRow("port 0") << "127.0.0.5:0" << false << "" << 0;
    QTest::newRow("port too big") << "127.0.0.5:70000" << false << "" << 0;
    QTest::newRow("host name") << "localhost:8080" << false << "" << 0;
    QTest::newRow("IPv6") << "::1:8080" << false << "" << 0;
    QTest::newRow("empty") << "" << false << "" << 0;
}

void TestGuestSession::listenSettingIsAddressAndPort()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QString address;
    int port = 0;
    // The address and port columns are compared only for valid rows, because nothing is expected
    // of the outputs when parsing fails.
    QCOMPARE(GuestSession::parseListen(text, &address, &port), valid);
    if (valid) {
        // QTEST compares against the column of that name in the current row.
        QTEST(address, "address");
        QTEST(port, "port");
    }
}

void TestGuestSession::switchServesTheStoredAddressWithANewCode()
{
    KarSettings settings(m_dir.filePath(QStringLiteral("serve.ini")));
    // Port 0 is stored first; it is not a valid listen setting, and nothing has switched the
    // session on, so restore must leave it stopped.
    settings.setValue(QString::fromLatin1(GuestSession::ListenKey), QStringLiteral("127.0.0.32:0"));
    FakeGuestBackend backend;
    GuestSession session(settings, backend);
    session.restore();
    QVERIFY(!session.enabled()); // off until the host switches it on
    QVERIFY(!session.listening());

    // Port 0 is refused as a setting; a real port is free in the namespace.
    settings.setValue(QString::fromLatin1(GuestSession::ListenKey),
                      QStringLiteral("127.0.0.32:18080"));
    QSignalSpy addressSpy(&session, &GuestSession::addressChanged);
    // Switching on is expected to start serving the stored address, make a six-character code, and
    // store both the code and the enabled flag.
    session.setEnabled(true);
    QVERIFY2(session.listening(), qPrintable(session.errorText()));
    QCOMPARE(session.code().size(), 6);
    QCOMPARE(settings.value(QString::fromLatin1(GuestSession::CodeKey)).toString(), session.code());
    QCOMPARE(settings.value(QString::fromLatin1(GuestSession::EnabledKey)).toBool(), true);
    // The address carries the room code as a query parameter, so a guest who opens it already
    // holds the code.
    QCOMPARE(session.address(), QStringLiteral("http://127.0.0.32:18080/?code=") + session.code());
    QVERIFY(addressSpy.count() >= 1);
    // The smallest QR code is 21 modules wide. The modules come as one flat list of width times
    // width entries, so a width of 21 gives 441.
    QVERIFY(session.qrWidth() >= 21);
    QCOMPARE(session.qrModules().size(), session.qrWidth() * session.qrWidth());
    const std::string search = "/api/search?q=beatles&code=" + session.code().toStdString();
    // A search that carries the current code is answered, which shows that the server is live and
    // accepts the code.
    QCOMPARE(httpCall("127.0.0.32", 18080, "GET", search).status, 200);

    session.setEnabled(false);
    QVERIFY(!session.listening());
    // Once switched off, nothing answers on that port, and the test expects a status of 0.
    QCOMPARE(httpCall("127.0.0.32", 18080, "GET", search).status, 0);

    // The next start keeps the code and serves again.
    const QString code = session.code();
    GuestSession again(settings, backend);
    // Switching off stored the enabled flag as false, so it is set back to true before a new
    // session restores from the same file.
    settings.setValue(QString::fromLatin1(GuestSession::EnabledKey), true);
    again.restore();
    QVERIFY(again.listening());
    // The stored code is reused rather than replaced when the session is restored.
    QCOMPARE(again.code(), code);
}

void TestGuestSession::renewedCodeLocksOutTheOldOne()
{
    KarSettings settings(m_dir.filePath(QStringLiteral("renew.ini")));
    settings.setValue(QString::fromLatin1(GuestSession::ListenKey),
                      QStringLiteral("127.0.0.33:18081"));
    FakeGuestBackend backend;
    GuestSession session(settings, backend);
    session.setEnabled(true);
    QVERIFY(session.listening());
    const QString old = session.code();
    const std::string body = "{\"number\":101,\"singer\":\"Anna\"}";
    // A request made with the current code is created (201).
    QCOMPARE(httpCall("127.0.0.33", 18081, "POST", "/api/requests?code=" + old.toStdString(), body)
                 .status,
             201);

    // After renewal the old code is refused (403), the new code works, and the address follows the
    // new code.
    session.renewCode();
    QVERIFY(session.code() != old);
    QVERIFY(session.address().endsWith(session.code()));
    QCOMPARE(httpCall("127.0.0.33", 18081, "POST", "/api/requests?code=" + old.toStdString(), body)
                 .status,
             403);
    QCOMPARE(httpCall("127.0.0.33", 18081, "POST",
                      "/api/requests?code=" + session.code().toStdString(), body)
                 .status,
             201);
}

void TestGuestSession::unusableAddressIsReportedNotServed()
{
    KarSettings settings(m_dir.filePath(QStringLiteral("bad.ini")));
    // The setting has no port, so switching on must fail and report the address in the error text.
    settings.setValue(QString::fromLatin1(GuestSession::ListenKey), QStringLiteral("127.0.0.34"));
    FakeGuestBackend backend;
    GuestSession session(settings, backend);
    session.setEnabled(true);
    QVERIFY(!session.listening());
    QVERIFY(session.errorText().contains(QStringLiteral("127.0.0.34")));

    // A port another program holds.
    FakeGuestBackend otherBackend;
    GuestRequestModel otherRequests;
    GuestApi otherApi(otherBackend, otherRequests);
    GuestServer other(otherApi);
    QVERIFY(other.start(QStringLiteral("127.0.0.34"), 18082));
    settings.setValue(QString::fromLatin1(GuestSession::ListenKey),
                      QStringLiteral("127.0.0.34:18082"));
    session.setEnabled(false);
    // Switching off and then on makes the session try to start again with the changed setting; the
    // error text must then name the busy port.
    session.setEnabled(true);
    QVERIFY(!session.listening());
    QVERIFY(session.errorText().contains(QStringLiteral("18082")));
}

void TestGuestSession::automaticAcceptanceAnswersTheWaiting()
{
    KarSettings settings(m_dir.filePath(QStringLiteral("auto.ini")));
    settings.setValue(QString::fromLatin1(GuestSession::ListenKey),
                      QStringLiteral("127.0.0.35:18083"));
    FakeGuestBackend backend;
    GuestSession session(settings, backend);
    session.setEnabled(true);
    // The path is built after switching on, because only then does the code exist.
    const std::string path = "/api/requests?code=" + session.code().toStdString();
    QCOMPARE(
        httpCall("127.0.0.35", 18083, "POST", path, "{\"number\":101,\"singer\":\"A\",\"key\":2}")
            .status,
        201);
    QCOMPARE(
        httpCall("127.0.0.35", 18083, "POST", path, "{\"number\":102,\"singer\":\"B\"}").status,
        201);
    // Declining request 2 leaves only request 1 waiting, and nothing has been reserved on the
    // backend yet.
    QVERIFY(session.decline(2));
    QVERIFY(backend.reserved.isEmpty());
    session.setAutoAccept(true);
    // Turning automatic acceptance on accepts the one waiting request at once and sends its number
    // 101, key 2 and singer "A"; the declined request is not sent.
    QCOMPARE(backend.reserved, (QVector<Reserved>{{101, 2, QStringLiteral("A")}}));
    QCOMPARE(session.requestModel().pendingCount(), 0);
    // Sending alone does not make the request accepted; it stays Waiting until the device's queue
    // shows it.
    QCOMPARE(session.requestModel().request(1)->state, GuestRequest::Waiting);
    // The queue reports the song under the guest's name: accepted.
    backend.setQueue({101}, {QStringLiteral("A")});
    // A queue entry holding 101 under "A" is what moves the request to Accepted.
    QCOMPARE(session.requestModel().request(1)->state, GuestRequest::Accepted);
}

// Steps, one word each: "offline"/"online" (the device stops or starts
// taking list changes), "accept" (the host accepts request 1, Anna's 101),
// "list:101/Anna,102/" (the device's list with the singers the program
// knows), "start:N:101/Anna" and "end:N" (the player's start and end of
// play N as the history recorder reads them).
void TestGuestSession::requestStatesFollowTheDeviceAndThePlayer_data()
{
    QTest::addColumn<QStringList>("steps");
    // sent is how many reservations reached the backend; state is the expected final state name of
    // request 1.
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("state");
    QTest::newRow("accepted while the device is away waits")
        << QStringList{"offline", "accept"} << 0 << "waiting";
    QTest::newRow("sent once the device is back")
        << QStringList{"offline", "accept", "online"} << 1 << "waiting";
    QTest::newRow("sent once, however often the device comes back")
        << QStringList{"offline", "accept", "online", "offline", "online"} << 1 << "waiting";
    QTest::newRow("accepted once the list holds it")
        << QStringList{"accept", "list:101/Anna"} << 1 << "accepted";
    QTest::newRow("back from offline and listed")
        << QStringList{"offline", "accept", "list:101/Anna", "online", "list:101/Anna,101/Anna"}
        << 1 << "accepted";
    QTest::newRow("listed before it was sent is someone else's")
        << QStringList{"offline", "accept", "list:101/Anna"} << 0 << "waiting";
    QTest::newRow("the song queued for another singer")
        << QStringList{"accept", "list:101/Ivan,101/"} << 1 << "waiting";
    QTest::newRow("a list emptied by a reconnect")
        << QStringList{"accept", "list:101/Anna", "offline", "list:", "online"} << 1
        << "accepted";
    QTest::newRow("a restart's empty list") << QStringList{"accept", "list:101/Anna", "list:"} << 1
                                            << "accepted";
    QTest::newRow("playing is not yet sung")
        << QStringList{"accept", "list:101/Anna", "start:5:101/Anna", "list:"} << 1 << "accepted";
    QTest::newRow("sung when its play ends")
        << QStringList{"accept", "list:101/Anna", "start:5:101/Anna", "list:", "end:5"} << 1
        << "sung";
    QTest::newRow("a play that goes on over a reconnect")
        << QStringList{"accept",       "list:101/Anna", "start:5:101/Anna", "offline",
                       "list:",        "online",        "end:5"}
        << 1 << "sung";
    QTest::newRow("another singer's play of the song")
        << QStringList{"accept", "list:101/Anna,101/Ivan", "start:5:101/Ivan", "end:5"} << 1
        << "accepted";
    QTest::newRow("another play's end")
        << QStringList{"accept", "list:101/Anna", "start:5:101/Anna", "end:6"} << 1
        << "accepted";
    QTest::newRow("a play that began before it was listed")
        << QStringList{"accept", "start:5:101/Anna", "list:101/Anna", "end:5"} << 1
        << "accepted";
}

void TestGuestSession::requestStatesFollowTheDeviceAndThePlayer()
{
    QFETCH(QStringList, steps);
    QFETCH(int, sent);
    QFETCH(QString, state);

    KarSettings settings(m_dir.filePath(QStringLiteral("states.ini")));
    FakeGuestBackend backend;
    GuestSession session(settings, backend);
    GuestRequestModel& requests = session.requestModel();
    // Checks the model's row and signal consistency while the steps run, and reports any breach as
    // a test failure.
    QAbstractItemModelTester tester(&requests,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    GuestRequest request;
    request.number = 101;
    request.singer = QStringLiteral("Anna");
    // The first request added gets id 1, the id that the accept step and the checks below use.
    QCOMPARE(requests.add(request), 1);

    const auto row = [](const QString& text) {
        const QStringList parts = text.split(QLatin1Char('/'));
        // For example, "101/Anna" becomes {101, "Anna"} and "101/" becomes {101, ""}; value(1)
        // gives an empty singer when there is no slash at all.
        return GuestQueueRow{parts.at(0).toInt(), parts.value(1)};
    };
    for (const QString& step : steps) {
        // For example, "start:5:101/Anna" splits into start, 5 and 101/Anna, and "list:" leaves an
        // empty second word.
        const QStringList words = step.split(QLatin1Char(':'));
        if (step == QLatin1String("offline") || step == QLatin1String("online")) {
            // Online or offline sets whether the backend takes songs, which decides whether an
            // acceptance can be sent.
            backend.setTakesSongs(step == QLatin1String("online"));
        } else if (step == QLatin1String("accept")) {
            QVERIFY(session.accept(1));
        } else if (words.at(0) == QLatin1String("list")) {
            QVector<int> numbers;
            QVector<QString> singers;
            // SkipEmptyParts turns "list:" into an empty queue instead of one entry with no
            // number.
            for (const QString& item : words.at(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                numbers.append(row(item).number);
                singers.append(row(item).singer);
            }
            backend.setQueue(numbers, singers);
        } else if (words.at(0) == QLatin1String("start")) {
            const GuestQueueRow played = row(words.at(2));
            requests.playStarted(words.at(1).toInt(), played.number, played.singer);
        } else if (words.at(0) == QLatin1String("end")) {
            requests.playFinished(words.at(1).toInt());
        } else {
            // An unknown step fails the row and names the step.
            QFAIL(qPrintable(step));
        }
    }
    QCOMPARE(backend.reserved.size(), sent);
    QCOMPARE(GuestRequestModel::stateName(requests.request(1)->state), state);
    // The state is read through both the request accessor and the model's StateRole, so the two
    // views must agree.
    QCOMPARE(requests.index(0).data(GuestRequestModel::StateRole).toString(), state);
}

// Interfaces as text: "ADDRESS FLAGS", flags u(p), r(unning), l(oopback),
// p(oint to point).  Addresses are data only; nothing is sent.
void TestGuestSession::roomAddressIsTheRoomsNetwork_data()
{
    QTest::addColumn<QStringList>("interfaces");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Wi-Fi after a VPN tunnel")
        << QStringList{"10.8.0.2 urp", "192.168.1.5 ur"} << "192.168.1.5";
    QTest::newRow("bridge without a carrier before the Wi-Fi")
        << QStringList{"172.17.0.1 u", "192.168.0.20 ur"} << "192.168.0.20";
    QTest::newRow("private range before a public address")
        << QStringList{"203.0.113.7 ur", "10.0.0.5 ur"} << "10.0.0.5";
    // A tunnel is still shown when nothing better exists.
    QTest::newRow("only a tunnel") << QStringList{"10.8.0.2 urp"} << "10.8.0.2";
    QTest::newRow("first of equals")
        << QStringList{"192.168.1.5 ur", "192.168.2.5 ur"} << "192.168.1.5";
    QTest::newRow("down, loopback, link-local and IPv6 left out")
        << QStringList{"192.168.1.9 r", "127.0.0.1 url", "169.254.3.3 ur", "fe80::1 ur"}
        << QString();
}

void TestGuestSession::roomAddressIsTheRoomsNetwork()
{
    QFETCH(QStringList, interfaces);
    QFETCH(QString, shown);
    QList<InterfaceAddress> list;
    for (const QString& line : interfaces) {
        const QStringList parts = line.split(QLatin1Char(' '));
        InterfaceAddress a;
        // QHostAddress parses the text, so "fe80::1" becomes an IPv6 address and the dotted forms
        // become IPv4.
        a.ip = QHostAddress(parts.at(0));
        // Each flag is on when its letter appears; for example, "urp" sets up, running and point
        // to point, but not loopback.
        a.up = parts.at(1).contains(QLatin1Char('u'));
        a.running = parts.at(1).contains(QLatin1Char('r'));
        a.loopback = parts.at(1).contains(QLatin1Char('l'));
        a.pointToPoint = parts.at(1).contains(QLatin1Char('p'));
        list.append(a);
    }
    QCOMPARE(roomAddress(list), shown);
}

// Supplies main() without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestGuestSession)
#include "tst_guestsession.moc"

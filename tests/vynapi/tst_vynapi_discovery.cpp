// Discovery, the protocol version window, broadcast destinations, the
// silence watchdog and reconnection of the protocol client.
#include "vynapi_fixture.h"

#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

namespace {

time_t fakeNow = 1000000;
time_t fakeClock()
{
    return fakeNow;
}

struct Datagram {
    QString address;
    int port;
    QByteArray bytes;
};
std::vector<Datagram> sentDatagrams;

void recordDatagram(const struct sockaddr_in *destination, const void *data, size_t len)
{
    char text[INET_ADDRSTRLEN] = "";
    uv_ip4_name(destination, text, sizeof text);
    sentDatagrams.push_back({QString::fromLatin1(text), ntohs(destination->sin_port),
                             QByteArray(static_cast<const char *>(data), int(len))});
}

uv_interface_address_t fakeInterfaces[5];

uv_interface_address_t fakeInterface(const char *name, const char *ip, bool internal)
{
    uv_interface_address_t a;
    memset(&a, 0, sizeof a);
    a.name = const_cast<char *>(name);
    a.is_internal = internal;
    uv_ip4_addr(ip, 0, &a.address.address4);
    return a;
}

int listFakeInterfaces(uv_interface_address_t **addresses, int *count)
{
    fakeInterfaces[0] = fakeInterface("lo", "127.0.0.1", true);
    fakeInterfaces[1] = fakeInterface("eth0", "192.168.5.17", false);
    memset(&fakeInterfaces[2], 0, sizeof fakeInterfaces[2]);
    fakeInterfaces[2].name = const_cast<char *>("eth0");
    uv_ip6_addr("fe80::1", 0, &fakeInterfaces[2].address.address6);
    fakeInterfaces[3] = fakeInterface("tun0", "0.0.0.0", false);
    fakeInterfaces[4] = fakeInterface("wlan0", "10.1.2.3", false);
    *addresses = fakeInterfaces;
    *count = 5;
    return 0;
}

void releaseFakeInterfaces(uv_interface_address_t *, int)
{ }

} // namespace

class TestVynapiDiscovery : public QObject
{
    Q_OBJECT

    std::unique_ptr<ClientFiles> files;
    std::unique_ptr<FakeDevice> device;
    std::vector<EventPtr> log;
    vyn_client *client = nullptr;

    // Online with current files, so the handshake is short.
    bool goOnline()
    {
        if (vyn_connect(client, "127.0.0.1") != 0)
            return false;
        return pumpUntil(client, log, [this] { return vyn_state(client) == VYN_STATE_ONLINE; });
    }

private slots:
    void init();
    void cleanup();

    void versionWindow_data();
    void versionWindow();
    void malformedReplies_data();
    void malformedReplies();
    void duplicateReplies();
    void destinations();
    void watchdog();
    void reconnectAfterFiveSeconds();
    void connectRefused();
    void bindFails();
};

void TestVynapiDiscovery::init()
{
    files.reset(new ClientFiles);
    device.reset(new FakeDevice);
    makeFilesCurrent(*files, *device);
    QCOMPARE(files->init(&client), 0);
    vyn__set_ports(client, device->udpPort(), device->tcpPort());
    vyn__set_intervals(client, 50, 0);
}

void TestVynapiDiscovery::cleanup()
{
    vyn_api_free(client);
    client = nullptr;
    log.clear();
    device.reset();
    files.reset();
    sentDatagrams.clear();
}

void TestVynapiDiscovery::versionWindow_data()
{
    QTest::addColumn<quint32>("version");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("0x00030000 refused") << 0x00030000u << false;
    QTest::newRow("0x00030001 accepted") << 0x00030001u << true;
    QTest::newRow("0x0003FFFF accepted") << 0x0003FFFFu << true;
    QTest::newRow("0x00040000 refused") << 0x00040000u << false;
    QTest::newRow("0x00020009 refused") << 0x00020009u << false;
}

void TestVynapiDiscovery::versionWindow()
{
    QFETCH(quint32, version);
    QFETCH(bool, accepted);

    device->replyDatagram = discoveryReply(version);
    QCOMPARE(vyn_connect(client, "127.0.0.1"), 0);
    QVERIFY(pumpUntilSettled(client, log));
    QCOMPARE(device->lastDatagram, QByteArray::fromHex("abaaacaa"
                                                       "0000000000000000"));
    if (accepted) {
        QCOMPARE(vyn_state(client), int(VYN_STATE_ONLINE));
        QCOMPARE(device->connections, 1);
        return;
    }
    QCOMPARE(vyn_state(client), int(VYN_STATE_ERROR));
    QCOMPARE(errorCodes(log), std::vector<int>{-107});
    // Refused for good: no connection and no further discovery.
    const int datagrams = device->datagrams;
    pumpFor(client, log, 250);
    QCOMPARE(device->datagrams, datagrams);
    QCOMPARE(device->connections, 0);
    QCOMPARE(vyn_state(client), int(VYN_STATE_ERROR));
}

void TestVynapiDiscovery::malformedReplies_data()
{
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("59 bytes") << discoveryReply(0x00030001, 59);
    QTest::newRow("61 bytes") << discoveryReply(0x00030001, 61);
    QTest::newRow("wrong magic") << discoveryReply(0x00030001, 60, 0xAAACAAAC);
    QTest::newRow("magic big-endian") << discoveryReply(0x00030001, 60, 0xABAAACAA);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a text line") << QByteArray("fwinfo VYN K-100 1.2.3\r\n");
}

void TestVynapiDiscovery::malformedReplies()
{
    QFETCH(QByteArray, reply);

    device->replyDatagram = reply;
    QCOMPARE(vyn_connect(client, "127.0.0.1"), 0);
    // Discovery goes on, pass after pass, as if nothing had answered.
    QVERIFY(pumpUntil(client, log, [this] { return device->datagrams >= 4; }));
    QCOMPARE(vyn_state(client), int(VYN_STATE_DISCOVERING));
    QCOMPARE(device->connections, 0);
    QVERIFY(log.empty());

    device->replyDatagram = discoveryReply(0x00030001);
    QVERIFY(pumpUntilSettled(client, log));
    QCOMPARE(vyn_state(client), int(VYN_STATE_ONLINE));
}

void TestVynapiDiscovery::duplicateReplies()
{
    // Every datagram is answered three times; only the first answer counts.
    device->repliesPerDatagram = 3;
    QVERIFY(goOnline());
    pumpFor(client, log, 200);
    QCOMPARE(device->connections, 1);
    QCOMPARE(vyn_state(client), int(VYN_STATE_ONLINE));
    QCOMPARE(countType(log, VYN_EVENT_ONLINE), 1);
    QVERIFY(errorCodes(log).empty());
}

void TestVynapiDiscovery::destinations()
{
    // Broadcast discovery only ever reaches the recorder here.
    vyn__set_ports(client, 0, 0);
    vyn__set_datagram_sender(client, recordDatagram);
    vyn__set_interface_source(client, listFakeInterfaces, releaseFakeInterfaces);

    QCOMPARE(vyn_connect(client, ""), 0);
    QVERIFY(pumpUntil(client, log, [] { return sentDatagrams.size() >= 4; }));
    const QByteArray request = QByteArray::fromHex("abaaacaa0000000000000000");
    QStringList addresses;
    for (size_t i = 0; i < 4; ++i) {
        addresses << sentDatagrams[i].address;
        QCOMPARE(sentDatagrams[i].port, 2201);
        QCOMPARE(sentDatagrams[i].bytes, request);
    }
    // Interfaces from the last listed to the first; loopback, IPv6 and
    // 0.0.0.0 are skipped, the netmask is not consulted.
    QCOMPARE(addresses,
             (QStringList{"239.0.0.1", "255.255.255.255", "10.1.2.255", "192.168.5.255"}));
    // The pass repeats.
    QVERIFY(pumpUntil(client, log, [] { return sentDatagrams.size() >= 8; }));
    QCOMPARE(sentDatagrams[4].address, QString("239.0.0.1"));

    // With an address, each pass sends one datagram to it.
    vyn_disconnect(client);
    sentDatagrams.clear();
    QCOMPARE(vyn_connect(client, "10.9.8.7"), 0);
    QVERIFY(pumpUntil(client, log, [] { return sentDatagrams.size() >= 2; }));
    QCOMPARE(sentDatagrams[0].address, QString("10.9.8.7"));
    QCOMPARE(sentDatagrams[0].port, 2201);
    QCOMPARE(sentDatagrams[1].address, QString("10.9.8.7"));
    QCOMPARE(vyn_state(client), int(VYN_STATE_DISCOVERING));
}

void TestVynapiDiscovery::watchdog()
{
    vyn__set_clock(client, fakeClock);
    vyn__set_intervals(client, 200, 50);
    QVERIFY(goOnline());
    const time_t online = fakeNow;

    // The keepalive asks for the player state.
    QVERIFY(
        pumpUntil(client, log, [this] { return device->received.contains("player-state\r\n"); }));

    // Data refreshes the last-message time.
    fakeNow = online + 15;
    device->send("volume 5\r\n");
    QVERIFY(pumpUntil(client, log, [this] { return countType(log, VYN_EVENT_VOLUME) == 1; }));

    fakeNow = online + 15 + 20; // exactly 20 s of silence
    pumpFor(client, log, 100);
    QCOMPARE(vyn_state(client), int(VYN_STATE_ONLINE));
    QVERIFY(errorCodes(log).empty());

    fakeNow = online + 15 + 21;
    device->clearReceived();
    const int datagrams = device->datagrams;
    vyn_event *e = nullptr;
    QCOMPARE(vyn_event_pull(client, &e), 1);
    log.emplace_back(e);
    QCOMPARE(vyn_state(client), int(VYN_STATE_ERROR));
    QCOMPARE(errorCodes(log), std::vector<int>{-102});

    // Unsubscribed, then discovery resumes and reconnects.
    QVERIFY(
        pumpUntil(client, log, [this] { return device->received.startsWith("unsubscribe\r\n"); }));
    QVERIFY(pumpUntil(client, log, [this] { return vyn_state(client) == VYN_STATE_ONLINE; }));
    QVERIFY(device->datagrams > datagrams);
    QCOMPARE(device->connections, 2);
    QCOMPARE(countType(log, VYN_EVENT_ONLINE), 2);
}

void TestVynapiDiscovery::reconnectAfterFiveSeconds()
{
    vyn__set_intervals(client, 0, 0);
    QVERIFY(goOnline());
    const int datagrams = device->datagrams;
    device->socket->disconnectFromHost();
    QVERIFY(pumpUntil(client, log, [this] { return vyn_state(client) == VYN_STATE_ERROR; }));
    QElapsedTimer t;
    t.start();
    QCOMPARE(errorCodes(log), std::vector<int>{-102});
    // Not before the 5 s; the upper bound leaves room for a busy machine.
    QVERIFY(pumpUntil(
        client, log, [&] { return device->datagrams > datagrams; }, 12000));
    QVERIFY2(t.elapsed() >= 4800 && t.elapsed() <= 10000, qPrintable(QString::number(t.elapsed())));
    QVERIFY(pumpUntil(client, log, [this] { return vyn_state(client) == VYN_STATE_ONLINE; }));
    QCOMPARE(device->connections, 2);
}

void TestVynapiDiscovery::connectRefused()
{
    // The device answers discovery but nothing listens on its control port.
    quint16 closedPort;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    vyn__set_ports(client, device->udpPort(), closedPort);
    QCOMPARE(vyn_connect(client, "127.0.0.1"), 0);
    QVERIFY(pumpUntil(client, log, [this] { return errorCodes(log).size() >= 2; }));
    for (int code : errorCodes(log))
        QCOMPARE(code, -102);
    QVERIFY(device->datagrams >= 2);
}

void TestVynapiDiscovery::bindFails()
{
    // With no descriptor left the discovery socket cannot be bound.
    struct rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowestFree = dup(0);
    QVERIFY(lowestFree >= 0);
    close(lowestFree);
    struct rlimit tight = saved;
    tight.rlim_cur = rlim_t(lowestFree);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const int r = vyn_connect(client, "127.0.0.1");
    setrlimit(RLIMIT_NOFILE, &saved);

    QVERIFY(r < 0);
    QCOMPARE(vyn_state(client), int(VYN_STATE_ERROR));
    pumpFor(client, log, 150);
    QCOMPARE(errorCodes(log), std::vector<int>{-101});
    QCOMPARE(device->datagrams, 0);
}

QTEST_GUILESS_MAIN(TestVynapiDiscovery)
#include "tst_vynapi_discovery.moc"

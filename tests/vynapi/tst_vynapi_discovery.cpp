// Discovery, the protocol version window, broadcast destinations, the
// silence watchdog and reconnection of the protocol client.
#include "vynapi_fixture.h"

#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// The time the fake clock reports. watchdog moves it by hand, so periods of silence are simulated
// without waiting for them.
time_t fakeNow = 1000000;
time_t fakeClock()
{
    return fakeNow;
}

// One datagram caught by recordDatagram instead of being sent.
struct Datagram {
    QString address;
    int port;
    QByteArray bytes;
};
// A global, because recordDatagram is a plain function pointer with no context to write into.
// cleanup empties it after each test.
std::vector<Datagram> sentDatagrams;

// Takes the place of the client's datagram sender. It records the destination as dotted text, the
// port converted to host order and a copy of the payload, so no datagram reaches the network.
void recordDatagram(const struct sockaddr_in *destination, const void *data, size_t len)
{
    char text[INET_ADDRSTRLEN] = "";
    uv_ip4_name(destination, text, sizeof text);
    sentDatagrams.push_back({QString::fromLatin1(text), ntohs(destination->sin_port),
                             QByteArray(static_cast<const char *>(data), int(len))});
}

// Static storage, so the pointer handed to the client stays valid after listFakeInterfaces returns
// and the release function has nothing to free.
uv_interface_address_t fakeInterfaces[5];

// Zeroes the entry and then sets only the name, the internal flag and an IPv4 address with port 0;
// the netmask stays zero.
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
    // The IPv6 entry is filled by hand, because fakeInterface only writes an IPv4 address.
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

// QTest calls init before and cleanup after every test function, so each one starts with a fresh
// client, device and file set.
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
        // A failed connect is reported as false at once instead of pumping toward a state that
        // cannot come.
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

    void severalDevices_data();
    void severalDevices();
    void pickAfterSeveral();
    void floodIsBounded();
    void discoverOnlyLists();
    void discoveryTargetsChecked();
};

namespace {

// One fake device of a Venue: the loopback address it binds, the datagram it answers with, and how
// many copies it sends per request.
struct Room {
    QString address;
    QByteArray reply;
    int repliesPerDatagram;
};

// Formats each listed device as "address name". A null event gives an empty list, so a missing
// event fails the comparison instead of crashing.
QStringList listed(const vyn_event *e)
{
    QStringList out;
    for (int i = 0; e && i < e->data.device_list.count; ++i) {
        const vyn_device_t &d = e->data.device_list.devices[i];
        out << QString::fromLatin1(d.address) + QLatin1Char(' ') + QString::fromLatin1(d.name);
    }
    return out;
}

// Devices on several loopback addresses sharing one pair of ports, asked
// through the client's discovery targets as a broadcast would reach them.
struct Venue {
    std::vector<std::unique_ptr<FakeDevice>> devices;
    ClientFiles files;

    // The first device is given 0 for both ports, and each later one receives the pair of the
    // device before it. As a result every device binds the same ports on its own address. A device
    // left without a port stops the setup with false. Every device makes the shared files current.
    bool open(const std::vector<Room> &rooms)
    {
        quint16 udp = 0, tcp = 0;
        for (const Room &r : rooms) {
            devices.push_back(std::make_unique<FakeDevice>(QHostAddress(r.address), udp, tcp));
            FakeDevice &d = *devices.back();
            if (!d.udpPort() || !d.tcpPort())
                return false;
            udp = d.udpPort();
            tcp = d.tcpPort();
            d.replyDatagram = r.reply;
            d.repliesPerDatagram = r.repliesPerDatagram;
            makeFilesCurrent(files, d);
        }
        return true;
    }

    // Connections summed over all devices of the venue.
    int connections() const
    {
        int n = 0;
        for (const auto &d : devices)
            n += d->connections;
        return n;
    }

    // Requests received, summed over all devices of the venue.
    int datagrams() const
    {
        int n = 0;
        for (const auto &d : devices)
            n += d->datagrams;
        return n;
    }

    // Points the client at the ports of the first device, which all devices share, and sets the
    // given addresses as its discovery targets. The Latin-1 texts live in texts, so the raw
    // pointers stay valid for the call.
    void point(vyn_client *client, const QStringList &addresses)
    {
        vyn__set_ports(client, devices.front()->udpPort(), devices.front()->tcpPort());
        std::vector<QByteArray> texts;
        std::vector<const char *> pointers;
        for (const QString &a : addresses)
            texts.push_back(a.toLatin1());
        for (const QByteArray &t : texts)
            pointers.push_back(t.constData());
        QCOMPARE(vyn_set_discovery_targets(client, pointers.data(), pointers.size()), 0);
    }
};

} // namespace

// Files are made current for the fixture's device before the client is created from them.
void TestVynapiDiscovery::init()
{
    files.reset(new ClientFiles);
    device.reset(new FakeDevice);
    makeFilesCurrent(*files, *device);
    QCOMPARE(files->init(&client), 0);
    vyn__set_ports(client, device->udpPort(), device->tcpPort());
    vyn__set_intervals(client, 50, 0);
}

// The client is freed before the device and files, and set to null so no later step reuses the
// freed pointer. The global datagram record is emptied so the next test starts clean.
void TestVynapiDiscovery::cleanup()
{
    vyn_api_free(client);
    client = nullptr;
    log.clear();
    device.reset();
    files.reset();
    sentDatagrams.clear();
}

// Rows sit on both sides of the window the client accepts, 0x00030001 through 0x0003FFFF.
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
    // The exact request bytes the device must have received; destinations expects the same twelve
    // bytes.
    QCOMPARE(device->lastDatagram, QByteArray::fromHex("abaaacaa"
                                                       "0000000000000000"));
    if (accepted) {
        QCOMPARE(vyn_state(client), int(VYN_STATE_ONLINE));
        QCOMPARE(device->connections, 1);
        return;
    }
    // A refused version ends in the error state with a single -107 error event.
    QCOMPARE(vyn_state(client), int(VYN_STATE_ERROR));
    QCOMPARE(errorCodes(log), std::vector<int>{-107});
    // Refused for good: no connection and no further discovery.
    const int datagrams = device->datagrams;
    pumpFor(client, log, 250);
    QCOMPARE(device->datagrams, datagrams);
    QCOMPARE(device->connections, 0);
    QCOMPARE(vyn_state(client), int(VYN_STATE_ERROR));
}

// Replies one byte short or long of the default 60, a wrong magic, a byte-swapped magic, an empty
// datagram and a text line.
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

// A malformed reply is dropped without any event, and discovery keeps sending requests. Swapping
// in a valid reply afterwards shows the client is still listening and goes online.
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

    // An empty address starts broadcast discovery.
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
    // Nothing answers the recorder, so the client sends to this address on every pass and stays in
    // the discovering state.
    QCOMPARE(vyn_connect(client, "10.9.8.7"), 0);
    QVERIFY(pumpUntil(client, log, [] { return sentDatagrams.size() >= 2; }));
    QCOMPARE(sentDatagrams[0].address, QString("10.9.8.7"));
    QCOMPARE(sentDatagrams[0].port, 2201);
    QCOMPARE(sentDatagrams[1].address, QString("10.9.8.7"));
    QCOMPARE(vyn_state(client), int(VYN_STATE_DISCOVERING));
}

// The fake clock lets the test control how long the link seems silent. The watchdog must not fire
// at exactly 20 s after the last message, and must fire at 21 s.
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
    // Data arriving at online+15 moves the last-message time to online+15, so the silence below is
    // counted from there.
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
    // No pumping happens between moving the clock and this pull, yet the pull returns the error.
    // The silence check therefore runs when events are pulled.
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
    // Both intervals are set to 0 so that nothing but the reconnect delay governs when the next
    // request is sent.
    vyn__set_intervals(client, 0, 0);
    QVERIFY(goOnline());
    const int datagrams = device->datagrams;
    // Closing the socket from the device side makes the client report error -102.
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

// The port is taken from a listener that closes at the end of the block, so connecting to it is
// refused.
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
    // Two or more errors show that the client retries after a refused connect. Every one of them
    // must be -102, and the datagram count shows discovery runs again before each try.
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
    // dup(0) returns the lowest free descriptor. Setting the limit to that number leaves no
    // descriptor the client can open.
    const int lowestFree = dup(0);
    QVERIFY(lowestFree >= 0);
    close(lowestFree);
    struct rlimit tight = saved;
    tight.rlim_cur = rlim_t(lowestFree);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const int r = vyn_connect(client, "127.0.0.1");
    // The limit is restored right after the connect, before any QCOMPARE can return from the test
    // early with the limit still tight.
    setrlimit(RLIMIT_NOFILE, &saved);

    QVERIFY(r < 0);
    QCOMPARE(vyn_state(client), int(VYN_STATE_ERROR));
    pumpFor(client, log, 150);
    // The bind failure is also reported as a -101 event, and no request leaves the client.
    QCOMPARE(errorCodes(log), std::vector<int>{-101});
    QCOMPARE(device->datagrams, 0);
}

void TestVynapiDiscovery::severalDevices_data()
{
    QTest::addColumn<QList<QByteArray>>("replies");
    // "connect N": the client connects to the device of row N (1-based);
    // "list": it lists the devices and connects to none; "-107": refused.
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("devices");

    // The rows cover: a single valid answer connects at once; two or more are listed in answer
    // order with the name cut to 12 characters; a reply with a bad name, a short length or a
    // version outside the window is dropped, and the remaining device is treated as the only one.
    const QByteArray hall = namedDiscoveryReply("HALL");
    const QByteArray bar = namedDiscoveryReply("BAR-ROOM-12CH");
    const QByteArray twelve = namedDiscoveryReply("ROOM 2 (BIG)");
    QTest::newRow("one device connects at once")
        << QList<QByteArray>{hall} << "connect 1" << QStringList();
    QTest::newRow("two devices are listed")
        << QList<QByteArray>{hall, twelve} << "list"
        << QStringList{"127.0.0.2 HALL", "127.0.0.3 ROOM 2 (BIG)"};
    QTest::newRow("a name of thirteen characters is cut to twelve words")
        << QList<QByteArray>{hall, bar} << "list"
        << QStringList{"127.0.0.2 HALL", "127.0.0.3 BAR-ROOM-12C"};
    QTest::newRow("an empty name is listed by its address")
        << QList<QByteArray>{hall, namedDiscoveryReply("")} << "list"
        << QStringList{"127.0.0.2 HALL", "127.0.0.3 "};
    QTest::newRow("three devices, in the order they answer")
        << QList<QByteArray>{hall, twelve, namedDiscoveryReply("CELLAR")} << "list"
        << QStringList{"127.0.0.2 HALL", "127.0.0.3 ROOM 2 (BIG)", "127.0.0.4 CELLAR"};
    QTest::newRow("a control character in the name: ignored")
        << QList<QByteArray>{namedDiscoveryReply("EVIL\x1b[2J"), hall} << "connect 2"
        << QStringList();
    QTest::newRow("a character above ASCII: ignored")
        << QList<QByteArray>{namedDiscoveryReply("CAF\xc9"), hall} << "connect 2"
        << QStringList();
    QTest::newRow("a word with high bytes: ignored")
        << QList<QByteArray>{discoveryReplyWords({'A', 0x4142, 'C'}, 0x00030001), hall}
        << "connect 2" << QStringList();
    QTest::newRow("characters after the end of the name: ignored")
        << QList<QByteArray>{discoveryReplyWords({'A', 0, 'C'}, 0x00030001), hall}
        << "connect 2" << QStringList();
    QTest::newRow("a short reply: ignored")
        << QList<QByteArray>{hall, discoveryReply(0x00030001, 59)} << "connect 1"
        << QStringList();
    QTest::newRow("an old device beside a current one: the current one")
        << QList<QByteArray>{namedDiscoveryReply("OLD", 0x00020009), hall} << "connect 2"
        << QStringList();
    QTest::newRow("only old devices: refused")
        << QList<QByteArray>{namedDiscoveryReply("OLD", 0x00020009),
                             namedDiscoveryReply("OLDER", 0x00040000)}
        << "-107" << QStringList();
}

void TestVynapiDiscovery::severalDevices()
{
    QFETCH(QList<QByteArray>, replies);
    QFETCH(QString, outcome);
    QFETCH(QStringList, devices);

    // The fixture's own device on 127.0.0.1 is not asked.
    Venue venue;
    std::vector<Room> rooms;
    QStringList addresses;
    for (int i = 0; i < replies.size(); ++i) {
        // Every device answers each request three times, as it would the
        // several datagrams of a real broadcast pass.
        rooms.push_back({QStringLiteral("127.0.0.%1").arg(i + 2), replies[i], 3});
        addresses << rooms.back().address;
    }
    QVERIFY(venue.open(rooms));
    // The client from init is replaced by one built on the venue's files, and its targets leave
    // out the fixture's device on 127.0.0.1.
    vyn_api_free(client);
    QCOMPARE(venue.files.init(&client), 0);
    venue.point(client, addresses);
    // A window generous enough for a loaded machine, and passes close
    // enough that a pass run after the list would be seen.
    vyn__set_intervals(client, 1500, 0);
    vyn__set_discovery_window(client, 600);

    QCOMPARE(vyn_connect(client, ""), 0);
    QVERIFY(pumpUntil(
        client, log,
        [&] { return settled(client) || countType(log, VYN_EVENT_DEVICES) > 0; }, 10000));
    if (outcome.startsWith(QLatin1String("connect"))) {
        // Takes the text after the first space, for example 2 from "connect 2", and uses it as a
        // 1-based index into addresses.
        const int row = outcome.section(QLatin1Char(' '), 1).toInt();
        QVERIFY(pumpUntilSettled(client, log));
        QCOMPARE(vyn_state(client), int(VYN_STATE_ONLINE));
        QCOMPARE(QString::fromLatin1(vyn_hostname(client)), addresses[row - 1]);
        QCOMPARE(venue.devices[size_t(row - 1)]->connections, 1);
        QCOMPARE(venue.connections(), 1);
        QCOMPARE(countType(log, VYN_EVENT_DEVICES), 0);
        return;
    }
    if (outcome == QLatin1String("-107")) {
        QCOMPARE(vyn_state(client), int(VYN_STATE_ERROR));
        QCOMPARE(errorCodes(log), std::vector<int>{-107});
        QCOMPARE(venue.connections(), 0);
        return;
    }
    QCOMPARE(countType(log, VYN_EVENT_DEVICES), 1);
    QCOMPARE(listed(lastOfType(log, VYN_EVENT_DEVICES)), devices);
    // No connection and no further pass until the user picks one.
    const int datagrams = venue.datagrams();
    pumpFor(client, log, 2000);
    QCOMPARE(venue.connections(), 0);
    QCOMPARE(venue.datagrams(), datagrams);
    QCOMPARE(vyn_state(client), int(VYN_STATE_DISCOVERING));
    QCOMPARE(countType(log, VYN_EVENT_DEVICES), 1);
    QVERIFY(errorCodes(log).empty());
}

// Two devices produce a list. Connecting to one address then reaches only that device, and a fresh
// empty-address connect lists both again, for a total of two list events.
void TestVynapiDiscovery::pickAfterSeveral()
{
    Venue venue;
    QVERIFY(venue.open({{"127.0.0.2", namedDiscoveryReply("HALL"), 1},
                        {"127.0.0.3", namedDiscoveryReply("BAR"), 1}}));
    vyn_api_free(client);
    QCOMPARE(venue.files.init(&client), 0);
    venue.point(client, {"127.0.0.2", "127.0.0.3"});
    vyn__set_intervals(client, 1500, 0);
    vyn__set_discovery_window(client, 600);
    QCOMPARE(vyn_connect(client, ""), 0);
    QVERIFY(pumpUntil(
        client, log, [&] { return countType(log, VYN_EVENT_DEVICES) == 1; }, 10000));

    // The pick is an address like any other.
    QCOMPARE(vyn_connect(client, "127.0.0.3"), 0);
    QVERIFY(pumpUntilSettled(client, log));
    QCOMPARE(vyn_state(client), int(VYN_STATE_ONLINE));
    QCOMPARE(venue.devices[0]->connections, 0);
    QCOMPARE(venue.devices[1]->connections, 1);

    // Searching again lists both again.
    vyn_disconnect(client);
    QCOMPARE(vyn_connect(client, ""), 0);
    QVERIFY(pumpUntil(
        client, log, [&] { return countType(log, VYN_EVENT_DEVICES) == 2; }, 10000));
    QCOMPARE(listed(lastOfType(log, VYN_EVENT_DEVICES)),
             (QStringList{"127.0.0.2 HALL", "127.0.0.3 BAR"}));
}

void TestVynapiDiscovery::floodIsBounded()
{
    // Forty senders answer one pass; the list holds the first 32.
    std::vector<std::unique_ptr<QUdpSocket>> senders;
    QUdpSocket listener;
    QVERIFY(listener.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    for (int i = 0; i < 40; ++i) {
        senders.push_back(std::make_unique<QUdpSocket>());
        QVERIFY(senders.back()->bind(QHostAddress(QStringLiteral("127.0.1.%1").arg(i + 1)), 0));
    }
    QObject::connect(&listener, &QUdpSocket::readyRead, [&] {
        while (listener.hasPendingDatagrams()) {
            QHostAddress from;
            quint16 port = 0;
            QByteArray d(int(listener.pendingDatagramSize()), '\0');
            listener.readDatagram(d.data(), d.size(), &from, &port);
            for (int i = 0; i < 40; ++i)
                senders[size_t(i)]->writeDatagram(namedDiscoveryReply("R" + QByteArray::number(i)),
                                                  from, port);
        }
    });
    // The control port is the fixture device's, but with more than one device answering, the test
    // expects it never to be connected.
    vyn__set_ports(client, listener.localPort(), device->tcpPort());
    const char *target[] = {"127.0.0.2"};
    QCOMPARE(vyn_set_discovery_targets(client, target, 1), 0);
    vyn__set_intervals(client, 10000, 0);
    vyn__set_discovery_window(client, 2000);
    QCOMPARE(vyn_connect(client, ""), 0);
    QVERIFY(pumpUntil(
        client, log, [&] { return countType(log, VYN_EVENT_DEVICES) == 1; }, 10000));
    const vyn_event *e = lastOfType(log, VYN_EVENT_DEVICES);
    QCOMPARE(e->data.device_list.count, VYN_DISCOVERY_MAX_DEVICES);
    QSet<QString> addresses;
    for (int i = 0; i < e->data.device_list.count; ++i)
        addresses.insert(QString::fromLatin1(e->data.device_list.devices[i].address));
    // The capped list holds VYN_DISCOVERY_MAX_DEVICES entries, all from different addresses, so no
    // answer was counted twice.
    QCOMPARE(addresses.size(), VYN_DISCOVERY_MAX_DEVICES);
    QCOMPARE(device->connections, 0);
}

void TestVynapiDiscovery::discoverOnlyLists()
{
    Venue venue;
    QVERIFY(venue.open({{"127.0.0.2", namedDiscoveryReply("HALL"), 2}}));
    venue.point(client, {"127.0.0.2", "127.0.0.3"});
    vyn__set_intervals(client, 1000, 0);
    vyn__set_discovery_window(client, 400);
    QCOMPARE(vyn_discover(client), 0);
    // Every pass reports, even one device, and nothing is connected.
    QVERIFY(pumpUntil(
        client, log, [&] { return countType(log, VYN_EVENT_DEVICES) >= 2; }, 10000));
    QCOMPARE(listed(lastOfType(log, VYN_EVENT_DEVICES)), QStringList{"127.0.0.2 HALL"});
    QCOMPARE(venue.connections(), 0);
    QCOMPARE(vyn_state(client), int(VYN_STATE_DISCOVERING));
    vyn_disconnect(client);
    // After the disconnect the number of list events must stay the same, so discovery has stopped.
    const int reports = countType(log, VYN_EVENT_DEVICES);
    pumpFor(client, log, 1500);
    QCOMPARE(countType(log, VYN_EVENT_DEVICES), reports);
}

// An out-of-range octet, a null entry, one target over VYN_DISCOVERY_MAX_DEVICES and a null client
// are each refused.
void TestVynapiDiscovery::discoveryTargetsChecked()
{
    const char *bad[] = {"127.0.0.2", "127.0.0.300"};
    QCOMPARE(vyn_set_discovery_targets(client, bad, 2), int(VYN_ERR_ADDRESS));
    const char *none[] = {nullptr};
    QCOMPARE(vyn_set_discovery_targets(client, none, 1), int(VYN_ERR_ADDRESS));
    std::vector<const char *> many(VYN_DISCOVERY_MAX_DEVICES + 1, "127.0.0.2");
    QCOMPARE(vyn_set_discovery_targets(client, many.data(), many.size()), int(VYN_ERR_RANGE));
    QCOMPARE(vyn_set_discovery_targets(nullptr, nullptr, 0), int(VYN_ERR_NO_CLIENT));

    // Refused lists leave the broadcast addresses in place.
    vyn__set_ports(client, 0, 0);
    vyn__set_datagram_sender(client, recordDatagram);
    vyn__set_interface_source(client, listFakeInterfaces, releaseFakeInterfaces);
    QCOMPARE(vyn_connect(client, ""), 0);
    QVERIFY(pumpUntil(client, log, [] { return sentDatagrams.size() >= 2; }));
    QCOMPARE(sentDatagrams[0].address, QString("239.0.0.1"));
    vyn_disconnect(client);

    // A list replaces them; an empty one brings them back.
    sentDatagrams.clear();
    QCOMPARE(vyn_set_discovery_targets(client, many.data(), 2), 0);
    QCOMPARE(vyn_connect(client, ""), 0);
    QVERIFY(pumpUntil(client, log, [] { return sentDatagrams.size() >= 4; }));
    for (size_t i = 0; i < 4; ++i)
        QCOMPARE(sentDatagrams[i].address, QString("127.0.0.2"));
    vyn_disconnect(client);
    sentDatagrams.clear();
    // A null list with count 0 is accepted and brings back the default broadcast destinations,
    // starting with 239.0.0.1.
    QCOMPARE(vyn_set_discovery_targets(client, nullptr, 0), 0);
    QCOMPARE(vyn_connect(client, ""), 0);
    QVERIFY(pumpUntil(client, log, [] { return !sentDatagrams.empty(); }));
    QCOMPARE(sentDatagrams[0].address, QString("239.0.0.1"));
}

// The same GUI-less main as the other test, with the moc output included for the Q_OBJECT class in
// this .cpp file.
QTEST_GUILESS_MAIN(TestVynapiDiscovery)
#include "tst_vynapi_discovery.moc"

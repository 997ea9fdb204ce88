// The simulated device, run in this process and spoken to over plain
// sockets: discovery, handshake and file transfers, the commands and the
// notifications they cause, and the fault switches.

#include "devsimclient.h"

#include "catgen/catgen.h"
#include "vyncrc.h"
#include "simcatalogue.h"
#include "simserver.h"

#include <QTemporaryDir>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>

#include <memory>

namespace {

// Every test binds the simulated device to this loopback address, so clients connect here and
// discovery replies are checked to come from it.
const QHostAddress kDevice(QStringLiteral("127.0.0.201"));

// Returns the whole file, or an empty array when it cannot be opened.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test function, and each of its data rows, starts its own SimServer through startDevice, and
// cleanup destroys it afterwards, so no reservation, volume or fault switch carries over to the
// next row.
class TestDevSim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { m_server.reset(); }

    void discoveryReply_data();
    void discoveryReply();
    void discoveryIgnoresOtherDatagrams();
    void handshakeServesFilesByteForByte();
    void reserveList_data();
    void reserveList();
    void longMoves_data();
    void longMoves();
    void errors_data();
    void errors();
    void player();
    void longPlayerState_data();
    void longPlayerState();
    void songEndStartsNextAndCounts();
    void notKaraokeDeniesPlayerAndReserve_data();
    void notKaraokeDeniesPlayerAndReserve();
    void blackListLeavesTopList();
    void sound_data();
    void sound();
    void notificationsOnlyWhileSubscribed();
    void transferFaultsHitOneTransfer();
    void silentAndResume();
    void silentAfterSubscription();
    void reloadAnnouncesNewFiles();
    void dropClosesConnections();
    void replyDelay();
    void splitLinesArriveWhole();
    void malformedLinesBetweenNotifications();

private:
    SimServer *startDevice(SimOptions options = SimOptions());
    // A connected, subscribed client, past the two first notifications.
    bool subscribe(LineClient &client);
    // Catalogue numbers come from the generated data, so tests address songs by position. The
    // index must be below the catalogue size, and startDevice asks for 300 songs.
    int song(int index) const { return m_server->catalogue().numbers().at(index); }

    // Created once for the whole run. The default data directory lives under it, so the handshake
    // checks read the same generated files the device serves.
    QTemporaryDir m_dir;
    std::unique_ptr<SimServer> m_server;
};

void TestDevSim::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Forces the bind address and 300 songs, and replaces the data directory only when the caller left
// it at its default. On a failed start it logs the error and returns null, so
// QVERIFY(startDevice()) fails the test.
SimServer *TestDevSim::startDevice(SimOptions options)
{
    options.bind = kDevice;
    // Comparing against a default-constructed SimOptions tells an unset directory apart from one
    // the caller chose, as reloadAnnouncesNewFiles does.
    if (options.dataDir == SimOptions().dataDir)
        options.dataDir = m_dir.filePath(QStringLiteral("data"));
    options.songs = 300;
    m_server = std::make_unique<SimServer>(options);
    QString error;
    if (!m_server->start(&error)) {
        qWarning("%s", qPrintable(error));
        m_server.reset();
    }
    return m_server.get();
}

bool TestDevSim::subscribe(LineClient &client)
{
    if (!client.connectTo(kDevice))
        return false;
    client.send("subscribe");
    // Both waits must yield a line, and an empty result from either makes this return false. With
    // both consumed, later waits see only what the test's own commands cause.
    return client.waitFor("reserve-list").size() > 0 && client.waitFor("player-state").size() > 0;
}

void TestDevSim::discoveryReply_data()
{
    QTest::addColumn<quint32>("version");
    // The two rows show that the device echoes whatever protocolVersion it is given, not a fixed
    // value.
    QTest::newRow("default") << quint32(0x00030005);
    QTest::newRow("too new") << quint32(0x00040000);
}

void TestDevSim::discoveryReply()
{
    QFETCH(quint32, version);
    SimOptions o;
    o.protocolVersion = version;
    QVERIFY(startDevice(o));
    QUdpSocket udp;
    // Bound to loopback on a port the system picks, so the reply comes back to this socket.
    QVERIFY(udp.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const QByteArray request = QByteArray::fromHex("ABAAACAA0000000000000000");
    udp.writeDatagram(request, kDevice, 2201);
    QVERIFY(QTest::qWaitFor([&udp] { return udp.hasPendingDatagrams(); }, 5000));
    // The buffer is sized from the pending datagram so the whole reply is read in one call.
    QByteArray reply(int(udp.pendingDatagramSize()), '\0');
    QHostAddress sender;
    udp.readDatagram(reply.data(), reply.size(), &sender);
    // The reply is 60 bytes. The first four echo the request's first four, the name starts at
    // offset 4, and the version fills the last four bytes, 56 to 60.
    QCOMPARE(reply.size(), 60);
    QCOMPARE(sender, kDevice);
    QCOMPARE(reply.left(4), QByteArray::fromHex("ABAAACAA"));
    // "VYN-SIM", one character per little-endian word.
    QCOMPARE(reply.mid(4, 8), QByteArray::fromHex("5600000059000000"));
    // Offset 4 + 4 × 7 = 32 is the word after the seventh name character, and it must be zero.
    QCOMPARE(reply.mid(4 + 4 * 7, 4), QByteArray(4, '\0'));
    QCOMPARE(qFromLittleEndian<quint32>(reply.constData() + 56), version);
}

void TestDevSim::discoveryIgnoresOtherDatagrams()
{
    QVERIFY(startDevice());
    QUdpSocket udp;
    QVERIFY(udp.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const QByteArray good = QByteArray::fromHex("ABAAACAA0000000000000000");
    // Three near misses: one byte short (11 bytes), one byte long (13 bytes), and a different
    // fourth byte. Only the exact 12-byte request is answered.
    const QByteArray bad[] = {good.left(11), good + '\0',
                              QByteArray::fromHex("ABAAACAB0000000000000000")};
    for (const QByteArray &d : bad)
        udp.writeDatagram(d, kDevice, 2201);
    udp.writeDatagram(good, kDevice, 2201);
    QVERIFY(QTest::qWaitFor([&udp] { return udp.hasPendingDatagrams(); }, 5000));
    // Drops the first reply. If a bad datagram had been answered too, an extra datagram would
    // still be waiting at the final check.
    udp.receiveDatagram();
    // Replies come in request order: one more good request, one more reply,
    // and nothing besides.
    udp.writeDatagram(good, kDevice, 2201);
    QVERIFY(QTest::qWaitFor([&udp] { return udp.hasPendingDatagrams(); }, 5000));
    QCOMPARE(udp.receiveDatagram().data().size(), 60);
    QVERIFY(!udp.hasPendingDatagrams());
}

void TestDevSim::handshakeServesFilesByteForByte()
{
    QVERIFY(startDevice());
    LineClient c;
    QVERIFY(c.connectTo(kDevice));
    // ask sends the command and returns the line carrying the given keyword. The firmware line is
    // fixed text.
    QCOMPARE(c.ask("fwinfo", "fwinfo"), QByteArray("fwinfo VYN-SIM devsim 3.4.0"));

    // Each row pairs the command that describes a file with the command that sends it, plus the
    // file's path under the data directory.
    const struct {
        const char *info;
        const char *sync;
        const char *file;
    } files[] = {{"dbinfo", "dbsync", "data/content.db"},
                 {"alterinfo", "altersync", "data/alternate.txt"}};
    for (const auto &f : files) {
        const QString path = m_dir.filePath(QLatin1String(f.file));
        const QByteArray expected = readFile(path);
        const quint32 crc = vyn_crc32_calc_from_file(QFile::encodeName(path).constData());
        // The info line is the keyword, the CRC as lowercase hex without leading zeros, and the
        // size in decimal. A CRC of 0x1a2b on 4096 bytes would read "dbinfo 1a2b 4096".
        QCOMPARE(c.ask(f.info, f.info), f.info + (' ' + QByteArray::number(crc, 16)) + ' ' +
                                            QByteArray::number(expected.size()));
        c.send(f.sync);
        // The sync reply is the raw file with no line framing, so exactly the file size is read.
        QCOMPARE(c.readRaw(expected.size()), expected);
    }
    // Nothing follows a transfer until the client asks.
    QVERIFY(c.quietFor(100));
    // An empty buffer means not one byte beyond the file arrived.
    QVERIFY(c.buffer().isEmpty());
}

void TestDevSim::reserveList_data()
{
    // The reserve list is one line: the keyword, then one tab-separated entry per song as "number
    // key tempo melody lines", with "_" for default lines. An empty list is the bare keyword.
    QTest::addColumn<QByteArrayList>("commands");
    QTest::addColumn<QByteArray>("expected");
    // %1 and %2 stand for two catalogue songs.
    QTest::newRow("add with two lines") << QByteArrayList{"reserve-add %1 0 1 2 lines:2 "}
                                        << QByteArray("reserve-list\t%1 0 1 2 lines:2");
    // reserve-priority puts its song ahead of songs reserved earlier.
    QTest::newRow("priority goes first")
        << QByteArrayList{"reserve-add %1 0 0 2 _ ", "reserve-priority %2 -2 0 3 lines:4 "}
        << QByteArray("reserve-list\t%2 -2 0 3 lines:4\t%1 0 0 2 _");
    QTest::newRow("modify every field")
        << QByteArrayList{"reserve-add %1 0 0 2 _ ", "reserve-modify 0 key -6",
                          "reserve-modify 0 tempo 7", "reserve-modify 0 melody 0",
                          "reserve-modify 0 lines 4"}
        << QByteArray("reserve-list\t%1 -6 7 0 lines:4");
    // Setting lines to "_" brings back the default, which is shown as "_".
    QTest::newRow("lines back to default")
        << QByteArrayList{"reserve-add %1 0 0 2 lines:2 ", "reserve-modify 0 lines _"}
        << QByteArray("reserve-list\t%1 0 0 2 _");
    QTest::newRow("move") << QByteArrayList{"reserve-add %1 0 0 0 _ ", "reserve-add %2 0 0 0 _ ",
                                            "reserve-move 0 1"}
                          << QByteArray("reserve-list\t%2 0 0 0 _\t%1 0 0 0 _");
    QTest::newRow("delete") << QByteArrayList{"reserve-add %1 0 0 0 _ ", "reserve-add %2 0 0 0 _ ",
                                              "reserve-delete 0"}
                            << QByteArray("reserve-list\t%2 0 0 0 _");
    QTest::newRow("clear") << QByteArrayList{"reserve-add %1 0 0 0 _ ", "reserve-clear"}
                           << QByteArray("reserve-list");
    // A number given directly instead of a placeholder is accepted and echoed unchanged.
    QTest::newRow("user song") << QByteArrayList{"reserve-add 11005 0 0 0 _ "}
                               << QByteArray("reserve-list\t11005 0 0 0 _");
}

void TestDevSim::reserveList()
{
    QFETCH(QByteArrayList, commands);
    QFETCH(QByteArray, expected);
    QVERIFY(startDevice());
    const QByteArray a = QByteArray::number(song(0));
    const QByteArray b = QByteArray::number(song(1));
    LineClient c;
    QVERIFY(subscribe(c));
    QByteArray line;
    // Taken by value so replace() edits a copy. Every command causes one reserve-list
    // notification, and only the last is compared.
    for (QByteArray command : commands) {
        c.send(command.replace("%1", a).replace("%2", b));
        line = c.waitFor("reserve-list");
    }
    // expected is this row's local copy from QFETCH, so replacing in it touches no other row.
    QCOMPARE(line, expected.replace("%1", a).replace("%2", b));
}

// A move between neighbours means the same on every device; the switch
// makes a longer one swap the two rows.
void TestDevSim::longMoves_data()
{
    // The letters A to D name the four songs in the order they were added. expected is the list
    // after the move.
    QTest::addColumn<bool>("swap");
    QTest::addColumn<QByteArray>("move");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("neighbours") << false << QByteArray("0 1") << QByteArray("BACD");
    QTest::newRow("neighbours, swapping") << true << QByteArray("1 0") << QByteArray("BACD");
    // Without the switch, moving 0 to 3 shifts B, C and D up, giving BCDA. With the switch, A and
    // D trade places, giving DBCA.
    QTest::newRow("down three") << false << QByteArray("0 3") << QByteArray("BCDA");
    QTest::newRow("down three, swapping") << true << QByteArray("0 3") << QByteArray("DBCA");
    QTest::newRow("up two") << false << QByteArray("3 1") << QByteArray("ADBC");
    // Moving 3 to 1 plainly gives ADBC. Swapping trades B and D instead, giving ADCB.
    QTest::newRow("up two, swapping") << true << QByteArray("3 1") << QByteArray("ADCB");
}

void TestDevSim::longMoves()
{
    QFETCH(bool, swap);
    QFETCH(QByteArray, move);
    QFETCH(QByteArray, expected);
    SimOptions o;
    o.swapLongMoves = swap;
    QVERIFY(startDevice(o));
    LineClient c;
    QVERIFY(subscribe(c));
    for (int i = 0; i < 4; ++i) {
        // Each add waits for its notification, so all four songs are listed before the move.
        c.send("reserve-add " + QByteArray::number(song(i)) + " 0 0 2 _ ");
        QVERIFY(!c.waitFor("reserve-list").isEmpty());
    }
    c.send("reserve-move " + move);
    QByteArray wanted("reserve-list");
    // letter - 'A' maps A..D to song indexes 0..3.
    for (const char letter : expected)
        wanted += '\t' + QByteArray::number(song(letter - 'A')) + " 0 0 2 _";
    QCOMPARE(c.waitFor("reserve-list"), wanted);
}

void TestDevSim::errors_data()
{
    // Each row's command goes to a fresh, unsubscribed connection, and the first line back is its
    // reply.
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("unknown") << QByteArray("dance") << QByteArray("error unknown-command");
    // The leading CRLF makes an empty line that gets no reply, so the first reply is the one for
    // "volume 101".
    QTest::newRow("empty line ignored")
        << QByteArray("\r\nvolume 101") << QByteArray("error invalid-parameter");
    // A prefix of a known command is not accepted as that command.
    QTest::newRow("unknown prefix")
        << QByteArray("player-stat") << QByteArray("error unknown-command");
    QTest::newRow("no such song") << QByteArray("reserve-add 10 0 0 0 _ ")
                                  << QByteArray("error no-such-song");
    QTest::newRow("play no such song")
        << QByteArray("player-play 11700 0 0 0 _ ") << QByteArray("error no-such-song");
    // Key 7 is refused while -6 is accepted in other tests. Likewise tempo -8 is refused while 7
    // is accepted.
    QTest::newRow("key out of range")
        << QByteArray("reserve-add %1 7 0 0 _ ") << QByteArray("error invalid-parameter");
    QTest::newRow("tempo out of range")
        << QByteArray("player-play %1 0 -8 0 _ ") << QByteArray("error invalid-parameter");
    QTest::newRow("missing melody")
        << QByteArray("reserve-add %1 0 0") << QByteArray("error invalid-parameter");
    // A new device has an empty reserve list, so index 0 is already past the end.
    QTest::newRow("delete past the end")
        << QByteArray("reserve-delete 0") << QByteArray("error invalid-parameter");
    QTest::newRow("modify what") << QByteArray("reserve-modify 0 colour 1")
                                 << QByteArray("error invalid-parameter");
    QTest::newRow("player-modify range")
        << QByteArray("player-modify key 7") << QByteArray("error invalid-parameter");
    QTest::newRow("volume range") << QByteArray("volume 101")
                                  << QByteArray("error invalid-parameter");
    QTest::newRow("effect name") << QByteArray("mic-effect ROOMY")
                                 << QByteArray("error invalid-parameter");
    QTest::newRow("black list word")
        << QByteArray("blacklist-add 5 x") << QByteArray("error invalid-parameter");
}

void TestDevSim::errors()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, reply);
    QVERIFY(startDevice());
    LineClient c;
    QVERIFY(c.connectTo(kDevice));
    // Rows without %1 pass through replace unchanged.
    c.send(command.replace("%1", QByteArray::number(song(0))));
    QByteArray line;
    QVERIFY(c.nextLine(&line));
    QCOMPARE(line, reply);
}

void TestDevSim::player()
{
    QVERIFY(startDevice());
    const int num = song(3);
    const QByteArray n = QByteArray::number(num);
    const QByteArray d = QByteArray::number(m_server->catalogue().find(num)->duration);
    LineClient c;
    QVERIFY(subscribe(c));
    // Each step pairs a command with the player-state it causes: state, number, key, tempo,
    // melody, "_", 0 and the song's catalogue duration. The play command's lines:2 shows as "_".
    // melody-up at 3 and tone-down at -6 leave their values unchanged.
    const QList<QPair<QByteArray, QByteArray>> steps = {
        {"player-play " + n + " 1 -2 3 lines:2 ", "player-state running " + n + " 1 -2 3 _ 0 " + d},
        {"tone-up", "player-state running " + n + " 2 -2 3 _ 0 " + d},
        {"melody-up", "player-state running " + n + " 2 -2 3 _ 0 " + d},
        {"tempo-down", "player-state running " + n + " 2 -3 3 _ 0 " + d},
        {"player-modify key -6", "player-state running " + n + " -6 -3 3 _ 0 " + d},
        {"tone-down", "player-state running " + n + " -6 -3 3 _ 0 " + d},
        {"player-modify tempo 7", "player-state running " + n + " -6 7 3 _ 0 " + d},
        {"player-modify melody 0", "player-state running " + n + " -6 7 0 _ 0 " + d},
        {"player-pause", "player-state paused " + n + " -6 7 0 _ 0 " + d},
        {"player-pause", "player-state running " + n + " -6 7 0 _ 0 " + d},
        {"player-stop", "player-state stopped 0 0 0 0 _ 0 0"},
    };
    // The steps run in order on one device, so each expected line builds on the previous one. The
    // second player-pause toggles back to running.
    for (const auto &step : steps)
        QCOMPARE(c.ask(step.first, "player-state"), step.second);
    // Play without a song while stopped and with nothing reserved stays stopped.
    QCOMPARE(c.ask("player-play", "player-state"),
             QByteArray("player-state stopped 0 0 0 0 _ 0 0"));
}

void TestDevSim::longPlayerState_data()
{
    // num 0 marks the catalogue row, whose artist and title are looked up at run time.
    QTest::addColumn<int>("num");
    QTest::addColumn<QByteArray>("artist");
    QTest::addColumn<QByteArray>("title");
    QTest::newRow("user song without artist")
        << 11001 << QByteArray() << QByteArray("МОЯ ПЕСНЯ 11001");
    QTest::newRow("user song with artist")
        << 11002 << QByteArray("ГОСТЬ") << QByteArray("МОЯ ПЕСНЯ 11002");
    QTest::newRow("catalogue song") << 0 << QByteArray() << QByteArray();
}

void TestDevSim::longPlayerState()
{
    QFETCH(int, num);
    QFETCH(QByteArray, artist);
    QFETCH(QByteArray, title);
    QVERIFY(startDevice());
    // song(5) replaces the marker, and the expected artist and title become that song's catalogue
    // singer and title.
    if (num == 0) {
        num = song(5);
        artist = m_server->catalogue().find(num)->singer;
        title = m_server->catalogue().find(num)->title;
    }
    LineClient c;
    QVERIFY(c.connectTo(kDevice));
    // Sent without waiting for anything; the question follows it on the same connection.
    c.send("player-play " + QByteArray::number(num) + " 0 0 2 _ ");
    const QByteArray line = c.ask("player-state-long", "player-state-long");
    // The long state splits on tabs into seven fields. The artist field is empty for a user song
    // without one.
    const QByteArrayList fields = line.split('\t');
    QCOMPARE(fields.size(), 7);
    QCOMPARE(fields.at(1), QByteArray("running"));
    QCOMPARE(fields.at(2).toInt(), num);
    QCOMPARE(fields.at(3), artist);
    QCOMPARE(fields.at(4), title);
}

void TestDevSim::songEndStartsNextAndCounts()
{
    SimOptions o;
    o.timeScale = 0.0005; // a song of 360 s lasts 0.18 s
    QVERIFY(startDevice(o));
    LineClient c;
    QVERIFY(subscribe(c));
    // mid(8) skips "counter " (eight characters), leaving the count.
    const int counter = c.ask("counter", "counter").mid(8).toInt();
    // A song sung for the first time joins the top list, which is not full yet.
    const QByteArrayList top = c.ask("top-list", "top-list").split(' ');
    QByteArrayList fresh;
    // Picks the first two catalogue songs absent from the top list, so each one's arrival there
    // can be seen.
    for (int i = 0; fresh.size() < 2; ++i) {
        if (!top.contains(QByteArray::number(song(i))))
            fresh << QByteArray::number(song(i));
    }
    const QByteArray first = fresh.at(0);
    const QByteArray second = fresh.at(1);

    // The second song is reserved with key 1, which marks the later player-state as coming from
    // the reservation.
    QVERIFY(!c.ask("reserve-add " + second + " 1 0 2 _ ", "reserve-list").isEmpty());
    c.send("player-play " + first + " 0 0 2 _ ");
    // When the first song ends, these arrive in order: the counter rises by one, the top list
    // gains the song at its end, the reservation leaves the list, and the second song runs with
    // the reserved settings.
    QCOMPARE(c.waitFor("counter"), "counter " + QByteArray::number(counter + 1));
    QCOMPARE(c.waitFor("top-list"), top.join(' ') + ' ' + first);
    QCOMPARE(c.waitFor("reserve-list"), QByteArray("reserve-list"));
    QVERIFY(c.waitFor("player-state").startsWith("player-state running " + second + " 1 0 2 _ "));
    // The second song ends too and, with nothing reserved, the player stops.
    QCOMPARE(c.waitFor("counter"), "counter " + QByteArray::number(counter + 2));
    QByteArray line;
    // Periodic running states of the second song are skipped until one reports a change.
    do
        line = c.waitFor("player-state");
    while (line.startsWith("player-state running"));
    QCOMPARE(line, QByteArray("player-state stopped 0 0 0 0 _ 0 0"));
}

void TestDevSim::notKaraokeDeniesPlayerAndReserve_data()
{
    QTest::addColumn<QByteArray>("command");
    // Every player and reserve command, with or without arguments, gets the same denial. Each
    // command also serves as its row's name.
    for (const char *c :
         {"player-play", "player-play %1 0 0 2 _ ", "player-pause", "player-stop",
          "player-modify key 1", "tone-up", "tempo-down", "melody-up", "reserve-add %1 0 0 0 _ ",
          "reserve-priority %1 0 0 0 _ ", "reserve-modify 0 key 1", "reserve-move 0 1",
          "reserve-delete 0", "reserve-clear"})
        QTest::newRow(c) << QByteArray(c);
}

void TestDevSim::notKaraokeDeniesPlayerAndReserve()
{
    QFETCH(QByteArray, command);
    SimOptions o;
    o.notKaraoke = true;
    QVERIFY(startDevice(o));
    LineClient c;
    QVERIFY(subscribe(c));
    // Subscribed first, so a notification caused by the command would show up ahead of the error
    // line.
    c.send(command.replace("%1", QByteArray::number(song(0))));
    QByteArray line;
    QVERIFY(c.nextLine(&line));
    QCOMPARE(line, QByteArray("error command-denied-in-non-karaoke-mode"));
    // Questions are still answered.
    QCOMPARE(c.ask("player-state", "player-state"),
             QByteArray("player-state stopped 0 0 0 0 _ 0 0"));
}

void TestDevSim::blackListLeavesTopList()
{
    QVERIFY(startDevice());
    LineClient c;
    QVERIFY(subscribe(c));
    // split(' ') keeps the keyword at index 0, so at(1) and at(3) are the first and third songs.
    // size > 3 makes sure both exist.
    const QByteArrayList top = c.ask("top-list", "top-list").split(' ');
    QVERIFY(top.size() > 3);
    const QByteArray first = top.at(1);
    const QByteArray third = top.at(3);

    // Adding takes space-separated numbers with a trailing space, and the reply lists them in the
    // order added.
    QCOMPARE(c.ask("blacklist-add " + first + ' ' + third + ' ', "blacklist-list"),
             "blacklist-list " + first + ' ' + third);
    // Listed but not enabled: the top list is whole.
    QCOMPARE(c.ask("top-list", "top-list").split(' '), top);
    // Once enabled, listed songs drop out of the top list while the rest keep their order.
    QCOMPARE(c.ask("blacklist-enable 1", "blacklist-state"), QByteArray("blacklist-state 1"));
    QByteArrayList filtered = top;
    filtered.removeAll(first);
    filtered.removeAll(third);
    QCOMPARE(c.ask("top-list", "top-list").split(' '), filtered);
    QCOMPARE(c.ask("blacklist-remove " + first + ' ', "blacklist-list"), "blacklist-list " + third);
    QVERIFY(c.ask("top-list", "top-list").split(' ').contains(first));
    // Clearing empties the list but leaves filtering enabled.
    QCOMPARE(c.ask("blacklist-clear", "blacklist-list"), QByteArray("blacklist-list"));
    QCOMPARE(c.ask("blacklist-state", "blacklist-state"), QByteArray("blacklist-state 1"));
    QCOMPARE(c.ask("blacklist-enable 0", "blacklist-state"), QByteArray("blacklist-state 0"));
}

void TestDevSim::sound_data()
{
    // Each row's expected line is the notification for its last command. The mic-effect line holds
    // the name, the level and the mic volume, which default to ROOM, 40 and 0.
    QTest::addColumn<QByteArrayList>("commands");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("volume") << QByteArrayList{"volume 55"} << QByteArray("volume 55");
    // Stepping up from 98 and down from 3 ends exactly at the limits, 100 and 0.
    QTest::newRow("volume steps") << QByteArrayList{"volume 98", "volume-up"}
                                  << QByteArray("volume 100");
    QTest::newRow("volume floor") << QByteArrayList{"volume 3", "volume-down"}
                                  << QByteArray("volume 0");
    QTest::newRow("effect") << QByteArrayList{"mic-effect CATHEDR"}
                            << QByteArray("mic-effect CATHEDR 40 0");
    // mic-effect-up moves to the next name in the device's order, so VPLATE becomes CHURCH. VELVET
    // is the last name and stays.
    QTest::newRow("effect steps") << QByteArrayList{"mic-effect VPLATE", "mic-effect-up"}
                                  << QByteArray("mic-effect CHURCH 40 0");
    QTest::newRow("last effect") << QByteArrayList{"mic-effect VELVET", "mic-effect-up"}
                                 << QByteArray("mic-effect VELVET 40 0");
    // Level 100 stepped up stays 100. Mic volume -3 stepped down stays -3, and from 0 it steps up
    // to 1.
    QTest::newRow("level") << QByteArrayList{"mic-effect-level 100", "mic-level-up"}
                           << QByteArray("mic-effect ROOM 100 0");
    QTest::newRow("mic volume") << QByteArrayList{"mic-volume -3", "mic-volume-down"}
                                << QByteArray("mic-effect ROOM 40 -3");
    QTest::newRow("mic volume up")
        << QByteArrayList{"mic-volume-up"} << QByteArray("mic-effect ROOM 40 1");
}

void TestDevSim::sound()
{
    QFETCH(QByteArrayList, commands);
    QFETCH(QByteArray, expected);
    QVERIFY(startDevice());
    LineClient c;
    QVERIFY(subscribe(c));
    // The keyword is the expected line's first word, for example "mic-effect" for "mic-effect ROOM
    // 40 0".
    const QByteArray keyword = expected.left(expected.indexOf(' '));
    QByteArray line;
    for (const QByteArray &command : commands)
        line = c.ask(command, keyword);
    QCOMPARE(line, expected);
}

void TestDevSim::notificationsOnlyWhileSubscribed()
{
    SimOptions o;
    // At 20 ms the periodic player-state comes often, so its absence over 150 ms is meaningful.
    o.stateIntervalMs = 20;
    QVERIFY(startDevice(o));
    // This client is connected but never subscribed. Its volume change later shows that changes
    // reach no unsubscribed client.
    LineClient quiet;
    QVERIFY(quiet.connectTo(kDevice));
    LineClient c;
    QVERIFY(subscribe(c));
    QVERIFY(!c.waitFor("player-state", 1000).isEmpty()); // the periodic one
    c.send("reserve-add " + QByteArray::number(song(0)) + " 0 0 0 _ ");
    QVERIFY(!c.waitFor("reserve-list").isEmpty());
    c.send("unsubscribe");
    // counter is a question and is answered even when unsubscribed. Since replies come in order,
    // its answer shows the unsubscribe was already handled.
    c.send("counter");
    QVERIFY(!c.waitFor("counter").isEmpty());
    // After the answer nothing more comes, neither periodic nor changes.
    c.buffer().clear();
    quiet.send("volume 10");
    QVERIFY(c.quietFor(150));
    // A working command gets no reply, so the quiet client's own buffer stays empty too.
    QVERIFY(quiet.buffer().isEmpty());
}

void TestDevSim::transferFaultsHitOneTransfer()
{
    SimOptions o;
    // Five extra bytes follow the first transfer. Reading the file size plus five takes them off
    // the stream before the next request.
    o.overrun = 5;
    QVERIFY(startDevice(o));
    const QByteArray file = readFile(m_dir.filePath(QStringLiteral("data/content.db")));
    LineClient c;
    QVERIFY(c.connectTo(kDevice));
    c.send("dbsync");
    QCOMPARE(c.readRaw(file.size() + 5).left(file.size()), file);
    c.send("dbsync");
    QCOMPARE(c.readRaw(file.size()), file);
    // Nothing beyond the second file arrives, so the overrun hit only one transfer.
    QVERIFY(c.quietFor(50));

    // Set through the control channel, this switch closes the connection after 1000 bytes of the
    // next transfer.
    QCOMPARE(m_server->control("drop-after-bytes 1000"), QByteArray("ok"));
    c.send("dbsync");
    QVERIFY(c.waitForDisconnected());
    // The bytes that arrived before the close are exactly the file's first 1000.
    QCOMPARE(c.readRaw(file.size(), 0), file.left(1000));

    LineClient again;
    // A new connection gets the whole file again, so the switch did not outlast the dropped
    // transfer.
    QVERIFY(again.connectTo(kDevice));
    again.send("dbsync");
    QCOMPARE(again.readRaw(file.size()), file);
}

void TestDevSim::silentAndResume()
{
    QVERIFY(startDevice());
    LineClient c;
    QVERIFY(c.connectTo(kDevice));
    // While silent the device answers nothing, so counter gets no reply within 150 ms.
    QCOMPARE(m_server->control("silent"), QByteArray("ok"));
    c.send("counter");
    QVERIFY(c.quietFor(150));
    QCOMPARE(m_server->control("resume"), QByteArray("ok"));
    // What was said to the silent device is lost; it answers again now.
    QVERIFY(!c.ask("fwinfo", "fwinfo").isEmpty());
    QVERIFY(c.buffer().isEmpty());
}

void TestDevSim::silentAfterSubscription()
{
    SimOptions o;
    // With 0 seconds, silence begins as soon as a client subscribes. Before that, the device still
    // answers.
    o.silentAfterSec = 0;
    QVERIFY(startDevice(o));
    LineClient c;
    QVERIFY(c.connectTo(kDevice));
    QVERIFY(!c.ask("fwinfo", "fwinfo").isEmpty()); // not yet: nobody subscribed
    // The subscription's two notifications still arrive; only what follows is swallowed.
    QVERIFY(subscribe(c));
    c.send("counter");
    QVERIFY(c.quietFor(150));
    QCOMPARE(m_server->control("resume"), QByteArray("ok"));
    QVERIFY(!c.ask("counter", "counter").isEmpty());
}

void TestDevSim::reloadAnnouncesNewFiles()
{
    SimOptions o;
    // A directory of its own, which startDevice keeps because it differs from the default.
    o.dataDir = m_dir.filePath(QStringLiteral("reload"));
    QString error;
    QVERIFY2(generateCatalogue(o.dataDir, 50, 1, &error), qPrintable(error));
    QVERIFY(startDevice(o));
    LineClient c;
    QVERIFY(c.connectTo(kDevice));
    const QByteArray before = c.ask("dbinfo", "dbinfo");
    // The files are rewritten with 60 songs while the device runs, yet dbinfo still reports what
    // the device read at start.
    QVERIFY2(generateCatalogue(o.dataDir, 60, 2, &error), qPrintable(error));
    QCOMPARE(c.ask("dbinfo", "dbinfo"), before);
    // reload rereads the directory. dbinfo then matches the new file's CRC and size, and the
    // catalogue holds 60 numbers.
    QCOMPARE(m_server->control("reload"), QByteArray("ok"));
    const QString path = o.dataDir + "/content.db";
    const quint32 crc = vyn_crc32_calc_from_file(QFile::encodeName(path).constData());
    QCOMPARE(c.ask("dbinfo", "dbinfo"), "dbinfo " + QByteArray::number(crc, 16) + ' ' +
                                            QByteArray::number(QFileInfo(path).size()));
    QVERIFY(c.ask("dbinfo", "dbinfo") != before);
    QCOMPARE(m_server->catalogue().numbers().size(), 60);
}

void TestDevSim::dropClosesConnections()
{
    QVERIFY(startDevice());
    LineClient a;
    LineClient b;
    QVERIFY(a.connectTo(kDevice));
    QVERIFY(b.connectTo(kDevice));
    QVERIFY(!a.ask("fwinfo", "fwinfo").isEmpty());
    // drop closes every open connection, including the idle b as well as a, yet new connections
    // are accepted afterwards.
    QCOMPARE(m_server->control("drop"), QByteArray("ok"));
    QVERIFY(a.waitForDisconnected());
    QVERIFY(b.waitForDisconnected());
    LineClient c;
    QVERIFY(c.connectTo(kDevice));
    QVERIFY(!c.ask("fwinfo", "fwinfo").isEmpty());
}

void TestDevSim::replyDelay()
{
    SimOptions o;
    // Each reply is held back 200 ms. Checking for 190 leaves slack for timer granularity.
    o.replyDelayMs = 200;
    QVERIFY(startDevice(o));
    LineClient c;
    QVERIFY(c.connectTo(kDevice));
    QElapsedTimer timer;
    timer.start();
    c.send("fwinfo");
    // Both requests are sent at once, and the replies still come in the order asked.
    c.send("counter");
    QByteArray line;
    QVERIFY(c.nextLine(&line));
    QVERIFY(timer.elapsed() >= 190);
    QCOMPARE(line, QByteArray("fwinfo VYN-SIM devsim 3.4.0"));
    QVERIFY(c.nextLine(&line));
    QVERIFY(line.startsWith("counter "));
}

void TestDevSim::splitLinesArriveWhole()
{
    SimOptions o;
    // The cuts are random but use a fixed seed, so a failure repeats from run to run.
    o.splitRandom = true;
    o.splitSeed = 42;
    QVERIFY(startDevice(o));
    LineClient c;
    QVERIFY(subscribe(c));
    QByteArray expected = "reserve-list";
    // Ten adds go out back to back. Each yields a notification, and the tenth lists all ten songs.
    for (int i = 0; i < 10; ++i) {
        c.send("reserve-add " + QByteArray::number(song(i)) + " 0 0 2 lines:4 ");
        expected += '\t' + QByteArray::number(song(i)) + " 0 0 2 lines:4";
    }
    QByteArray line;
    for (int i = 0; i < 10; ++i)
        line = c.waitFor("reserve-list");
    QCOMPARE(line, expected);
    // Lines were cut: some reads ended inside a line.
    QVERIFY(c.partialReads() > 0);
}

void TestDevSim::malformedLinesBetweenNotifications()
{
    SimOptions o;
    // Malformed lines come mixed among the real ones, and only "volume <number>" lines are
    // counted.
    o.malformed = true;
    QVERIFY(startDevice(o));
    LineClient c;
    QVERIFY(subscribe(c));
    QByteArrayList seen;
    for (int i = 0; i < 12; ++i)
        c.send("volume " + QByteArray::number(i));
    QByteArray line;
    int longest = 0;
    // Stops once twelve are seen, or when nextLine fails.
    while (seen.size() < 12 && c.nextLine(&line)) {
        longest = std::max(longest, int(line.size()));
        // The device's own notifications; "volume abc" is one of the
        // malformed lines mixed among them.
        bool isNumber = false;
        if (line.startsWith("volume "))
            line.mid(7).toInt(&isNumber);
        if (isNumber)
            seen << line;
    }
    QCOMPARE(seen.size(), 12);
    QCOMPARE(seen.last(), QByteArray("volume 11"));
    // Among all lines read, at least one ran beyond 4 MiB and still arrived as one line.
    QVERIFY(longest > 4 * 1024 * 1024);
}

QTEST_GUILESS_MAIN(TestDevSim)
#include "tst_devsim.moc"

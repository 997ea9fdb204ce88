// The exact bytes every command of the protocol client puts on the wire,
// checked against a device on loopback.
#include "vynapi_fixture.h"

#include <QtTest>

// A command sent through the client it is given.
using Command = std::function<int(vyn_client *)>;
// Registers the std::function type with Qt's meta-type system so that QTest data columns can hold
// a command.
Q_DECLARE_METATYPE(Command)

namespace {

// Builds a zero-filled parameter block, so any member not assigned here is zero. The lines
// argument is a code, not a count: the rows below expect 1 to be sent as "lines:2", 2 as
// "lines:4", and 0 or 7 as "_".
vyn_song_params_t params(uint32_t number, int key, int tempo, int melody, int lines)
{
    vyn_song_params_t p;
    memset(&p, 0, sizeof p);
    p.number = number;
    p.key = key;
    p.tempo = tempo;
    p.melody = melody;
    p.lines = lines;
    return p;
}

// Sent after each command: everything before it belongs to the command.
const QByteArray kSentinel = "player-state-long\r\n";

} // namespace

// One client and one fake device serve every row, because initTestCase and cleanupTestCase each
// run only once for the whole class.
class TestVynapiCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<ClientFiles> files;
    // The fake device on loopback, whose received buffer gathers every byte the client writes to
    // it.
    std::unique_ptr<FakeDevice> device;
    // Events pulled while pumping, kept here so they stay owned until the test ends.
    std::vector<EventPtr> log;
    vyn_client *client = nullptr;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wireText_data();
    void wireText();
    void afterDisconnect();
};

// Connects once for all rows. Waiting until the device has received "subscribe\r\n" lets the
// handshake's last bytes arrive before the first row clears the buffer, so they cannot leak into
// that row's comparison.
void TestVynapiCommands::initTestCase()
{
    files.reset(new ClientFiles);
    device.reset(new FakeDevice);
    device->setCatalogue(withDeviceChecksum("DB", 1), 1);
    device->setAlternatives(withDeviceChecksum("ALT", 2), 2);
    QCOMPARE(files->init(&client), 0);
    vyn__set_ports(client, device->udpPort(), device->tcpPort());
    QCOMPARE(vyn_connect(client, "127.0.0.1"), 0);
    QVERIFY(pumpUntil(client, log, [this] { return vyn_state(client) == VYN_STATE_ONLINE; }));
    QVERIFY(pumpUntil(client, log, [this] { return device->received.endsWith("subscribe\r\n"); }));
}

// The client is freed first, while the device and the files it was set up with still exist.
void TestVynapiCommands::cleanupTestCase()
{
    vyn_api_free(client);
    device.reset();
    files.reset();
}

// Each row gives a command, its expected return value and the exact bytes it must send. An empty
// wire means the command sends nothing.
void TestVynapiCommands::wireText_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("wire");

    // Puts the result before the wire to match the column order, with 0 as the usual result.
    auto row = [](const char *name, Command c, const QByteArray &wire, int result = 0) {
        QTest::newRow(name) << c << result << wire;
    };

    row(
        "player-state-long", [](vyn_client *c) { return vyn_ask_player_state_long(c); },
        "player-state-long\r\n");
    row(
        "play, two lines",
        [](vyn_client *c) {
            auto p = params(7, 0, 0, 2, 1);
            return vyn_play(c, &p);
        },
        "player-play 7 0 0 2 lines:2 \r\n");
    row(
        "play, default lines",
        [](vyn_client *c) {
            auto p = params(7, 0, 0, 2, 0);
            return vyn_play(c, &p);
        },
        "player-play 7 0 0 2 _ \r\n");
    row(
        "play, four lines",
        [](vyn_client *c) {
            auto p = params(1234, -2, 1, 3, 2);
            return vyn_play(c, &p);
        },
        "player-play 1234 -2 1 3 lines:4 \r\n");
    // A lines code the client does not map, 7 here, is sent as "_", the same as code 0.
    row(
        "play, unknown line count",
        [](vyn_client *c) {
            auto p = params(5, 6, -7, 0, 7);
            return vyn_play(c, &p);
        },
        "player-play 5 6 -7 0 _ \r\n");
    // The largest uint32_t is printed as an unsigned decimal, with no wrap to a negative number.
    row(
        "play, largest number",
        [](vyn_client *c) {
            auto p = params(4294967295u, 0, 0, 0, 0);
            return vyn_play(c, &p);
        },
        "player-play 4294967295 0 0 0 _ \r\n");
    // With no parameter block, play sends the bare command without arguments.
    row(
        "play what comes next", [](vyn_client *c) { return vyn_play(c, nullptr); },
        "player-play\r\n");
    // Play next is two lines on the wire, a stop followed by a play.
    row(
        "play next", [](vyn_client *c) { return vyn_play_next(c); },
        "player-stop\r\nplayer-play\r\n");
    row(
        "pause", [](vyn_client *c) { return vyn_pause(c); }, "player-pause\r\n");
    row(
        "stop", [](vyn_client *c) { return vyn_stop(c); }, "player-stop\r\n");
    row(
        "reserve",
        [](vyn_client *c) {
            auto p = params(1234, -2, 1, 3, 1);
            return vyn_queue_add(c, &p);
        },
        "reserve-add 1234 -2 1 3 lines:2 \r\n");
    row(
        "priority reserve",
        [](vyn_client *c) {
            auto p = params(88, 0, 0, 2, 0);
            return vyn_queue_add_first(c, &p);
        },
        "reserve-priority 88 0 0 2 _ \r\n");
    // The third argument of vyn_queue_modify is sent as the queue position. The fourth picks the
    // one field of p that is sent: 0 is key, 1 is tempo, 2 is melody and 3 is lines.
    row(
        "modify key",
        [](vyn_client *c) {
            auto p = params(0, -3, 0, 0, 0);
            return vyn_queue_modify(c, &p, 2, 0);
        },
        "reserve-modify 2 key -3\r\n");
    row(
        "modify tempo",
        [](vyn_client *c) {
            auto p = params(0, 0, 5, 0, 0);
            return vyn_queue_modify(c, &p, 0, 1);
        },
        "reserve-modify 0 tempo 5\r\n");
    row(
        "modify melody",
        [](vyn_client *c) {
            auto p = params(0, 0, 0, 1, 0);
            return vyn_queue_modify(c, &p, 9, 2);
        },
        "reserve-modify 9 melody 1\r\n");
    row(
        "modify lines, four",
        [](vyn_client *c) {
            auto p = params(0, 0, 0, 0, 2);
            return vyn_queue_modify(c, &p, 4, 3);
        },
        "reserve-modify 4 lines 4\r\n");
    row(
        "modify lines, two",
        [](vyn_client *c) {
            auto p = params(0, 0, 0, 0, 1);
            return vyn_queue_modify(c, &p, 4, 3);
        },
        "reserve-modify 4 lines 2\r\n");
    row(
        "modify lines, default",
        [](vyn_client *c) {
            auto p = params(0, 0, 0, 0, 0);
            return vyn_queue_modify(c, &p, 4, 3);
        },
        "reserve-modify 4 lines _\r\n");
    // Moving an entry to the place it already holds sends nothing and still returns 0.
    row(
        "move to the same place", [](vyn_client *c) { return vyn_queue_move(c, 3, 3); }, "");
    row(
        "move", [](vyn_client *c) { return vyn_queue_move(c, 1, 4); }, "reserve-move 1 4\r\n");
    row(
        "delete", [](vyn_client *c) { return vyn_queue_delete(c, 2); }, "reserve-delete 2\r\n");
    row(
        "clear reserve list", [](vyn_client *c) { return vyn_queue_clear(c); },
        "reserve-clear\r\n");
    row(
        "background audio url",
        [](vyn_client *c) { return vyn_bgaudio_play(c, "tcp://127.0.0.1:5000"); },
        "bga-play-url tcp://127.0.0.1:5000\r\n");
    // A null URL is refused with -22 before anything is written.
    row(
        "background audio without url", [](vyn_client *c) { return vyn_bgaudio_play(c, nullptr); },
        "", -22);
    row(
        "background audio stop", [](vyn_client *c) { return vyn_bgaudio_stop(c); }, "bga-stop\r\n");
    row(
        "background audio pause", [](vyn_client *c) { return vyn_bgaudio_pause(c); },
        "bga-pause\r\n");
    row(
        "background audio resume", [](vyn_client *c) { return vyn_bgaudio_resume(c); },
        "bga-resume\r\n");
    row(
        "background audio volume", [](vyn_client *c) { return vyn_bgaudio_set_volume(c, 40); },
        "bga-volume 40\r\n");
    row(
        "song counter", [](vyn_client *c) { return vyn_songcounter(c); }, "counter\r\n");
    row(
        "top list", [](vyn_client *c) { return vyn_toplist(c); }, "top-list\r\n");
    // Any nonzero flag goes out as 1; for example, 5 becomes "blacklist-enable 1".
    row(
        "black list on", [](vyn_client *c) { return vyn_blacklist_enable(c, 5); },
        "blacklist-enable 1\r\n");
    row(
        "black list off", [](vyn_client *c) { return vyn_blacklist_enable(c, 0); },
        "blacklist-enable 0\r\n");
    row(
        "black list state", [](vyn_client *c) { return vyn_blacklist_state(c); },
        "blacklist-state\r\n");
    row(
        "black list fetch", [](vyn_client *c) { return vyn_blacklist_fetch(c); },
        "blacklist-list\r\n");
    // Every number is followed by a space, including the last one, so the line ends in " \r\n".
    row(
        "black list add",
        [](vyn_client *c) {
            static const int n[] = {5, 9};
            return vyn_blacklist_add(c, n, 2);
        },
        "blacklist-add 5 9 \r\n");
    row(
        "black list remove",
        [](vyn_client *c) {
            static const int n[] = {-1, 100000, 2147483647};
            return vyn_blacklist_remove(c, n, 3);
        },
        "blacklist-remove -1 100000 2147483647 \r\n");
    // A count of 0 still sends the command word and its trailing space; the one-element array is
    // never read.
    row(
        "black list add nothing",
        [](vyn_client *c) {
            static const int n[] = {1};
            return vyn_blacklist_add(c, n, 0);
        },
        "blacklist-add \r\n");
    row(
        "black list clear", [](vyn_client *c) { return vyn_blacklist_clear(c); },
        "blacklist-clear\r\n");

    const char *const steps[] = {
        "mic-effect-up",   "mic-effect-down", "mic-level-up", "mic-level-down", "mic-volume-up",
        "mic-volume-down", "tone-up",         "tone-down",    "tempo-up",       "tempo-down",
        "melody-up",       "melody-down",     "volume-up",    "volume-down"};
    // The bound 14 matches the number of names in steps, and sound command i is expected to send
    // steps[i].
    for (int i = 0; i < 14; ++i)
        QTest::addRow("step %d", i)
            << Command([i](vyn_client *c) { return vyn_apply_sound_command(c, i); }) << 0
            << QByteArray(steps[i]) + "\r\n";

    struct Value {
        int index, value;
        const char *wire; // nullptr: refused with -1
    };
    // Rows test each side of every range. Parameter 0 accepts -3..3, 1 accepts 0..9 and is sent as
    // a name, 2 and 3 accept 0..100, 4 accepts -7..7, 5 accepts -6..6 and 6 accepts 0..3. A value
    // outside its range returns -1 and sends nothing.
    const Value values[] = {
        {0, -3, "mic-volume -3"},
        {0, 3, "mic-volume 3"},
        {0, -4, nullptr},
        {0, 4, nullptr},
        {1, 0, "mic-effect OFF"},
        {1, 2, "mic-effect ROOM"},
        {1, 9, "mic-effect VELVET"},
        {1, -1, nullptr},
        {1, 10, nullptr},
        {2, 0, "mic-effect-level 0"},
        {2, 100, "mic-effect-level 100"},
        {2, 101, nullptr},
        {3, 0, "volume 0"},
        {3, 100, "volume 100"},
        {3, -1, nullptr},
        {4, 7, "player-modify tempo 7"},
        {4, -7, "player-modify tempo -7"},
        {4, 8, nullptr},
        {5, -6, "player-modify key -6"},
        {5, 6, "player-modify key 6"},
        {5, 7, nullptr},
        {6, 0, "player-modify melody 0"},
        {6, 3, "player-modify melody 3"},
        {6, 4, nullptr},
    };
    for (const Value &v : values) {
        const int index = v.index, value = v.value;
        QTest::addRow("value %d of parameter %d", value, index)
            << Command([index, value](vyn_client *c) {
                   return vyn_apply_sound_parameter_value(c, index, value);
               })
            << (v.wire ? 0 : -1) << (v.wire ? QByteArray(v.wire) + "\r\n" : QByteArray());
    }
}

// The stream keeps its order, so once the received buffer ends with the sentinel, everything
// before it came from the command. Comparing the whole buffer checks both what the command sent
// and that it sent nothing more. Clearing first drops the bytes of earlier rows.
void TestVynapiCommands::wireText()
{
    QFETCH(Command, command);
    QFETCH(int, result);
    QFETCH(QByteArray, wire);

    device->clearReceived();
    // The return value is checked before the sentinel goes out, so a refused command is caught
    // even when it sent nothing.
    QCOMPARE(command(client), result);
    QCOMPARE(vyn_ask_player_state_long(client), 0);
    QVERIFY(pumpUntil(client, log, [this] { return device->received.endsWith(kSentinel); }));
    QCOMPARE(device->received, wire + kSentinel);
}

// QTest runs slots in the order they are declared, so this runs after every wireText row; it must,
// because it disconnects the shared client.
void TestVynapiCommands::afterDisconnect()
{
    QCOMPARE(vyn_disconnect(client), 0);
    QCOMPARE(vyn_stop(client), int(VYN_ERR_NO_STREAM));
    QCOMPARE(vyn_apply_sound_command(client, 0), int(VYN_ERR_NO_STREAM));
    // A refused value is refused before anything else.
    QCOMPARE(vyn_apply_sound_parameter_value(client, 5, 7), -1);
}

// QTEST_GUILESS_MAIN supplies main without a GUI application. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestVynapiCommands)
#include "tst_vynapi_commands.moc"

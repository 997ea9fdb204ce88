// Notification lines of an online device: how the protocol client frames
// them across reads and what event each line yields.
#include "vynapi_fixture.h"

#include <QtTest>

namespace {

// Sent after each case: events before its counter event belong to the case.
const QByteArray kSentinel = "counter 424242\r\n";

// Joins the first count values with commas. For example, {12, 34} gives "12,34", and count 0 gives
// an empty string, which is why an emptied list reads "top 0: " with a trailing space.
QString numbers(const int32_t *n, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::number(n[i]);
    return out.join(',');
}

// Turns an event into one line of text, so a row's expected events can be compared as a
// QStringList. Each case reads only the union member its type fills. The default case keeps an
// unexpected type visible in a failed comparison instead of dropping it.
QString describe(const vyn_event *e)
{
    switch (e->type) {
    case VYN_EVENT_PLAYER_STATE: {
        // With fields missing, the player fields fall back to number, position and duration of -1
        // and the others 0, as the idle string in parse_data shows.
        const vyn_player_state_t &p = e->data.player;
        return QString("player running=%1 number=%2 key=%3 tempo=%4 melody=%5 position=%6 "
                       "duration=%7")
            .arg(p.running)
            .arg(p.number)
            .arg(p.key)
            .arg(p.tempo)
            .arg(p.melody)
            .arg(p.position)
            .arg(p.duration);
    }
    case VYN_EVENT_PLAYER_STATE_LONG: {
        // Title and artist are decoded as UTF-8 because the UTF-8 row and the cut test put
        // multibyte characters in them.
        const vyn_player_state_long_t &p = e->data.player_long;
        return QString("long running=%1 number=%2 title=[%3] artist=[%4]")
            .arg(p.running)
            .arg(p.number)
            .arg(QString::fromUtf8(p.title), QString::fromUtf8(p.artist));
    }
    case VYN_EVENT_QUEUE: {
        QStringList entries;
        for (int i = 0; i < e->data.queue.count; ++i) {
            // Each entry prints number, key, tempo, melody, lines and text, in that order. Entries
            // are joined with "; " after the count.
            const vyn_song_params_t &s = e->data.queue.entries[i];
            entries << QString("%1 %2 %3 %4 %5 %6")
                           .arg(s.number)
                           .arg(s.key)
                           .arg(s.tempo)
                           .arg(s.melody)
                           .arg(s.lines)
                           .arg(QString::fromLatin1(s.text));
        }
        return QString("reserve %1: %2").arg(e->data.queue.count).arg(entries.join("; "));
    }
    case VYN_EVENT_MIC_EFFECT:
        // The second number is printed before the first. "mic-effect ROOM 30 2" therefore reads
        // "second=2 first=30".
        return QString("mic %1 second=%2 first=%3")
            .arg(QString::fromLatin1(e->data.mic_effect.abbreviation))
            .arg(e->data.mic_effect.second)
            .arg(e->data.mic_effect.first);
    case VYN_EVENT_VOLUME:
        return QString("volume %1").arg(e->data.volume);
    case VYN_EVENT_COUNTER:
        return QString("counter %1").arg(e->data.counter);
    case VYN_EVENT_BLACKLIST_STATE:
        return QString("blacklist-state %1").arg(e->data.blacklist_state);
    case VYN_EVENT_TOPLIST:
        // Top and blacklist events share the same list member and differ only in type and prefix.
        return QString("top %1: %2")
            .arg(e->data.list.count)
            .arg(numbers(e->data.list.numbers, e->data.list.count));
    case VYN_EVENT_BLACKLIST:
        return QString("black %1: %2")
            .arg(e->data.list.count)
            .arg(numbers(e->data.list.numbers, e->data.list.count));
    case VYN_EVENT_ERROR:
        return QString("error %1").arg(e->data.error);
    default:
        return QString("event %1").arg(e->type);
    }
}

} // namespace

class TestVynapiLines : public QObject
{
    Q_OBJECT

    std::unique_ptr<ClientFiles> files;
    std::unique_ptr<FakeDevice> device;
    std::vector<EventPtr> log;
    vyn_client *client = nullptr;

    // Sends the segments with a pump between them, so that each arrives in
    // a read of its own, and returns the events they produced.
    QStringList deliver(const QList<QByteArray> &segments)
    {
        // Clearing first keeps handshake events, or those of an earlier call, out of the result.
        log.clear();
        for (const QByteArray &s : segments) {
            device->send(s);
            // The 20 ms pump between sends lets the client read each segment before the next is
            // written, so framing across reads is what gets exercised.
            pumpFor(client, log, 20);
        }
        device->send(kSentinel);
        QStringList out;
        // Waiting for the sentinel's event instead of a fixed time tells "no event" apart from
        // "not yet arrived". A missing sentinel after pumpUntil's 3000 ms default ends the wait.
        const bool done = pumpUntil(client, log, [this] {
            const vyn_event *c = lastOfType(log, VYN_EVENT_COUNTER);
            return c && c->data.counter == 424242;
        });
        // A one-item list makes the failure show up as a readable mismatch in QCOMPARE.
        if (!done)
            return {"<sentinel missing>"};
        // Only events before the first sentinel counter are kept. A row's own "counter 17" still
        // counts, because 17 is not 424242.
        for (const EventPtr &e : log) {
            if (e->type == VYN_EVENT_COUNTER && e->data.counter == 424242)
                break;
            out << describe(e.get());
        }
        return out;
    }

private slots:
    // QtTest runs init before, and cleanup after, every row of every test function.
    void init();
    void cleanup();
    void parse_data();
    void parse();
    void framing_data();
    void framing();
    void overlongLine();
    void longFieldCutKeepsCharactersWhole_data();
    void longFieldCutKeepsCharactersWhole();
};

void TestVynapiLines::init()
{
    files.reset(new ClientFiles);
    device.reset(new FakeDevice);
    // The files match what the device announces, so the handshake reaches ONLINE without a
    // download.
    makeFilesCurrent(*files, *device);
    QCOMPARE(files->init(&client), 0);
    // The ports must be set before vyn_connect, because the device listens on ports the system
    // chose.
    vyn__set_ports(client, device->udpPort(), device->tcpPort());
    QCOMPARE(vyn_connect(client, "127.0.0.1"), 0);
    QVERIFY(pumpUntil(client, log, [this] { return vyn_state(client) == VYN_STATE_ONLINE; }));
}

void TestVynapiLines::cleanup()
{
    // The client is freed before the device and the temporary folder it was connected to and
    // reading from go away.
    vyn_api_free(client);
    client = nullptr;
    log.clear();
    device.reset();
    files.reset();
}

void TestVynapiLines::parse_data()
{
    // Each row is one line without CR LF, which parse adds, plus the describe strings it must
    // yield. An empty list means the line yields no event.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("events");

    auto row = [](const char *name, const QByteArray &line, const QStringList &events) {
        QTest::newRow(name) << line << events;
    };
    const QString idle =
        "player running=0 number=-1 key=0 tempo=0 melody=0 position=-1 duration=-1";

    // player-state
    row("player-state, all fields", "player-state running 12 1 -2 3 _ 65 240",
        {"player running=1 number=12 key=1 tempo=-2 melody=3 position=65 duration=240"});
    row("player-state, state word only", "player-state paused", {idle});
    // Without a state word no event is produced at all.
    row("player-state, no state word", "player-state", {});
    // "running-x" still counts as running, and the number after it is read.
    row("player-state, running as prefix", "player-state running-x 5",
        {"player running=1 number=5 key=0 tempo=0 melody=0 position=-1 duration=-1"});
    row("player-state, fields up to melody", "player-state stopped 7 2 1 0",
        {"player running=0 number=7 key=2 tempo=1 melody=0 position=-1 duration=-1"});
    // The long word does not count as running, and the 3 after it is not taken as the number, so
    // the result is the idle event.
    row("player-state, state word cut at 11", "player-state averyveryverylongword 3", {idle});
    // A non-numeric number gives -1, and none of the later fields are read.
    row("player-state, garbage number", "player-state running x 1 2 3 _ 4 5",
        {"player running=1 number=-1 key=0 tempo=0 melody=0 position=-1 duration=-1"});

    // player-state-long
    row("long, six fields", "player-state-long\trunning\t12\tArtist\tTitle\tx\ty",
        {"long running=1 number=12 title=[Title] artist=[Artist]"});
    row("long, empty artist", "player-state-long\trunning\t12\t\tTitle\tx\ty",
        {"long running=1 number=12 title=[Title] artist=[]"});
    // Seven or four fields lose title and artist but keep running and number.
    row("long, seven fields", "player-state-long\tpaused\t12\tA\tT\tx\ty\tz",
        {"long running=0 number=12 title=[] artist=[]"});
    row("long, four fields", "player-state-long\tpaused\t12\tA\tT",
        {"long running=0 number=12 title=[] artist=[]"});
    // Unlike player-state, the keyword alone still yields an event.
    row("long, keyword only", "player-state-long", {"long running=0 number=-1 title=[] artist=[]"});
    row("long, bad number", "player-state-long\trunning\tabc",
        {"long running=1 number=-1 title=[] artist=[]"});
    // Repeated tabs before and between fields still give running, 5, A and T.
    row("long, runs of tabs", "player-state-long\t\t\trunning\t\t5\tA\t\tT\tx\t\ty\t",
        {"long running=1 number=5 title=[T] artist=[A]"});
    row("long, spaces kept", "player-state-long\trunning\t5\tThe Band\tA Song Title\tx\ty",
        {"long running=1 number=5 title=[A Song Title] artist=[The Band]"});
    // Both fields are cut to their first 63 bytes: 100 'a' and 70 'b' become 63 of each.
    row("long, fields cut to 63 bytes",
        "player-state-long\trunning\t5\t" + QByteArray(100, 'a') + "\t" + QByteArray(70, 'b') +
            "\tx\ty",
        {"long running=1 number=5 title=[" + QString(63, 'b') + "] artist=[" + QString(63, 'a') +
         "]"});
    row("long, UTF-8",
        QByteArray("player-state-long\trunning\t9\t") + "Группа" + "\t" + "Песня" + "\tx\ty",
        {QString::fromUtf8("long running=1 number=9 title=[Песня] artist=[Группа]")});

    // reserve-list
    row("reserve-list, empty", "reserve-list", {"reserve 0: "});
    // The expected values show "lines:4" as 2, "lines:2" as 1 and "_" as 0, and every entry's text
    // as "_".
    row("reserve-list, three entries",
        "reserve-list\t1 2 3 1 lines:4\t5 -1 -2 0 lines:2\t9 0 0 2 _",
        {"reserve 3: 1 2 3 1 2 _; 5 -1 -2 0 1 _; 9 0 0 2 0 _"});
    // An entry whose first word is not a number is skipped, so the count is 1.
    row("reserve-list, entry without number skipped", "reserve-list\tabc\t7 1 1 1 lines:2",
        {"reserve 1: 7 1 1 1 1 _"});
    row("reserve-list, no line count word", "reserve-list\t7 1 2 3", {"reserve 1: 7 1 2 3 0 _"});
    row("reserve-list, number only", "reserve-list\t7", {"reserve 1: 7 0 0 0 0 _"});
    row("reserve-list, runs of tabs", "reserve-list\t\t\t7 0 0 2 lines:4\t\t",
        {"reserve 1: 7 0 0 2 2 _"});
    // With no valid entry, the event still comes with count 0.
    row("reserve-list, only words", "reserve-list\tx\ty", {"reserve 0: "});

    // mic-effect
    row("mic-effect", "mic-effect ROOM 30 2", {"mic ROOM second=2 first=30"});
    row("mic-effect, no numbers", "mic-effect ROOM", {"mic ROOM second=0 first=0"});
    row("mic-effect, nothing", "mic-effect", {});
    // The abbreviation keeps 9 characters, and the numbers after it are not read.
    row("mic-effect, abbreviation cut at 9", "mic-effect VERYLONGABBREV 1 2",
        {"mic VERYLONGA second=0 first=0"});

    // single numbers
    row("volume", "volume 55", {"volume 55"});
    // The keyword alone, a non-number or a longer keyword such as "volume-up" yields nothing.
    row("volume, keyword only", "volume", {});
    row("volume, not a number", "volume x", {});
    row("volume acknowledgement", "volume-up", {});
    row("counter", "counter 17", {"counter 17"});
    row("counter, keyword only", "counter", {});
    row("blacklist-state on", "blacklist-state 1", {"blacklist-state 1"});
    row("blacklist-state off", "blacklist-state 0", {"blacklist-state 0"});
    row("blacklist-state, keyword only", "blacklist-state", {});

    // error
    row("error, not karaoke mode", "error command-denied-in-non-karaoke-mode", {"error -111"});
    row("error, busy", "error busy", {"error -110"});
    row("error, word beginning with command-", "error command-denied", {"error -110"});
    row("error, longer word", "error command-denied-in-non-karaoke-mode-x", {"error -110"});
    row("error, no word", "error", {});

    // number lists
    row("top-list", "top-list 12 0 34", {"top 2: 12,34"});
    // A list without numbers is an emptied list, reported as such.
    row("top-list, keyword only", "top-list", {"top 0: "});
    row("top-list, only 0", "top-list 0", {"top 0: "});
    row("top-list, separator only", "top-list ", {"top 0: "});
    row("top-list, doubled spaces and words", "top-list 5  7 x -3", {"top 3: 5,7,-3"});
    // "1a" still yields 1.
    row("top-list, digits then letters", "top-list 1a 2", {"top 2: 1,2"});
    row("blacklist-list", "blacklist-list 5 9", {"black 2: 5,9"});
    row("blacklist-list, keyword only", "blacklist-list", {"black 0: "});
    row("blacklist-list, words only", "blacklist-list x 0", {"black 0: "});

    // ignored
    row("empty line", "", {});
    row("acknowledgement", "ok", {});
    // Keywords are case-sensitive, so "Volume" is unknown.
    row("unknown keyword", "Volume 5", {});
}

void TestVynapiLines::parse()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, events);
    QCOMPARE(deliver({line + "\r\n"}), events);
    // None of these lines may move the client out of ONLINE.
    QCOMPARE(vyn_state(client), int(VYN_STATE_ONLINE));
}

void TestVynapiLines::framing_data()
{
    // Each segment reaches the client in a read of its own through deliver.
    QTest::addColumn<QList<QByteArray>>("segments");
    QTest::addColumn<QStringList>("events");

    // The trailing "vol" waits in the buffer until the next read completes the line.
    QTest::newRow("two lines and half a third")
        << QList<QByteArray>{"volume 1\r\nvolume 2\r\nvol", "ume 3\r\n"}
        << QStringList{"volume 1", "volume 2", "volume 3"};
    QTest::newRow("CR and LF in different reads")
        << QList<QByteArray>{"volume 4\r", "\nvolume 5\r\n"} << QStringList{"volume 4", "volume 5"};
    QTest::newRow("line end alone in the last read")
        << QList<QByteArray>{"volume 6", "\r", "\n"} << QStringList{"volume 6"};
    QTest::newRow("a line over three reads")
        << QList<QByteArray>{"top-li", "st 1 2", " 3\r\n"} << QStringList{"top 3: 1,2,3"};
    // Without CR LF, "volume 8\nvolume 9" is one line, and only its first number is reported.
    QTest::newRow("LF alone does not end a line")
        << QList<QByteArray>{"volume 8\nvolume 9\r\n"} << QStringList{"volume 8"};
    QTest::newRow("CR alone does not end a line")
        << QList<QByteArray>{"volume 10\rvolume 11\r\n"} << QStringList{"volume 10"};
    QTest::newRow("empty lines") << QList<QByteArray>{"\r\n", "\r\n\r\n"} << QStringList{};
    // The CR ending the first read does not end the line. The next CR LF does, and the extra CR
    // does not spoil the number.
    QTest::newRow("CR ending a read, then another CR")
        << QList<QByteArray>{"counter 1\r", "\r\n"} << QStringList{"counter 1"};
    QTest::newRow("many lines in one read")
        << QList<QByteArray>{"volume 1\r\nvolume 2\r\nvolume 3\r\nvolume 4\r\n"}
        << QStringList{"volume 1", "volume 2", "volume 3", "volume 4"};
    QTest::newRow("NUL inside a line")
        << QList<QByteArray>{QByteArray("volume 12\0junk\r\n", 16)} << QStringList{"volume 12"};
}

void TestVynapiLines::framing()
{
    QFETCH(QList<QByteArray>, segments);
    QFETCH(QStringList, events);
    QCOMPARE(deliver(segments), events);
}

void TestVynapiLines::overlongLine()
{
    // Almost 1 MiB without a line end is still one line.
    device->send(QByteArray(1024 * 1024 - 16, 'x'));
    pumpFor(client, log, 50);
    QCOMPARE(deliver({"\r\nvolume 3\r\n"}), QStringList{"volume 3"});

    // Past 1 MiB the stream is given up.
    log.clear();
    // Five chunks of 262144 bytes make 1310720 bytes with no line end, past 1048576. This must end
    // in ERROR with the single error code -102.
    const QByteArray chunk(256 * 1024, 'y');
    for (int i = 0; i < 5; ++i)
        device->send(chunk);
    QVERIFY(pumpUntil(client, log, [this] { return vyn_state(client) == VYN_STATE_ERROR; }));
    QCOMPARE(errorCodes(log), std::vector<int>{-102});
}

// A long field is cut to 63 bytes, and the cut never splits a UTF-8
// character: here one character sits at every position across the cut.
void TestVynapiLines::longFieldCutKeepsCharactersWhole_data()
{
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<QByteArray>("kept");
    const QByteArray characters[] = {QByteArray("\xd0\x96"),          // Ж, 2 bytes
                                     QByteArray("\xe2\x82\xac"),      // €, 3 bytes
                                     QByteArray("\xf0\x9f\x8e\xa4")}; // microphone, 4 bytes
    for (const QByteArray &c : characters) {
        for (int inside = 0; inside <= c.size(); ++inside) {
            // The cut comes after byte `inside` of the character.
            const int start = 63 - inside;
            const QByteArray title = QByteArray(start, 'a') + c + QByteArray(8, 'z');
            // The character is kept only when its last byte is within the 63. Otherwise it is
            // dropped whole.
            const QByteArray kept =
                QByteArray(start, 'a') + (inside == c.size() ? c : QByteArray());
            QTest::addRow("%d-byte character, cut after its byte %d", int(c.size()), inside)
                << title << kept;
        }
    }
}

void TestVynapiLines::longFieldCutKeepsCharactersWhole()
{
    QFETCH(QByteArray, title);
    QFETCH(QByteArray, kept);
    // The title goes in the title field, and the artist "A" is short enough to pass unchanged.
    const QStringList events =
        deliver({"player-state-long\trunning\t5\tA\t" + title + "\tx\ty\r\n"});
    QCOMPARE(
        events,
        QStringList{
            QString("long running=1 number=5 title=[%1] artist=[A]").arg(QString::fromUtf8(kept))});
}

// GUI-less main: a QCoreApplication is enough for the sockets and for processEvents in the pump.
QTEST_GUILESS_MAIN(TestVynapiLines)
#include "tst_vynapi_lines.moc"

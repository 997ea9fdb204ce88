// The real protocol client against the simulated device: each was written
// from the protocol alone, so this is where they check each other.  The
// device runs as its own program; the client is pumped from the test.

#include "catgen/catgen.h"
#include "vyncrc.h"
#include "vynapi.h"
#include "vynapi_internal.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace {

// Drives the real vyn client library against simulator processes started through Device, each
// bound to its own loopback address so devices with different faults can run side by side. The
// main device starts once in initTestCase() with a generated catalogue, a log of received lines
// and a time scale. init() builds a fresh client for each test with a clock that tests can shift
// through g_clockOffset, and cleanup() frees it. Tests call client functions, then pump events
// with pullUntil or expect, which copy each event into a Seen and keep all of them in m_seen.
// Device logs and the client's stored files are then compared with the simulator's data.
const char kMainDevice[] = "127.0.0.221";
const char kFaultyDevice[] = "127.0.0.222";
const char kGarblingDevice[] = "127.0.0.223";
const char kHugeLineDevice[] = "127.0.0.224";
const char kSecondDevice[] = "127.0.0.225";

// One event, copied out of the client's record.
struct Seen {
    // Type -1 is what pullUntil returns on timeout, so tests compare the type rather than checking
    // for success.
    int type = -1;
    int error = 0;
    // Shared by the counter, volume and blacklist-state events.
    int value = 0;
    vyn_progress_t progress{};
    vyn_player_state_t player{};
    vyn_fwinfo_t fwinfo{};
    int running = 0;
    int number = 0;
    // Held as QByteArray so the text survives vyn_event_free.
    QByteArray title;
    QByteArray artist;
    QByteArray abbreviation;
    int first = 0;
    int second = 0;
    // Song numbers from a toplist or blacklist event.
    QVector<int> numbers;
    QVector<vyn_song_params_t> reserve;
};

// Copies only the union member that belongs to the event type; every other field keeps its
// default, so reading the wrong field of a Seen gives zeros or empty values.
Seen copyEvent(const vyn_event *e)
{
    Seen s;
    s.type = e->type;
    switch (e->type) {
    case VYN_EVENT_ERROR:
        s.error = e->data.error;
        break;
    case VYN_EVENT_DB_DOWNLOAD_PROGRESS:
        s.progress = e->data.progress;
        break;
    case VYN_EVENT_PLAYER_STATE:
        s.player = e->data.player;
        break;
    case VYN_EVENT_PLAYER_STATE_LONG:
        s.running = e->data.player_long.running;
        s.number = e->data.player_long.number;
        s.title = e->data.player_long.title;
        s.artist = e->data.player_long.artist;
        break;
    case VYN_EVENT_FWINFO:
        s.fwinfo = e->data.fwinfo;
        break;
    case VYN_EVENT_TOPLIST:
    case VYN_EVENT_BLACKLIST:
        // Only the first count entries are read from the event's array.
        for (int i = 0; i < e->data.list.count; ++i)
            s.numbers << e->data.list.numbers[i];
        break;
    case VYN_EVENT_QUEUE:
        for (int i = 0; i < e->data.queue.count; ++i)
            s.reserve << e->data.queue.entries[i];
        break;
    case VYN_EVENT_MIC_EFFECT:
        s.abbreviation = e->data.mic_effect.abbreviation;
        s.first = e->data.mic_effect.first;
        s.second = e->data.mic_effect.second;
        break;
    case VYN_EVENT_COUNTER:
        s.value = e->data.counter;
        break;
    case VYN_EVENT_VOLUME:
        s.value = e->data.volume;
        break;
    case VYN_EVENT_BLACKLIST_STATE:
        s.value = e->data.blacklist_state;
        break;
    default:
        break;
    }
    return s;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Added to the real time by shiftedClock; tests raise it to make seconds pass for the client
// without waiting for them.
time_t g_clockOffset = 0;
// Installed as each client's clock in init(), which also sets the offset back to 0 first.
time_t shiftedClock()
{
    return time(nullptr) + g_clockOffset;
}

// Builds song parameters with the number stored in the unsigned field and every unnamed field
// zero.
vyn_song_params_t params(int number, int key, int tempo, int melody, int lines)
{
    vyn_song_params_t p{};
    p.number = uint32_t(number);
    p.key = key;
    p.tempo = tempo;
    p.melody = melody;
    p.lines = lines;
    return p;
}

// The simulated device as a child process, steered through its standard input.
class Device
{
public:
    ~Device() { stop(); }

    // The device counts as started only once its first output line begins with "listening"; data
    // and extra follow --bind.
    bool start(const QString &address, const QString &data, const QStringList &extra)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(VYN_DEVSIM_BINARY),
                        QStringList{"--bind", address, "--data", data} + extra);
        return m_process.waitForStarted(5000) && readLine().startsWith("listening");
    }
    // True only for an exact "ok" reply; an error line and a timeout both give false.
    bool control(const QByteArray &command)
    {
        m_process.write(command + '\n');
        return readLine() == "ok";
    }
    // The destructor runs this too, so a Device declared inside a test goes away when the test
    // ends.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    // Polls in 100 ms steps for up to 20 s; if no full line arrives, whatever is buffered is
    // returned, which may be empty.
    QByteArray readLine()
    {
        QElapsedTimer t;
        t.start();
        while (!m_process.canReadLine() && t.elapsed() < 20000)
            m_process.waitForReadyRead(100);
        return m_process.readLine().trimmed();
    }

    QProcess m_process;
};

} // namespace

class TestVynapiDevsim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void handshakeDownloadsThenSecondConnectionDownloadsNothing();
    void everyNotificationArrivesAsItsEvent();
    void deviceErrorsArriveAsErrorEvents();
    void interruptedSyncIsDownloadedAgain();
    void silenceBeforeOnline_data();
    void silenceBeforeOnline();
    void reconnectsAfterTheDeviceDrops();
    void reconnectsAfterTheDeviceGoesSilent();
    void garbledNotificationsChangeNothing();
    void hugeLineCostsOneReconnection();
    void twoClientsTwoDevices();

private:
    // Paths inside the current client folder, so replacing m_clientDir gives the next client an
    // empty one.
    QString client(const char *name) const { return m_clientDir->filePath(QLatin1String(name)); }
    void initClient();
    // Pumps the client until an event satisfies stop; every event seen is
    // appended to m_seen.  Returns that event, or one of type -1 on timeout.
    Seen pullUntil(const std::function<bool(const Seen &)> &stop, int timeoutMs = 10000);
    // Stops at the first event of the given type; events passed on the way are kept only in
    // m_seen.
    Seen expect(int type, int timeoutMs = 10000)
    {
        return pullUntil([type](const Seen &s) { return s.type == type; }, timeoutMs);
    }
    bool goOnline(const char *host);
    int logCount(const QByteArray &line) const;
    QPair<QByteArray, QByteArray> song(int num) const;

    QTemporaryDir m_dir;
    // Held by pointer so a test can swap in a new empty folder before calling initClient().
    std::unique_ptr<QTemporaryDir> m_clientDir;
    QString m_data;
    QString m_log;
    Device m_device;
    // Song numbers of the device's catalogue, in ascending order, so tests pick songs that exist.
    QVector<int> m_numbers;
    QList<Seen> m_seen;
    // Created in init() or initClient() and freed in cleanup(); a test that builds its own client
    // frees the old one first.
    vyn_client *m_client = nullptr;
};

void TestVynapiDevsim::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_data = m_dir.filePath(QStringLiteral("device"));
    m_log = m_dir.filePath(QStringLiteral("received.log"));
    QString error;
    // 400 songs with seed 5; the log written by this device is what logCount reads.
    QVERIFY2(generateCatalogue(m_data, 400, 5, &error), qPrintable(error));
    QVERIFY(m_device.start(QLatin1String(kMainDevice), m_data,
                           {"--log", m_log, "--time-scale", "0.002"}));

    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(m_data + "/content.db").constData(), &db,
                             SQLITE_OPEN_READONLY, nullptr),
             SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    // Read straight from the device's catalogue, so the numbers do not depend on what any client
    // has downloaded.
    sqlite3_prepare_v2(db, "SELECT num FROM media_info ORDER BY num;", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        m_numbers << sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // Every client that does not replace this folder shares it, so later tests find the catalogue
    // already downloaded.
    m_clientDir = std::make_unique<QTemporaryDir>();
}

void TestVynapiDevsim::init()
{
    initClient();
    vyn__set_intervals(m_client, 100, 0);
    // Reset before the clock is installed, so one test's time shift does not carry into the next.
    g_clockOffset = 0;
    vyn__set_clock(m_client, shiftedClock);
    m_seen.clear();
}

void TestVynapiDevsim::initClient()
{
    // Catalogue, its checksum, the alternate file and its checksum, all inside the current client
    // folder.
    QCOMPARE(vyn_api_init(&m_client, QFile::encodeName(client("content.db")).constData(),
                          QFile::encodeName(client("db.crc")).constData(),
                          QFile::encodeName(client("alternate.txt")).constData(),
                          QFile::encodeName(client("alternate.crc")).constData()),
             0);
}

void TestVynapiDevsim::cleanup()
{
    // The seams go with the client.
    vyn_api_free(m_client);
    m_client = nullptr;
}

Seen TestVynapiDevsim::pullUntil(const std::function<bool(const Seen &)> &stop, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Each round drains every queued event, then waits 2 ms before trying again, until the
    // timeout.
    while (timer.elapsed() < timeoutMs) {
        vyn_event *e = nullptr;
        // A return of 1 means e holds an event; it is copied before being freed.
        while (vyn_event_pull(m_client, &e) == 1) {
            const Seen s = copyEvent(e);
            vyn_event_free(&e);
            m_seen << s;
            if (stop(s))
                return s;
        }
        QTest::qWait(2);
    }
    return Seen();
}

bool TestVynapiDevsim::goOnline(const char *host)
{
    // Stops at the first ONLINE or ERROR, so a failed handshake ends the wait at once instead of
    // running into the timeout.
    if (vyn_connect(m_client, host) != 0)
        return false;
    return pullUntil([](const Seen &s) {
               return s.type == VYN_EVENT_ONLINE || s.type == VYN_EVENT_ERROR;
           }).type == VYN_EVENT_ONLINE;
}

int TestVynapiDevsim::logCount(const QByteArray &line) const
{
    int count = 0;
    // Lines are matched after their 24-character stamp, and the whole log is read again on each
    // call, so counts include lines from earlier tests.
    for (const QByteArray &entry : readFile(m_log).split('\n')) {
        if (entry.mid(24) == line)
            ++count;
    }
    return count;
}

QPair<QByteArray, QByteArray> TestVynapiDevsim::song(int num) const
{
    sqlite3 *db = nullptr;
    // Reads the client's downloaded copy, so a match with an event shows that device and client
    // agree.
    sqlite3_open_v2(QFile::encodeName(client("content.db")).constData(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT singer, title FROM media_info WHERE num=?;", -1, &stmt, nullptr);
    sqlite3_bind_int(stmt, 1, num);
    QPair<QByteArray, QByteArray> out;
    // A number that is not in the catalogue gives an empty pair.
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        out.first = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        out.second = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

void TestVynapiDevsim::handshakeDownloadsThenSecondConnectionDownloadsNothing()
{
    QVERIFY(goOnline(kMainDevice));
    const QByteArray catalogue = readFile(m_data + "/content.db");
    QVector<int> types;
    for (const Seen &s : qAsConst(m_seen))
        types << s.type;
    // The expected order is CONNECTING, FWINFO, DB_DOWNLOAD_STARTED, then progress events, with
    // ONLINE last.
    QCOMPARE(types.first(), int(VYN_EVENT_CONNECTING));
    QCOMPARE(types.at(1), int(VYN_EVENT_FWINFO));
    QCOMPARE(m_seen.at(1).fwinfo.major, 3);
    QCOMPARE(m_seen.at(1).fwinfo.minor, 4);
    QCOMPARE(m_seen.at(1).fwinfo.patch, 0);
    QCOMPARE(QByteArray(m_seen.at(1).fwinfo.text), QByteArray("devsim"));
    QCOMPARE(types.at(2), int(VYN_EVENT_DB_DOWNLOAD_STARTED));
    QCOMPARE(types.last(), int(VYN_EVENT_ONLINE));
    QVERIFY(!types.contains(VYN_EVENT_ERROR));
    // The final progress event comes right before ONLINE and must report the full catalogue size
    // as both received and total.
    const Seen &lastProgress = m_seen.at(m_seen.size() - 2);
    QCOMPARE(lastProgress.type, int(VYN_EVENT_DB_DOWNLOAD_PROGRESS));
    QCOMPARE(lastProgress.progress.received, catalogue.size());
    QCOMPARE(lastProgress.progress.total, catalogue.size());

    QCOMPARE(readFile(client("content.db")), catalogue);
    QCOMPARE(readFile(client("alternate.txt")), readFile(m_data + "/alternate.txt"));
    // The crc files hold the checksum as signed 32-bit decimal text.
    const auto announced = [](const QString &path) {
        return QByteArray::number(
            qint32(vyn_crc32_calc_from_file(QFile::encodeName(path).constData())));
    };
    QCOMPARE(readFile(client("db.crc")), announced(m_data + "/content.db"));
    QCOMPARE(readFile(client("alternate.crc")), announced(m_data + "/alternate.txt"));
    // Subscribed: the device tells the queue and the player state.
    QVERIFY(expect(VYN_EVENT_QUEUE).type == VYN_EVENT_QUEUE);
    QVERIFY(expect(VYN_EVENT_PLAYER_STATE).type == VYN_EVENT_PLAYER_STATE);

    vyn_disconnect(m_client);
    QCOMPARE(expect(VYN_EVENT_OFFLINE).type, int(VYN_EVENT_OFFLINE));
    m_seen.clear();
    // This second connection finds the catalogue already stored, so no download event may appear.
    QVERIFY(goOnline(kMainDevice));
    for (const Seen &s : qAsConst(m_seen)) {
        QVERIFY(s.type != VYN_EVENT_DB_DOWNLOAD_STARTED);
        QVERIFY(s.type != VYN_EVENT_DB_DOWNLOAD_PROGRESS);
    }
    // The device has the second subscription once it reports the queue.
    QVERIFY(expect(VYN_EVENT_QUEUE).type == VYN_EVENT_QUEUE);
    // The log spans both connections: each file is synced once, while dbinfo and subscribe are
    // sent on every connection.
    QCOMPARE(logCount("dbsync"), 1);
    QCOMPARE(logCount("altersync"), 1);
    QCOMPARE(logCount("dbinfo"), 2);
    QCOMPARE(logCount("subscribe"), 2);
}

void TestVynapiDevsim::everyNotificationArrivesAsItsEvent()
{
    QVERIFY(goOnline(kMainDevice));
    // Indices 3 and 4 pick two existing songs in catalogue order.
    const int a = m_numbers.at(3);
    const int b = m_numbers.at(4);

    vyn_song_params_t first = params(a, -2, 1, 3, VYN_LINE_COUNT_TWO);
    QCOMPARE(vyn_queue_add(m_client, &first), 0);
    // Skips queue reports sent before the add by waiting for a non-empty queue.
    Seen s = pullUntil(
        [](const Seen &e) { return e.type == VYN_EVENT_QUEUE && !e.reserve.isEmpty(); });
    QCOMPARE(s.reserve.size(), 1);
    QCOMPARE(int(s.reserve.at(0).number), a);
    QCOMPARE(s.reserve.at(0).key, -2);
    QCOMPARE(s.reserve.at(0).tempo, 1);
    QCOMPARE(s.reserve.at(0).melody, 3);
    QCOMPARE(s.reserve.at(0).lines, int(VYN_LINE_COUNT_TWO));
    // The add as the device received it on the wire.
    QCOMPARE(logCount("reserve-add " + QByteArray::number(a) + " -2 1 3 lines:2 "), 1);

    first.lines = VYN_LINE_COUNT_FOUR;
    QCOMPARE(vyn_queue_modify(m_client, &first, 0, VYN_QUEUE_MODIFY_LINES), 0);
    s = expect(VYN_EVENT_QUEUE);
    QCOMPARE(s.reserve.value(0).lines, int(VYN_LINE_COUNT_FOUR));
    QCOMPARE(vyn_queue_clear(m_client), 0);
    QCOMPARE(expect(VYN_EVENT_QUEUE).reserve.size(), 0);

    const vyn_song_params_t play = params(b, 1, 0, 2, VYN_LINE_COUNT_DEFAULT);
    QCOMPARE(vyn_play(m_client, &play), 0);
    s = pullUntil(
        [b](const Seen &e) { return e.type == VYN_EVENT_PLAYER_STATE && e.player.number == b; });
    QCOMPARE(s.player.running, 1);
    QCOMPARE(s.player.key, 1);
    QCOMPARE(s.player.melody, 2);
    QVERIFY(s.player.duration >= 120);
    QCOMPARE(vyn_ask_player_state_long(m_client), 0);
    s = expect(VYN_EVENT_PLAYER_STATE_LONG);
    QCOMPARE(s.number, b);
    QCOMPARE(s.artist, song(b).first);
    QCOMPARE(s.title, song(b).second);
    QCOMPARE(vyn_stop(m_client), 0);
    s = pullUntil(
        [](const Seen &e) { return e.type == VYN_EVENT_PLAYER_STATE && e.player.running == 0; });
    // After stop, the player state reports song number 0.
    QCOMPARE(s.player.number, 0);

    // A user song has no artist on the device.
    const vyn_song_params_t user = params(11005, 0, 0, 2, VYN_LINE_COUNT_DEFAULT);
    QCOMPARE(vyn_play(m_client, &user), 0);
    QCOMPARE(vyn_ask_player_state_long(m_client), 0);
    s = expect(VYN_EVENT_PLAYER_STATE_LONG);
    QCOMPARE(s.number, 11005);
    QCOMPARE(s.title, QByteArray("МОЯ ПЕСНЯ 11005"));
    QCOMPARE(s.artist, QByteArray("ГОСТЬ"));
    const vyn_song_params_t nameless = params(11001, 0, 0, 2, VYN_LINE_COUNT_DEFAULT);
    QCOMPARE(vyn_play(m_client, &nameless), 0);
    QCOMPARE(vyn_ask_player_state_long(m_client), 0);
    s = expect(VYN_EVENT_PLAYER_STATE_LONG);
    QCOMPARE(s.title, QByteArray("МОЯ ПЕСНЯ 11001"));
    QCOMPARE(s.artist, QByteArray());
    QCOMPARE(vyn_stop(m_client), 0);

    QCOMPARE(vyn_songcounter(m_client), 0);
    QVERIFY(expect(VYN_EVENT_COUNTER).value > 0);
    QCOMPARE(vyn_toplist(m_client), 0);
    // At least three top songs are needed for the blacklist steps below.
    const QVector<int> top = expect(VYN_EVENT_TOPLIST).numbers;
    QVERIFY(top.size() >= 3);
    QCOMPARE(vyn_blacklist_enable(m_client, 1), 0);
    QCOMPARE(expect(VYN_EVENT_BLACKLIST_STATE).value, 1);
    // Blacklists the first and third top songs and keeps the second as a control that must stay in
    // the filtered toplist.
    const int listed[] = {top.at(0), top.at(2)};
    QCOMPARE(vyn_blacklist_add(m_client, listed, 2), 0);
    QCOMPARE(expect(VYN_EVENT_BLACKLIST).numbers, (QVector<int>{top.at(0), top.at(2)}));
    QCOMPARE(vyn_toplist(m_client), 0);
    const QVector<int> filtered = expect(VYN_EVENT_TOPLIST).numbers;
    QVERIFY(!filtered.contains(top.at(0)) && !filtered.contains(top.at(2)) &&
            filtered.contains(top.at(1)));
    // A count of 1 removes only listed[0], leaving top.at(2) listed.
    QCOMPARE(vyn_blacklist_remove(m_client, listed, 1), 0);
    QCOMPARE(expect(VYN_EVENT_BLACKLIST).numbers, QVector<int>{top.at(2)});
    QCOMPARE(vyn_blacklist_fetch(m_client), 0);
    QCOMPARE(expect(VYN_EVENT_BLACKLIST).numbers, QVector<int>{top.at(2)});
    QCOMPARE(vyn_blacklist_clear(m_client), 0);
    QCOMPARE(vyn_blacklist_enable(m_client, 0), 0);
    QCOMPARE(expect(VYN_EVENT_BLACKLIST_STATE).value, 0);

    QCOMPARE(vyn_apply_sound_parameter_value(m_client, 3, 40), 0);
    // The volume set with parameter 3 comes back as 40; command 12 then raises it to 45.
    QCOMPARE(expect(VYN_EVENT_VOLUME).value, 40);
    QCOMPARE(vyn_apply_sound_command(m_client, 12), 0); // volume-up
    QCOMPARE(expect(VYN_EVENT_VOLUME).value, 45);
    QCOMPARE(vyn_apply_sound_parameter_value(m_client, 1, 8), 0);
    s = expect(VYN_EVENT_MIC_EFFECT);
    QCOMPARE(s.abbreviation, QByteArray("CATHEDR"));
    QCOMPARE(s.first, 40);
    QCOMPARE(s.second, 0);
    QCOMPARE(vyn_apply_sound_command(m_client, 4), 0); // mic-volume-up
    QCOMPARE(expect(VYN_EVENT_MIC_EFFECT).second, 1);
}

void TestVynapiDevsim::deviceErrorsArriveAsErrorEvents()
{
    QVERIFY(goOnline(kMainDevice));
    // The call itself returns 0; the device's refusal arrives later as an ERROR event with
    // VYN_ERR_DEVICE.
    const vyn_song_params_t missing = params(10, 0, 0, 0, 0);
    QCOMPARE(vyn_queue_add(m_client, &missing), 0);
    QCOMPARE(expect(VYN_EVENT_ERROR).error, int(VYN_ERR_DEVICE));
    // karaoke off goes through the device's standard input; the refusal of stop maps to
    // VYN_ERR_NOT_KARAOKE_MODE, and the client stays online afterwards.
    QVERIFY(m_device.control("karaoke off"));
    QCOMPARE(vyn_stop(m_client), 0);
    QCOMPARE(expect(VYN_EVENT_ERROR).error, int(VYN_ERR_NOT_KARAOKE_MODE));
    QVERIFY(m_device.control("karaoke on"));
    QCOMPARE(vyn_state(m_client), int(VYN_STATE_ONLINE));
}

void TestVynapiDevsim::interruptedSyncIsDownloadedAgain()
{
    // A client of its own, with nothing downloaded yet.
    vyn_api_free(m_client);
    m_clientDir = std::make_unique<QTemporaryDir>();
    initClient();
    Device faulty;
    // 5000 bytes is less than the catalogue, so the first transfer breaks partway through.
    QVERIFY(faulty.start(QLatin1String(kFaultyDevice), m_data, {"--drop-after-bytes", "5000"}));

    QCOMPARE(vyn_connect(m_client, kFaultyDevice), 0);
    const Seen failed = expect(VYN_EVENT_ERROR);
    QCOMPARE(failed.error, int(VYN_ERR_SYNC_TRANSFER));
    QCOMPARE(vyn_state(m_client), int(VYN_STATE_ERROR));
    // Nothing of the interrupted download is taken for a catalogue.
    QVERIFY(!QFile::exists(client("db.crc")));
    QVERIFY(!QFile::exists(client("content.db")));
    // Neither a final file nor a .part leftover may remain.
    QVERIFY(!QFile::exists(client("content.db.part")));

    vyn_disconnect(m_client);
    m_seen.clear();
    // The fault hits only the first transfer, so this connection downloads the catalogue again and
    // completes.
    QVERIFY(goOnline(kFaultyDevice));
    bool started = false;
    for (const Seen &s : qAsConst(m_seen))
        started = started || s.type == VYN_EVENT_DB_DOWNLOAD_STARTED;
    QVERIFY(started);
    QCOMPARE(readFile(client("content.db")), readFile(m_data + "/content.db"));
    QVERIFY(!readFile(client("db.crc")).isEmpty());
}

// Devices that hang before the client is online.  Each stage before online
// has a deadline on silence (short here); a device that says nothing within
// it costs the connection (-102) and discovery starts over, while a slow
// download that keeps moving is never cut.  The stalls hit the first
// catalogue transfer only, so the restart finishes the download; a muted
// device stays muted and the restart hangs again.
void TestVynapiDevsim::silenceBeforeOnline_data()
{
    // Columns: device options, whether a download starts, whether the first attempt ends in an
    // error, and whether the automatic restart goes online.
    QTest::addColumn<QStringList>("deviceArgs");
    QTest::addColumn<bool>("downloading"); // the fault hits a download
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("recovers"); // the restart goes online

    // "LAST" stands for the catalogue's size less one.
    QTest::newRow("mute handshake") << QStringList{"--mute-handshake"} << false << true << false;
    QTest::newRow("stall before the first byte")
        << QStringList{"--stall-sync-after", "0"} << true << true << true;
    QTest::newRow("stall after one byte")
        << QStringList{"--stall-sync-after", "1"} << true << true << true;
    QTest::newRow("stall mid-download")
        << QStringList{"--stall-sync-after", "5000"} << true << true << true;
    QTest::newRow("stall one byte short")
        << QStringList{"--stall-sync-after", "LAST"} << true << true << true;
    // 4 KiB pieces 40 ms apart take seconds, many times the deadline.
    QTest::newRow("slow but moving download")
        << QStringList{"--sync-pace", "40"} << true << false << true;
}

void TestVynapiDevsim::silenceBeforeOnline()
{
    QFETCH(QStringList, deviceArgs);
    QFETCH(bool, downloading);
    QFETCH(bool, fails);
    QFETCH(bool, recovers);

    const QByteArray catalogue = readFile(m_data + "/content.db");
    // Large enough that the 5000-byte stall falls mid-download and the paced row sends many
    // pieces.
    QVERIFY(catalogue.size() > 6 * 4096);
    // LAST becomes the size less one, so the stall leaves exactly one byte unsent.
    deviceArgs.replaceInStrings(QStringLiteral("LAST"), QString::number(catalogue.size() - 1));
    vyn_api_free(m_client);
    m_clientDir = std::make_unique<QTemporaryDir>();
    initClient();
    vyn__set_intervals(m_client, 100, 0);
    // A 300 ms silence deadline makes stalls show up quickly; the 30 s wait below leaves room for
    // the slow row.
    vyn__set_stage_deadline(m_client, 300);
    Device faulty;
    QVERIFY(faulty.start(QLatin1String(kFaultyDevice), m_data, deviceArgs));

    QCOMPARE(vyn_connect(m_client, kFaultyDevice), 0);
    QCOMPARE(expect(VYN_EVENT_CONNECTING).type, int(VYN_EVENT_CONNECTING));
    const Seen settled = pullUntil(
        [](const Seen &s) { return s.type == VYN_EVENT_ERROR || s.type == VYN_EVENT_ONLINE; },
        30000);
    bool started = false;
    for (const Seen &s : qAsConst(m_seen))
        started = started || s.type == VYN_EVENT_DB_DOWNLOAD_STARTED;
    QCOMPARE(started, downloading);
    // A download that keeps moving must finish and go online without an error.
    if (!fails) {
        QCOMPARE(settled.type, int(VYN_EVENT_ONLINE));
        QCOMPARE(readFile(client("content.db")), catalogue);
        return;
    }
    QCOMPARE(settled.type, int(VYN_EVENT_ERROR));
    QCOMPARE(settled.error, int(VYN_ERR_CONNECTION));
    QCOMPARE(vyn_state(m_client), int(VYN_STATE_ERROR));
    // Half a file is never taken for a current one.
    QVERIFY(readFile(client("db.crc")).isEmpty());

    // The restart: discovery again, a new connection, a new handshake.
    m_seen.clear();
    // There is no new vyn_connect here: the client starts over by itself after the error.
    QCOMPARE(expect(VYN_EVENT_CONNECTING).type, int(VYN_EVENT_CONNECTING));
    const Seen again = pullUntil(
        [](const Seen &s) { return s.type == VYN_EVENT_ERROR || s.type == VYN_EVENT_ONLINE; });
    if (recovers) {
        QCOMPARE(again.type, int(VYN_EVENT_ONLINE));
        QCOMPARE(readFile(client("content.db")), catalogue);
        QVERIFY(!readFile(client("db.crc")).isEmpty());
    } else {
        QCOMPARE(again.type, int(VYN_EVENT_ERROR));
        QCOMPARE(again.error, int(VYN_ERR_CONNECTION));
    }
}

void TestVynapiDevsim::reconnectsAfterTheDeviceDrops()
{
    QVERIFY(goOnline(kMainDevice));
    // After drop the client reports a connection error, reconnects on its own and serves commands
    // again.
    QVERIFY(m_device.control("drop"));
    QCOMPARE(expect(VYN_EVENT_ERROR).error, int(VYN_ERR_CONNECTION));
    QCOMPARE(expect(VYN_EVENT_ONLINE).type, int(VYN_EVENT_ONLINE));
    QCOMPARE(vyn_songcounter(m_client), 0);
    QVERIFY(expect(VYN_EVENT_COUNTER).value > 0);
}

void TestVynapiDevsim::reconnectsAfterTheDeviceGoesSilent()
{
    QVERIFY(goOnline(kMainDevice));
    QVERIFY(m_device.control("silent"));
    // What the device sent before it fell silent is read first.
    pullUntil([](const Seen &) { return false; }, 200);
    // Nearly twenty seconds pass without a word from the device (the clock
    // counts whole seconds, so one more may tick by itself).
    g_clockOffset = 19;
    // At an offset of 19 s, 300 ms of pumping must bring no error.
    QVERIFY(pullUntil([](const Seen &s) { return s.type == VYN_EVENT_ERROR; }, 300).type == -1);
    // More than twenty seconds from anything read so far.
    g_clockOffset = 19 + 22;
    QCOMPARE(expect(VYN_EVENT_ERROR).error, int(VYN_ERR_CONNECTION));
    // Discovery goes on unanswered until the device speaks again.
    QVERIFY(pullUntil([](const Seen &s) { return s.type == VYN_EVENT_ONLINE; }, 400).type == -1);
    QVERIFY(m_device.control("resume"));
    QCOMPARE(expect(VYN_EVENT_ONLINE).type, int(VYN_EVENT_ONLINE));
}

void TestVynapiDevsim::garbledNotificationsChangeNothing()
{
    Device garbling;
    // The device garbles and splits its output; each volume setting must still come back once, in
    // order, with no error or stray event.
    QVERIFY(garbling.start(
        QLatin1String(kGarblingDevice), m_data,
        {"--malformed", "--huge-line", "0", "--split-random", "7", "--state-interval", "600000"}));
    QVERIFY(goOnline(kGarblingDevice));
    for (int volume = 0; volume < 12; ++volume)
        QCOMPARE(vyn_apply_sound_parameter_value(m_client, 3, volume), 0);
    QCOMPARE(
        pullUntil([](const Seen &s) { return s.type == VYN_EVENT_VOLUME && s.value == 11; }).value,
        11);
    QVector<int> volumes;
    // Any other event type, an ERROR above all, fails the test with its type and error code shown.
    for (const Seen &s : qAsConst(m_seen)) {
        if (s.type == VYN_EVENT_VOLUME)
            volumes << s.value;
        else
            QVERIFY2(s.type == VYN_EVENT_ONLINE || s.type == VYN_EVENT_CONNECTING ||
                         s.type == VYN_EVENT_FWINFO || s.type == VYN_EVENT_QUEUE ||
                         s.type == VYN_EVENT_PLAYER_STATE,
                     qPrintable(QStringLiteral("event %1 error %2").arg(s.type).arg(s.error)));
    }
    QCOMPARE(volumes, (QVector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    QCOMPARE(vyn_state(m_client), int(VYN_STATE_ONLINE));
}

void TestVynapiDevsim::hugeLineCostsOneReconnection()
{
    // A line of megabytes is more than the client keeps: it gives the
    // connection up, reconnects, and works on.
    Device garbling;
    QVERIFY(garbling.start(QLatin1String(kHugeLineDevice), m_data,
                           {"--malformed", "--state-interval", "600000"}));
    QVERIFY(goOnline(kHugeLineDevice));
    // The first request is lost with the connection; after the reconnection the next request gets
    // its answer.
    QCOMPARE(vyn_apply_sound_parameter_value(m_client, 3, 10), 0);
    QCOMPARE(expect(VYN_EVENT_ERROR).error, int(VYN_ERR_CONNECTION));
    QCOMPARE(expect(VYN_EVENT_ONLINE).type, int(VYN_EVENT_ONLINE));
    QCOMPARE(vyn_apply_sound_parameter_value(m_client, 3, 33), 0);
    QCOMPARE(expect(VYN_EVENT_VOLUME).value, 33);
    QCOMPARE(vyn_state(m_client), int(VYN_STATE_ONLINE));
}

// Two clients in one process, each with its own folder, against two
// devices with different catalogues: each client downloads its own device's
// catalogue into its own folder, and each device hears from one client only.
void TestVynapiDevsim::twoClientsTwoDevices()
{
    QTemporaryDir otherData;
    QString error;
    // 150 songs with seed 9 give a catalogue different from the main one, which is checked below.
    QVERIFY2(generateCatalogue(otherData.path(), 150, 9, &error), qPrintable(error));
    const QString otherLog = otherData.filePath(QStringLiteral("received.log"));
    Device second;
    QVERIFY(second.start(QLatin1String(kSecondDevice), otherData.path(),
                         {"--log", otherLog, "--time-scale", "0.002"}));

    // This test's client starts with an empty folder, so both download.
    vyn_api_free(m_client);
    m_clientDir = std::make_unique<QTemporaryDir>();
    initClient();
    QTemporaryDir otherFolder;
    const auto other = [&otherFolder](const char *name) {
        return QFile::encodeName(otherFolder.filePath(QLatin1String(name)));
    };
    vyn_client *otherClient = nullptr;
    QCOMPARE(vyn_api_init(&otherClient, other("content.db").constData(),
                          other("db.crc").constData(), other("alternate.txt").constData(),
                          other("alternate.crc").constData()),
             0);
    // The main log already holds syncs from earlier tests, so only the increase is checked.
    const int mainSyncs = logCount("dbsync");

    QCOMPARE(vyn_connect(m_client, kMainDevice), 0);
    QCOMPARE(vyn_connect(otherClient, kSecondDevice), 0);
    bool otherOnline = false;
    // Drains the second client completely on each call, noting ONLINE once it has been seen; any
    // error there fails the check.
    const auto pullOther = [&] {
        vyn_event *e = nullptr;
        while (vyn_event_pull(otherClient, &e) > 0) {
            otherOnline = otherOnline || e->type == VYN_EVENT_ONLINE;
            QVERIFY(e->type != VYN_EVENT_ERROR);
            vyn_event_free(&e);
        }
    };
    // Each pump of the main client also pumps the other, so both handshakes move forward together.
    const Seen online = pullUntil([&](const Seen &s) {
        pullOther();
        return s.type == VYN_EVENT_ERROR || s.type == VYN_EVENT_ONLINE;
    });
    QCOMPARE(online.type, int(VYN_EVENT_ONLINE));
    QElapsedTimer timer;
    timer.start();
    // The other client may still be downloading when the main one is already online.
    while (!otherOnline && timer.elapsed() < 10000) {
        pullOther();
        QTest::qWait(2);
    }
    QVERIFY(otherOnline);

    QCOMPARE(QByteArray(vyn_hostname(m_client)), QByteArray(kMainDevice));
    QCOMPARE(QByteArray(vyn_hostname(otherClient)), QByteArray(kSecondDevice));
    const QByteArray mainCatalogue = readFile(m_data + "/content.db");
    const QByteArray otherCatalogue = readFile(otherData.filePath(QStringLiteral("content.db")));
    QVERIFY(mainCatalogue != otherCatalogue);
    QCOMPARE(readFile(client("content.db")), mainCatalogue);
    QCOMPARE(readFile(QFile::decodeName(other("content.db"))), otherCatalogue);
    QCOMPARE(logCount("dbsync"), mainSyncs + 1);
    int otherSyncs = 0;
    // The same count as logCount, done by hand on the other device's log.
    for (const QByteArray &entry : readFile(otherLog).split('\n'))
        otherSyncs += entry.mid(24) == "dbsync";
    QCOMPARE(otherSyncs, 1);

    // Freeing one client leaves the other online.
    QCOMPARE(vyn_api_free(otherClient), 0);
    QCOMPARE(vyn_state(m_client), int(VYN_STATE_ONLINE));
}

QTEST_GUILESS_MAIN(TestVynapiDevsim)
#include "tst_vynapi_devsim.moc"

// Guests searching from their phones while the window runs: a room of
// guests (50 by default) search a generated catalogue (30,000 songs) over
// loopback through the real server, API and catalogue backend.  The load is
// bounded: every guest waits for an answer, then "types" for a while (a
// random pause of 100 to 400 ms, the page's 150 ms debounce plus fingers)
// before the next search.  Each guest is a phone of its own: its own
// 127.0.x.y address and token, with the room code.  Prints the p50/p95/max
// of the answers as the guests measure them, the GUI thread's longest stall
// (the longest gap between ticks of a 1 ms timer on it) and the process's
// peak resident memory during the load.  Then the same figures while
// hostile clients attack the server (chunked and endless bodies, many
// ranges, header floods, a search flood, stalled connections, code
// guessing, token and address rotation) and one honest guest keeps
// searching.
//
// Not a test: run by hand inside a private network namespace,
//   bench_guests [songs [guests [searches per guest]]]
#include "catgen.h"
#include "guestapi.h"
#include "guestrequestmodel.h"
#include "guestserver.h"
#include "httpprobe.h"
#include "mediadb.h"
#include "mediaguestbackend.h"
#include "queuemodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <time.h>
#include <unistd.h>

namespace {

const char* const Host = "127.0.0.51";
const char* const Code = "BENCH7";

qint64 threadCpuNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// A guest's own address on loopback: 127.<net>.<n / 250>.<n % 250 + 1>.
std::string addressOf(int net, int n)
{
    return "127." + std::to_string(net) + '.' + std::to_string(n / 250) + '.' +
           std::to_string(n % 250 + 1);
}

httplib::Client phoneClient(int port, const std::string& source)
{
    httplib::Client client(Host, port);
    client.set_keep_alive(true);
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(10, 0);
    client.set_socket_options([source](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        bindSource(sock, source);
    });
    return client;
}

// The program's backend, timing every search it runs on the GUI thread.
class TimedBackend : public GuestBackend
{
public:
    explicit TimedBackend(GuestBackend& inner)
        : m_inner(inner)
    { }
    bool ready() const override { return m_inner.ready(); }
    GuestSearchPage search(const QString& text, int offset, int limit) override
    {
        QElapsedTimer timer;
        timer.start();
        GuestSearchPage page = m_inner.search(text, offset, limit);
        longest = std::max(longest, double(timer.nsecsElapsed()) / 1e6);
        return page;
    }
    std::optional<GuestSong> song(int number) override { return m_inner.song(number); }
    bool canQueue() const override { return m_inner.canQueue(); }
    void queueSong(int number, int key, const QString& singer) override
    {
        m_inner.queueSong(number, key, singer);
    }
    QVector<GuestSong> queue() override { return m_inner.queue(); }

    double longest = 0;

private:
    GuestBackend& m_inner;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

// What guests type: a title word cut to 3 letters, the whole word, and the
// word with the next one, of random songs.
std::vector<std::string> queriesOf(MediaDB& db, int count)
{
    std::mt19937 random(11);
    std::vector<std::string> queries;
    while (int(queries.size()) < count) {
        const vyn_song_info_t* song =
            db.getSongByIndex(std::uniform_int_distribution<size_t>(0, db.count() - 1)(random));
        const QStringList words =
            QString::fromUtf8(song->title).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty() || words.first().size() < 3)
            continue;
        queries.push_back(words.first().left(3).toStdString());
        queries.push_back(words.first().toStdString());
        if (words.size() > 1)
            queries.push_back((words.at(0) + QLatin1Char(' ') + words.at(1)).toStdString());
    }
    return queries;
}

} // namespace

// The attackers, in a process of their own so that the program's memory is
// measured without theirs: run as `bench_guests attack PORT`, for 15 s.
int attack(int port)
{
    std::atomic<bool> attacking{true};
    std::vector<std::thread> attackers;
    const std::string hostPort = std::string(Host) + ':' + std::to_string(port);
    const std::string post = "POST /api/requests?code=" + std::string(Code) +
                             " HTTP/1.1\r\nHost: " + hostPort +
                             "\r\nContent-Type: application/json\r\n";
    const std::string body = "{\"number\":1,\"singer\":\"X\"}";
    const std::string withBody =
        "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    std::string ranges = "bytes=0-1000";
    for (int i = 0; i < 700; ++i)
        ranges += ",0-1000";
    std::string flood;
    for (int i = 0; i < 10000; ++i)
        flood += "X-H" + std::to_string(i) + ": v\r\n";
    for (int i = 0; i < 16; ++i) {
        // Chunked bodies that never end, and script downloads of many ranges.
        attackers.emplace_back([&, i] {
            rawExchange(Host, port, addressOf(3, i),
                        {post + "Transfer-Encoding: chunked\r\n\r\nFFFFFFF\r\n"}, 0, 64 << 20);
        });
        attackers.emplace_back([&, i] {
            for (int n = 0; n < 4; ++n)
                rawExchange(Host, port, addressOf(3, 20 + i),
                            {"GET /app.js HTTP/1.1\r\nHost: " + hostPort + "\r\nRange: " + ranges +
                             "\r\n\r\n"});
        });
    }
    for (int i = 0; i < 4; ++i) {
        attackers.emplace_back([&, i] {
            for (int n = 0; n < 20; ++n)
                rawExchange(Host, port, addressOf(3, 40 + i),
                            {"GET / HTTP/1.1\r\nHost: " + hostPort + "\r\n" + flood + "\r\n"});
        });
    }
    // A search flood from one address: 24 connections as fast as they go.
    for (int i = 0; i < 24; ++i) {
        attackers.emplace_back([&, i] {
            httplib::Client client = phoneClient(port, addressOf(3, 60));
            const httplib::Headers token{{"X-Guest-Token", "flood-" + std::to_string(i)}};
            const std::string path = std::string("/api/search?q=love&code=") + Code;
            for (int n = 0; n < 400 && attacking; ++n)
                client.Get(path.c_str(), token);
        });
    }
    // 1,400 connections from 14 addresses that send a request line and stall.
    attackers.emplace_back([&] {
        std::vector<int> socks;
        for (int i = 0; i < 1400; ++i) {
            const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
            if (sock < 0)
                break;
            bindSource(sock, addressOf(3, 100 + i / 100));
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(uint16_t(port));
            inet_pton(AF_INET, Host, &address.sin_addr);
            if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
                ::send(sock, "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL);
            socks.push_back(sock);
        }
        while (attacking)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (int sock : socks)
            ::close(sock);
    });
    // Guessing the code, inventing tokens, one address after another.
    attackers.emplace_back([&] {
        httplib::Client client = phoneClient(port, addressOf(3, 200));
        for (int n = 0; n < 2000 && attacking; ++n)
            client.Post(("/api/requests?code=G" + std::to_string(n)).c_str(), body,
                        "application/json");
    });
    attackers.emplace_back([&] {
        for (int n = 0; n < 100; ++n)
            rawExchange(Host, port, addressOf(3, 201),
                        {post + "X-Guest-Token: t" + std::to_string(n) + "\r\n" + withBody}, 0, 0, 500);
        for (int n = 0; n < 200; ++n)
            rawExchange(Host, port, addressOf(4, n),
                        {post + "X-Guest-Token: a\r\n" + withBody}, 0, 0, 500);
    });
    std::this_thread::sleep_for(std::chrono::seconds(15));
    attacking = false;
    for (std::thread& t : attackers)
        t.join();
    return 0;
}

int main(int argc, char* argv[])
{
    if (argc > 2 && QByteArray(argv[1]) == "attack")
        return attack(QByteArray(argv[2]).toInt());
    qputenv("QT_LOGGING_RULES", "default.debug=false");
    QCoreApplication app(argc, argv);
    const int songs = argc > 1 ? QByteArray(argv[1]).toInt() : 30000;
    const int guests = argc > 2 ? QByteArray(argv[2]).toInt() : 50;
    const int perGuest = argc > 3 ? QByteArray(argv[3]).toInt() : 40;

    QTemporaryDir dir;
    QString error;
    if (!generateCatalogue(dir.path(), songs, 2024, &error)) {
        std::fprintf(stderr, "catalogue generation failed: %s\n", qPrintable(error));
        return 1;
    }
    MediaDB db;
    if (!db.open(dir.filePath(QStringLiteral("content.db")),
                 dir.filePath(QStringLiteral("search.index")),
                 dir.filePath(QStringLiteral("alternate.txt")))) {
        std::fprintf(stderr, "the catalogue does not open\n");
        return 1;
    }
    if (!db.ready()) {
        QEventLoop loop;
        QObject::connect(&db, &MediaDB::completed, &loop, &QEventLoop::quit);
        db.rebuild();
        loop.exec();
    }
    QueueModel queue(nullptr, &db);
    MediaGuestBackend backend(
        db, queue, [](int, int, const QString&) {}, [] { return true; });
    GuestRequestModel requests;
    TimedBackend timed(backend);
    GuestApi api(timed, requests);
    api.setRoomCode(QString::fromLatin1(Code));
    GuestServer server(api);
    if (!server.start(QString::fromLatin1(Host), 0)) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
        return 1;
    }
    const std::vector<std::string> queries = queriesOf(db, guests * perGuest);

    // Each query once on this thread, alone: the longest one bounds the
    // stall that searching alone can cause.
    double longestSearch = 0;
    for (const std::string& q : queries) {
        QElapsedTimer one;
        one.start();
        backend.search(QString::fromStdString(q), 0, GuestApi::MaxResults);
        longestSearch = std::max(longestSearch, double(one.nsecsElapsed()) / 1e6);
    }

    // The GUI thread's ticks.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = clock.nsecsElapsed();
    qint64 longestGap = 0;
    // The same gap in the GUI thread's own CPU time: what its work took,
    // without the time the loaded machine gave other threads.
    qint64 lastCpu = threadCpuNanoseconds();
    qint64 longestBusy = 0;
    qint64 peakMemory = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
        const qint64 cpu = threadCpuNanoseconds();
        longestBusy = std::max(longestBusy, cpu - lastCpu);
        lastCpu = cpu;
        peakMemory = std::max(peakMemory, residentBytes());
    });

    // The machine's own stalls: the same ticks for 3 s without guests.
    ticker.start();
    {
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    ticker.stop();
    const qint64 quietGap = longestGap;
    const qint64 quietBusy = longestBusy;
    longestGap = 0;
    longestBusy = 0;
    lastTick = clock.nsecsElapsed();
    lastCpu = threadCpuNanoseconds();
    const qint64 memoryBefore = residentBytes();
    peakMemory = memoryBefore;

    std::mutex mutex;
    std::vector<double> latencies;
    std::atomic<int> failures{0};
    std::atomic<int> running{guests};
    std::vector<std::thread> threads;
    const int port = server.port();
    ticker.start();
    const auto started = std::chrono::steady_clock::now();
    for (int g = 0; g < guests; ++g) {
        threads.emplace_back([&, g] {
            std::mt19937 random(g + 1);
            httplib::Client client = phoneClient(port, addressOf(2, g));
            const httplib::Headers token{{"X-Guest-Token", "guest-" + std::to_string(g)}};
            std::vector<double> mine;
            for (int i = 0; i < perGuest; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(
                    std::uniform_int_distribution<int>(100, 400)(random)));
                const std::string& q = queries[size_t(g * perGuest + i) % queries.size()];
                const std::string path =
                    "/api/search?q=" +
                    QUrl::toPercentEncoding(QString::fromStdString(q)).toStdString() +
                    "&code=" + Code;
                const auto t0 = std::chrono::steady_clock::now();
                const httplib::Result result = client.Get(path.c_str(), token);
                const auto t1 = std::chrono::steady_clock::now();
                if (!result || result->status != 200)
                    ++failures;
                else
                    mine.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            }
            std::lock_guard<std::mutex> lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
            --running;
        });
    }
    // The GUI thread runs its event loop, answering searches, until the
    // last guest is done.
    while (running > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    ticker.stop();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    for (std::thread& t : threads)
        t.join();
    const qint64 honestGap = longestGap;
    const qint64 honestBusy = longestBusy;
    const qint64 honestPeak = peakMemory;

    // The attack, with one honest guest searching all along.
    longestGap = 0;
    longestBusy = 0;
    lastTick = clock.nsecsElapsed();
    lastCpu = threadCpuNanoseconds();
    peakMemory = residentBytes();
    const qint64 memoryBeforeAttack = peakMemory;
    // The honest guest, from an address of its own.
    std::atomic<int> honestAnswers{0};
    std::atomic<int> honestFailures{0};
    std::thread honest([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        httplib::Client client = phoneClient(port, addressOf(5, 1));
        const httplib::Headers token{{"X-Guest-Token", "honest"}};
        for (int n = 0; n < 30; ++n) {
            const httplib::Result result =
                client.Get((std::string("/api/search?q=love&code=") + Code).c_str(), token);
            if (result && result->status == 200)
                ++honestAnswers;
            else
                ++honestFailures;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    QProcess attackers;
    attackers.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("attack"), QString::number(port)});
    ticker.start();
    while (attackers.state() != QProcess::NotRunning)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    std::atomic<bool> joined{false};
    std::thread joiner([&] {
        honest.join();
        joined = true;
    });
    while (!joined)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    joiner.join();
    ticker.stop();
    const qint64 memoryAfter = residentBytes();
    server.stop();

    std::printf("catalogue %d songs, %d guests x %d searches, think time 100-400 ms\n", songs,
                guests, perGuest);
    std::printf("answers: %zu in %.1f s (%.0f/s), failures %d\n", latencies.size(), seconds,
                double(latencies.size()) / seconds, failures.load());
    std::printf("search answer ms: p50 %.2f  p95 %.2f  max %.2f\n", percentile(latencies, 0.5),
                percentile(latencies, 0.95), percentile(latencies, 1.0));
    std::printf("GUI thread longest stall: %.2f ms (gap between 1 ms ticks)\n",
                double(honestGap) / 1e6);
    std::printf("longest search on the GUI thread during the load: %.2f ms\n", timed.longest);
    std::printf("GUI thread longest stall without guests (3 s): %.2f ms\n", double(quietGap) / 1e6);
    std::printf("longest single search alone, no load: %.2f ms\n", longestSearch);
    std::printf("GUI thread's longest busy gap (its CPU time between ticks): without guests "
                "%.2f ms, honest guests %.2f ms, attack %.2f ms\n",
                double(quietBusy) / 1e6, double(honestBusy) / 1e6, double(longestBusy) / 1e6);
    std::printf("honest guests: GUI thread longest stall %.2f ms, peak memory +%.1f MB\n",
                double(honestGap) / 1e6, double(honestPeak - memoryBefore) / 1048576.0);
    std::printf("attack (15 s): GUI thread longest stall %.2f ms, peak memory +%.1f MB, "
                "+%.1f MB after it\n",
                double(longestGap) / 1e6, double(peakMemory - memoryBeforeAttack) / 1048576.0,
                double(memoryAfter - memoryBeforeAttack) / 1048576.0);
    std::printf("honest guest during the attack: %d answered, %d refused or failed\n",
                honestAnswers.load(), honestFailures.load());
    std::printf("guest requests waiting for the host after the attack: %d\n",
                requests.pendingCount());
    return failures > 0 ? 1 : 0;
}

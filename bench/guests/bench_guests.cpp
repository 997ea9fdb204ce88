// Guests searching from their phones while the window runs: a room of
// guests (50 by default) search a generated catalogue (30,000 songs) over
// loopback through the real server, API and catalogue backend.  The load is
// bounded: every guest waits for an answer, then "types" for a while (a
// random pause of 100 to 400 ms, the page's 150 ms debounce plus fingers)
// before the next search.  Prints the p50/p95/max of the answers as the
// guests measure them and the GUI thread's longest stall (the longest gap
// between ticks of a 1 ms timer on it) during the load.
//
// Not a test: run by hand inside a private network namespace,
//   bench_guests [songs [guests [searches per guest]]]
#include "catgen.h"
#include "guestapi.h"
#include "guestrequestmodel.h"
#include "guestserver.h"
#include "mediadb.h"
#include "mediaguestbackend.h"
#include "reservelistmodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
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

namespace {

const char* const Host = "127.0.0.51";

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
    bool canReserve() const override { return m_inner.canReserve(); }
    void reserve(int number, int key, const QString& singer) override
    {
        m_inner.reserve(number, key, singer);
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

int main(int argc, char* argv[])
{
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
    ReserveListModel reserve(nullptr, &db);
    MediaGuestBackend backend(
        db, reserve, [](int, int, const QString&) {}, [] { return true; });
    GuestRequestModel requests;
    TimedBackend timed(backend);
    GuestApi api(timed, requests);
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
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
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
    longestGap = 0;
    lastTick = clock.nsecsElapsed();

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
            httplib::Client client(Host, port);
            client.set_keep_alive(true);
            std::vector<double> mine;
            for (int i = 0; i < perGuest; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(
                    std::uniform_int_distribution<int>(100, 400)(random)));
                const std::string& q = queries[size_t(g * perGuest + i) % queries.size()];
                const std::string path =
                    "/api/search?q=" +
                    QUrl::toPercentEncoding(QString::fromStdString(q)).toStdString();
                const auto t0 = std::chrono::steady_clock::now();
                const httplib::Result result = client.Get(path.c_str());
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
    server.stop();

    std::printf("catalogue %d songs, %d guests x %d searches, think time 100-400 ms\n", songs,
                guests, perGuest);
    std::printf("answers: %zu in %.1f s (%.0f/s), failures %d\n", latencies.size(), seconds,
                double(latencies.size()) / seconds, failures.load());
    std::printf("search answer ms: p50 %.2f  p95 %.2f  max %.2f\n", percentile(latencies, 0.5),
                percentile(latencies, 0.95), percentile(latencies, 1.0));
    std::printf("GUI thread longest stall: %.2f ms (gap between 1 ms ticks)\n",
                double(longestGap) / 1e6);
    std::printf("longest search on the GUI thread during the load: %.2f ms\n", timed.longest);
    std::printf("GUI thread longest stall without guests (3 s): %.2f ms\n", double(quietGap) / 1e6);
    std::printf("longest single search alone, no load: %.2f ms\n", longestSearch);
    return failures > 0 ? 1 : 0;
}

// vyn-bench: the word index of vynindex measured against an SQLite FTS5
// index over the same catalogue, with the same queries, in one run.
//
//   vyn-bench --catalogue content.db [--alternatives alternate.txt]
//             --queries FILE [--json OUT] [--work DIR] [--repeat N]
//             [--keep-case] [--misses] [--no-fts]
//
// Figures of vynindex: the full build (catalogue open and every indexing
// step), the cache save, the cache load (an open with the cache less an
// open without it), the cache size, the heap the loaded index holds (and
// the heap the index holds right after its build), and
// per query class the median and p95 latency (thread CPU time; beside it
// the wall p95 of each query's best pass) of vyn_search with
// VYN_SEARCH_ALL, the mean result count and the share of queries whose
// song was found.  The same figures of FTS5 follow, then the ratios.
// Queries are upper-cased before vyn_search as the application does,
// unless --keep-case is given.
#include "figures.h"
#include "ftsindex.h"
#include "querydata.h"

#include "vynmediadb.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <algorithm>
#include <functional>
#include <limits>

namespace {

// times gets one entry per query on every timed pass, while wallTimes gets one per query. The
// counts come only from the first timed pass.
struct ClassFigures {
    QVector<double> times;     // thread CPU time
    QVector<double> wallTimes; // per query, the best of the passes
    double results = 0;
    int queries = 0;
    int expected = 0;
    int found = 0;
    int top10 = 0; // the expected song among the first ten results


    double median() const { return percentile(times, 50); }
    double p95() const { return percentile(times, 95); }
    double wallP95() const { return percentile(wallTimes, 95); }
    double meanResults() const { return queries ? results / queries : 0; }
    // A class with no expected song reports a share of 1, which prints as 100 %.
    double foundShare() const { return expected ? double(found) / expected : 1; }
    double top10Share() const { return expected ? double(top10) / expected : 1; }
};

// A value of -1 marks a figure the engine does not have. FTS5 leaves saveMs, loadMs and
// builtMemoryBytes at it; printFigures shows "-" and toJson leaves out the save and load keys.
struct EngineFigures {
    double buildMs = 0;
    double buildCpuMs = 0;
    double saveMs = -1;
    double loadMs = -1;
    double fileBytes = 0;
    double memoryBytes = 0;
    double builtMemoryBytes = -1; // held by the index right after a build
    long peakKiB = 0;
    QMap<QString, ClassFigures> classes;
};

// Runs every query once to warm caches, then `repeat` timed passes; counts
// and hits come from the first timed pass.  The wall time of a query is its
// best pass: on a shared machine a pass may include another process's turn.
// An engine tells the number of results and the expected song's position
// among them (-1: not found).
using Engine =
    std::function<long long(const QByteArray &text, int expected, long long *position)>;

// With a name, every query whose song is missing is printed to stderr.
QMap<QString, ClassFigures> runQueries(const QVector<BenchQuery> &queries, int repeat,
                                       const Engine &engine, const char *missesOf)
{
    QMap<QString, ClassFigures> classes;
    // Shared by every engine call; each call sets it before it returns.
    long long position = -1;
    for (const BenchQuery &q : queries)
        engine(q.text, q.expected, &position);
    // Starts at the largest double, so the first timed pass always sets it.
    QVector<double> bestWall(queries.size(), std::numeric_limits<double>::max());
    for (int pass = 0; pass < repeat; ++pass) {
        for (int i = 0; i < queries.size(); ++i) {
            const BenchQuery &q = queries.at(i);
            const double start = nowMs();
            const double cpuStart = threadCpuMs();
            const long long count = engine(q.text, q.expected, &position);
            const double cpu = threadCpuMs() - cpuStart;
            bestWall[i] = std::min(bestWall[i], nowMs() - start);
            // operator[] creates the class entry on its first query.
            ClassFigures &c = classes[q.kind];
            c.times.append(cpu);
            // Later passes add only CPU times, so a class holds repeat times per query but counts
            // each query once.
            if (pass > 0)
                continue;
            c.queries++;
            c.results += double(count);
            // An expected value of 0 means no song is expected. Such queries add to the result
            // count but not to the found or top-ten shares.
            if (q.expected != 0) {
                c.expected++;
                c.found += position >= 0 ? 1 : 0;
                c.top10 += position >= 0 && position < 10 ? 1 : 0;
                if (position < 0 && missesOf)
                    std::fprintf(stderr, "%s missed: %s", missesOf, queryLine(q).constData());
            }
        }
    }
    // Runs after all passes, so each query's wall time is its minimum over the repeat passes.
    for (int i = 0; i < queries.size(); ++i)
        classes[queries.at(i).kind].wallTimes.append(bestWall.at(i));
    return classes;
}

// Returns the result count, and sets *position to the zero-based index of the first match. A null
// result gives -1, with *position left at -1.
long long vynSearch(vyn_media_db_t *h, const QByteArray &text, int expected, long long *position)
{
    *position = -1;
    vyn_media_db_query_result_t *result = vyn_search(h, text.constData(), VYN_SEARCH_ALL);
    if (!result)
        return -1;
    const int64_t *numbers = vyn_media_db_query_result_numbers(result);
    for (uint64_t i = 0; i < result->count && *position < 0; ++i) {
        if (numbers[i] == expected)
            *position = (long long)i;
    }
    const long long count = (long long)result->count;
    vyn_media_db_query_result_free(result);
    return count;
}

// cache is where measureVyn saves the built index. Opening with missingCache is how an open
// without a loaded cache is made, and measureVyn requires the index to be obsolete after it.
struct Paths {
    QByteArray catalogue;
    QByteArray alternatives; // empty: none
    QByteArray cache;
    QByteArray missingCache;
};

vyn_media_db_t *openCatalogue(const Paths &p, const QByteArray &cache)
{
    return vyn_db_open(p.catalogue.constData(), cache.constData(),
                       p.alternatives.isEmpty() ? nullptr : p.alternatives.constData());
}

// The median of three timed opens; the last handle stays open in *kept.
double timedOpen(const Paths &p, const QByteArray &cache, vyn_media_db_t **kept, std::size_t *heap)
{
    QVector<double> times;
    for (int i = 0; i < 3; ++i) {
        // Each open sets *heap, so only the last open's heap growth is kept.
        const std::size_t before = heapInUse();
        const double start = nowMs();
        vyn_media_db_t *h = openCatalogue(p, cache);
        times.append(nowMs() - start);
        // A failed open returns -1 and leaves *kept untouched.
        if (!h)
            return -1;
        *heap = heapInUse() - before;
        if (i < 2)
            vyn_db_close(h);
        else
            *kept = h;
    }
    return percentile(times, 50);
}

// The order matters. It first builds from an open without a cache and times the build, then saves
// the cache. Next it times plain and cached opens. Load time is the difference of their medians: a
// cached 120 ms against a plain 80 ms gives 40 ms. Heap figures subtract the plain open's heap the
// same way.
bool measureVyn(const Paths &p, const QVector<BenchQuery> &queries, int repeat, bool keepCase,
                bool showMisses, EngineFigures *f, QString *error)
{
    resetPeakResident();
    const std::size_t heapBefore = heapInUse();
    const double start = nowMs();
    const double cpuStart = threadCpuMs();
    vyn_media_db_t *h = openCatalogue(p, p.missingCache);
    // The index must be obsolete so that a full build is measured.
    if (!h || !vyn_index_obsolete(h) || vyn_start_indexing(h) != 0) {
        *error = QStringLiteral("cannot open the catalogue for indexing");
        if (h)
            vyn_db_close(h);
        return false;
    }
    int step;
    // Steps until vyn_index_next stops returning 0; only a final 1 leads to a save.
    while ((step = vyn_index_next(h, nullptr, nullptr)) == 0) {
    }
    f->buildMs = nowMs() - start;
    f->buildCpuMs = threadCpuMs() - cpuStart;
    f->peakKiB = peakResidentKiB();
    const std::size_t builtHeap = heapInUse() - heapBefore;
    double saveStart = nowMs();
    // Without a finished build nothing is saved, and saved stays -1, so the error reports both
    // step and saved.
    const int saved = step == 1 ? vyn_save_search_index_to_file(h, p.cache.constData()) : -1;
    f->saveMs = nowMs() - saveStart;
    vyn_db_close(h);
    if (saved != 0) {
        *error = QStringLiteral("indexing or saving failed (%1, %2)").arg(step).arg(saved);
        return false;
    }
    f->fileBytes = double(QFileInfo(QString::fromLocal8Bit(p.cache)).size());

    std::size_t catalogueHeap = 0;
    std::size_t fullHeap = 0;
    vyn_media_db_t *plain = nullptr;
    const double plainMs = timedOpen(p, p.missingCache, &plain, &catalogueHeap);
    // Only the plain open's time and heap are needed, so its handle is closed at once.
    if (plain)
        vyn_db_close(plain);
    const double cachedMs = timedOpen(p, p.cache, &h, &fullHeap);
    // An index still obsolete after opening with the cache means the saved file was not used.
    if (plainMs < 0 || cachedMs < 0 || vyn_index_obsolete(h)) {
        *error = QStringLiteral("the saved cache was not taken");
        if (h)
            vyn_db_close(h);
        return false;
    }
    f->loadMs = cachedMs - plainMs;
    f->memoryBytes = double(fullHeap) - double(catalogueHeap);
    f->builtMemoryBytes = double(builtHeap) - double(catalogueHeap);

    f->classes = runQueries(
        queries, repeat,
        [h, keepCase](const QByteArray &text, int expected, long long *position) {
            // The upper-casing happens inside the engine call, so its cost is part of each
            // measured latency.
            const QByteArray sent = keepCase ? text : QString::fromUtf8(text).toUpper().toUtf8();
            return vynSearch(h, sent, expected, position);
        },
        showMisses ? "vynindex" : nullptr);
    vyn_db_close(h);
    return true;
}

// There is no cache step, so saveMs, loadMs and builtMemoryBytes stay at -1. Heap is measured
// across the build while fts is alive.
bool measureFts(const Paths &p, const QString &indexPath, const QVector<BenchQuery> &queries,
                int repeat, bool showMisses, EngineFigures *f, QString *error)
{
    FtsIndex fts;
    const std::size_t before = heapInUse();
    resetPeakResident();
    const double start = nowMs();
    const double cpuStart = threadCpuMs();
    if (!fts.build(QString::fromLocal8Bit(p.catalogue), indexPath, error))
        return false;
    f->buildMs = nowMs() - start;
    f->buildCpuMs = threadCpuMs() - cpuStart;
    f->peakKiB = peakResidentKiB();
    f->memoryBytes = double(heapInUse()) - double(before);
    f->fileBytes = double(QFileInfo(indexPath).size());
    f->classes = runQueries(
        queries, repeat,
        [&fts](const QByteArray &text, int expected, long long *position) {
            return fts.search(text, expected, position);
        },
        showMisses ? "FTS5" : nullptr);
    return true;
}

struct CatalogueSize {
    long long songs = 0;
    long long lyricsBytes = 0;
};

CatalogueSize catalogueSize(const QByteArray &path)
{
    CatalogueSize size;
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    // Any failure leaves both figures at zero.
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(
            db,
            "SELECT (SELECT count(*) FROM media_info),"
            " (SELECT ifnull(sum(length(CAST(lyrics AS BLOB))), 0) FROM media_lyrics);",
            -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        size.songs = sqlite3_column_int64(stmt, 0);
        size.lyricsBytes = sqlite3_column_int64(stmt, 1);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return size;
}

QString ratio(double a, double b)
{
    // A divisor that is zero or negative, as with FTS5's -1 figures, prints "-".
    return b > 0 ? QString::number(a / b, 'f', 3) : QStringLiteral("-");
}

void printFigures(const CatalogueSize &size, const EngineFigures &v, const EngineFigures &s)
{
    const double mb = 1024.0 * 1024.0;
    std::printf("catalogue: %lld songs, %.1f MB of lyrics\n\n", size.songs, size.lyricsBytes / mb);
    std::printf("%-28s %12s %12s %8s\n", "", "vynindex", "FTS5", "ratio");
    auto row = [](const char *name, double a, double b, int decimals) {
        char left[32];
        char right[32];
        std::snprintf(left, sizeof left, "%.*f", decimals, a);
        std::snprintf(right, sizeof right, "%.*f", decimals, b);
        std::printf("%-28s %12s %12s %8s\n", name, left, b >= 0 ? right : "-",
                    qPrintable(ratio(a, b)));
    };
    row("full build (ms)", v.buildMs, s.buildMs, 0);
    row("full build, CPU (ms)", v.buildCpuMs, s.buildCpuMs, 0);
    // 10000 songs built in 2500 ms give 4000 songs per second.
    row("songs per second", size.songs / (v.buildMs / 1000), size.songs / (s.buildMs / 1000), 0);
    row("cache save (ms)", v.saveMs, -1, 1);
    row("cache load (ms)", v.loadMs, -1, 1);
    // A 40 ms load after a 2000 ms build prints 0.020.
    std::printf("%-28s %12.3f\n", "cache load / build", v.loadMs / v.buildMs);
    row("index file (MB)", v.fileBytes / mb, s.fileBytes / mb, 1);
    row("heap of the index (MB)", v.memoryBytes / mb, s.memoryBytes / mb, 1);
    std::printf("heap of the index right after its build (MB): %.1f\n", v.builtMemoryBytes / mb);
    row("peak resident, build (MB)", v.peakKiB / 1024.0, s.peakKiB / 1024.0, 0);

    std::printf("\n%-13s %4s | %8s %8s %8s %8s %6s %6s | %8s %8s %8s %8s %6s | %6s %6s\n",
                "class", "n", "vyn med", "vyn p95", "wall p95", "results", "found", "top10",
                "fts med", "fts p95", "wall p95", "results", "found", "med", "p95");
    for (auto it = v.classes.cbegin(); it != v.classes.cend(); ++it) {
        const ClassFigures &a = it.value();
        // A class FTS5 lacks, as with --no-fts, comes back as a default ClassFigures.
        const ClassFigures b = s.classes.value(it.key());
        std::printf("%-13s %4d | %8.3f %8.3f %8.3f %8.1f %5.1f%% %5.1f%% | %8.3f %8.3f %8.3f "
                    "%8.1f %5.1f%% | %6s %6s\n",
                    qPrintable(it.key()), a.queries, a.median(), a.p95(), a.wallP95(),
                    a.meanResults(), a.foundShare() * 100, a.top10Share() * 100, b.median(),
                    b.p95(), b.wallP95(),
                    b.meanResults(), b.foundShare() * 100,
                    qPrintable(ratio(a.median(), b.median())), qPrintable(ratio(a.p95(), b.p95())));
    }
    std::printf("(latencies in ms of thread CPU time, wall p95 of each query's best pass beside "
                "them; top10: the song among vynindex's first ten results; ratios are "
                "vynindex / FTS5 of the CPU figures)\n");
}

QJsonObject toJson(const EngineFigures &f)
{
    QJsonObject classes;
    for (auto it = f.classes.cbegin(); it != f.classes.cend(); ++it) {
        const ClassFigures &c = it.value();
        classes.insert(it.key(), QJsonObject{{QStringLiteral("queries"), c.queries},
                                             {QStringLiteral("median_ms"), c.median()},
                                             {QStringLiteral("p95_ms"), c.p95()},
                                             {QStringLiteral("wall_p95_ms"), c.wallP95()},
                                             {QStringLiteral("mean_results"), c.meanResults()},
                                             {QStringLiteral("found_share"), c.foundShare()},
                                             {QStringLiteral("top10_share"), c.top10Share()}});
    }
    QJsonObject o{{QStringLiteral("build_ms"), f.buildMs},
                  {QStringLiteral("build_cpu_ms"), f.buildCpuMs},
                  {QStringLiteral("index_file_bytes"), f.fileBytes},
                  {QStringLiteral("index_heap_bytes"), f.memoryBytes},
                  {QStringLiteral("built_index_heap_bytes"), f.builtMemoryBytes},
                  {QStringLiteral("peak_resident_kib"), double(f.peakKiB)},
                  {QStringLiteral("classes"), classes}};
    // Left out when the figure is -1, meaning the engine has no such step.
    if (f.saveMs >= 0)
        o.insert(QStringLiteral("cache_save_ms"), f.saveMs);
    if (f.loadMs >= 0)
        o.insert(QStringLiteral("cache_load_ms"), f.loadMs);
    return o;
}

int failWith(const QString &text)
{
    std::fprintf(stderr, "vyn-bench: %s\n", qPrintable(text));
    // Returns 1 so main can pass it on as the exit code.
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("vynindex against SQLite FTS5 on one catalogue."));
    parser.addHelpOption();
    const QCommandLineOption catalogue(QStringLiteral("catalogue"),
                                       QStringLiteral("Catalogue file."),
                                       QStringLiteral("content.db"));
    const QCommandLineOption alternatives(QStringLiteral("alternatives"),
                                          QStringLiteral("Alternatives file."),
                                          QStringLiteral("alternate.txt"));
    const QCommandLineOption queriesOption(QStringLiteral("queries"), QStringLiteral("Query file."),
                                           QStringLiteral("FILE"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Also write the figures as JSON."),
                                  QStringLiteral("OUT"));
    const QCommandLineOption work(QStringLiteral("work"),
                                  QStringLiteral("Folder for the index files (a temporary one)."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption repeat(QStringLiteral("repeat"),
                                    QStringLiteral("Timed passes over the queries (3)."),
                                    QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption keepCase(
        QStringLiteral("keep-case"),
        QStringLiteral("Send queries to vyn_search without upper-casing them."));
    const QCommandLineOption misses(QStringLiteral("misses"),
                                    QStringLiteral("List the queries whose song was not found."));
    const QCommandLineOption skipFts(QStringLiteral("no-fts"),
                                     QStringLiteral("Measure vynindex only."));
    parser.addOptions(
        {catalogue, alternatives, queriesOption, json, work, repeat, keepCase, misses, skipFts});
    parser.process(app);
    if (!parser.isSet(catalogue) || !parser.isSet(queriesOption))
        return failWith(QStringLiteral("--catalogue and --queries are required"));

    QVector<BenchQuery> queries;
    QString error;
    if (!readQueries(parser.value(queriesOption), &queries, &error))
        return failWith(error);

    // The temporary folder is made even when --work is given; QTemporaryDir removes it when main
    // returns.
    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/vyn-bench-XXXXXX"));
    const QDir folder(parser.isSet(work) ? parser.value(work) : temporary.path());
    if (!QDir().mkpath(folder.path()))
        return failWith(QStringLiteral("cannot create %1").arg(folder.path()));
    Paths paths;
    paths.catalogue = QFile::encodeName(parser.value(catalogue));
    if (parser.isSet(alternatives))
        paths.alternatives = QFile::encodeName(parser.value(alternatives));
    paths.cache = QFile::encodeName(folder.filePath(QStringLiteral("search.index")));
    paths.missingCache = QFile::encodeName(folder.filePath(QStringLiteral("absent.index")));
    // Removes a cache left by an earlier run in a reused --work folder.
    QFile::remove(folder.filePath(QStringLiteral("search.index")));

    // A value that is not a number reads as 0, and so does one pass.
    const int passes = std::max(1, parser.value(repeat).toInt());
    EngineFigures vyn;
    EngineFigures fts;
    if (!measureVyn(paths, queries, passes, parser.isSet(keepCase), parser.isSet(misses), &vyn,
                    &error))
        return failWith(error);
    // With --no-fts, fts keeps its defaults: zero build figures and no classes.
    if (!parser.isSet(skipFts) && !measureFts(paths, folder.filePath(QStringLiteral("fts5.db")),
                                              queries, passes, parser.isSet(misses), &fts, &error))
        return failWith(error);

    // Read after both measurements, straight from the catalogue file.
    const CatalogueSize size = catalogueSize(paths.catalogue);
    printFigures(size, vyn, fts);
    if (parser.isSet(json)) {
        // The fts5 object is written even with --no-fts, holding those default figures.
        const QJsonObject all{{QStringLiteral("songs"), double(size.songs)},
                              {QStringLiteral("lyrics_bytes"), double(size.lyricsBytes)},
                              {QStringLiteral("vynindex"), toJson(vyn)},
                              {QStringLiteral("fts5"), toJson(fts)}};
        QFile out(parser.value(json));
        if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(all).toJson()) < 0)
            return failWith(QStringLiteral("cannot write %1").arg(out.fileName()));
    }
    return 0;
}

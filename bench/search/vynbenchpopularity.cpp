// vyn-bench-popularity: how often the song meant by a one-word query is
// among the first ten results, with and without the popularity that breaks
// ties, and what the popularity costs a query.
//
//   vyn-bench-popularity --catalogue content.db [--alternatives alternate.txt]
//                        [--work DIR] [--plays N] [--days N] [--zipf S]
//                        [--favourites N] [--queries N] [--repeat N] [--seed N]
//
// The catalogue's songs are sung with Zipf-distributed frequencies (the song
// of rank r, in a shuffled order, about 1/(r+1)^S of the time).  The
// history holds --plays plays spread evenly over the last --days days; the
// device's top list is the hundred songs played most in it; the favourite
// lists hold --favourites draws of the same distribution.  Each query is a
// further draw (the song about to be sung) and one word of its title, drawn
// among the title's words, upper-cased as the program does.  Every query is
// searched with VYN_SEARCH_ALL without the table and with it, --repeat times
// each in each of two rounds; the figures are the share of queries whose
// song is among the first ten, and per query the least thread CPU time of
// its searches (median, p95), and what filling the table costs.
#include "figures.h"

#include "vynmediadb.h"
#include "vynpopularity.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <random>
#include <vector>

namespace {

int failWith(const QString &text)
{
    std::fprintf(stderr, "vyn-bench-popularity: %s\n", qPrintable(text));
    return 1;
}

struct Song {
    int number = 0;
    QStringList words;
};

struct Query {
    int number = 0;
    QByteArray text;
};

struct Pass {
    QVector<double> times;
    int top10 = 0;
    double results = 0;
};

bool inFirstTen(const vyn_media_db_query_result_t *result, int number)
{
    const int64_t *numbers = vyn_media_db_query_result_numbers(result);
    for (uint64_t i = 0; i < result->count && i < 10; ++i) {
        if (numbers[i] == number)
            return true;
    }
    return false;
}

// Searches every query repeat times; per query the least CPU time.
Pass run(vyn_media_db_t *h, const std::vector<Query> &queries, int repeat)
{
    Pass pass;
    for (const Query &q : queries) {
        double best = std::numeric_limits<double>::max();
        for (int r = 0; r < repeat; ++r) {
            const double start = threadCpuMs();
            vyn_media_db_query_result_t *result = vyn_search(h, q.text.constData(), VYN_SEARCH_ALL);
            const double spent = threadCpuMs() - start;
            best = std::min(best, spent);
            if (r == 0 && result) {
                pass.top10 += inFirstTen(result, q.number) ? 1 : 0;
                pass.results += double(result->count);
            }
            if (result)
                vyn_media_db_query_result_free(result);
        }
        pass.times.append(best);
    }
    return pass;
}

bool buildIndex(vyn_media_db_t *h)
{
    if (vyn_start_indexing(h) != 0)
        return false;
    size_t position = 0;
    int step;
    while ((step = vyn_index_next(h, &position, nullptr)) == 0) {
    }
    return step == 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ties broken by popularity, measured."));
    parser.addHelpOption();
    const QCommandLineOption catalogue(QStringLiteral("catalogue"), QStringLiteral("content.db"),
                                       QStringLiteral("FILE"));
    const QCommandLineOption alternatives(QStringLiteral("alternatives"),
                                          QStringLiteral("alternate.txt"), QStringLiteral("FILE"));
    const QCommandLineOption work(QStringLiteral("work"),
                                  QStringLiteral("Folder for the index cache (a temporary one)."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption plays(QStringLiteral("plays"), QStringLiteral("Plays (20000)."),
                                   QStringLiteral("N"), QStringLiteral("20000"));
    const QCommandLineOption days(QStringLiteral("days"), QStringLiteral("Days of history (365)."),
                                  QStringLiteral("N"), QStringLiteral("365"));
    const QCommandLineOption zipf(QStringLiteral("zipf"), QStringLiteral("Zipf exponent (1.0)."),
                                  QStringLiteral("S"), QStringLiteral("1.0"));
    const QCommandLineOption favourites(QStringLiteral("favourites"),
                                        QStringLiteral("Favourite entries (300)."),
                                        QStringLiteral("N"), QStringLiteral("300"));
    const QCommandLineOption queries(QStringLiteral("queries"), QStringLiteral("Queries (1000)."),
                                     QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption repeat(QStringLiteral("repeat"),
                                    QStringLiteral("Searches per query and pass (3)."),
                                    QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed (1)."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    parser.addOptions(
        {catalogue, alternatives, work, plays, days, zipf, favourites, queries, repeat, seed});
    parser.process(app);
    if (!parser.isSet(catalogue))
        return failWith(QStringLiteral("--catalogue is required"));

    QTemporaryDir temporary;
    const QString workDir = parser.isSet(work) ? parser.value(work) : temporary.path();
    const QByteArray cache =
        QFile::encodeName(QDir(workDir).filePath(QStringLiteral("search.index")));
    const QByteArray alt = QFile::encodeName(parser.value(alternatives));
    vyn_media_db_t *h = vyn_db_open(QFile::encodeName(parser.value(catalogue)).constData(),
                                    cache.constData(), alt.isEmpty() ? nullptr : alt.constData());
    if (!h)
        return failWith(QStringLiteral("cannot open the catalogue"));
    if (vyn_index_obsolete(h)) {
        if (!buildIndex(h))
            return failWith(QStringLiteral("cannot build the index"));
        vyn_save_search_index_to_file(h, cache.constData());
    }

    // Songs with their title words (two letters or more: a query of one
    // letter is no query).
    std::vector<Song> songs;
    const QRegularExpression split(QStringLiteral("[^\\w]+"),
                                   QRegularExpression::UseUnicodePropertiesOption);
    for (size_t i = 0; i < vyn_song_info_count(h); ++i) {
        const vyn_song_info_t *info = vyn_song_info_by_index(h, i);
        if (!info)
            continue;
        Song song;
        song.number = info->num;
        for (const QString &w : QString::fromUtf8(info->title).split(split, Qt::SkipEmptyParts)) {
            if (w.size() >= 2)
                song.words << w.toUpper();
        }
        if (!song.words.isEmpty())
            songs.push_back(song);
    }
    if (songs.empty())
        return failWith(QStringLiteral("no song has a title word"));

    std::mt19937 random(parser.value(seed).toUInt());
    std::shuffle(songs.begin(), songs.end(), random);
    const double s = parser.value(zipf).toDouble();
    std::vector<double> weights(songs.size());
    for (size_t r = 0; r < songs.size(); ++r)
        weights[r] = 1.0 / std::pow(double(r + 1), s);
    std::discrete_distribution<size_t> sung(weights.begin(), weights.end());

    // The history, and the top list the device would count from it.
    const int64_t now = int64_t(std::time(nullptr));
    const int64_t span = int64_t(parser.value(days).toInt()) * 24 * 3600;
    std::uniform_int_distribution<int64_t> when(0, span);
    std::vector<vyn_popularity_play_t> history;
    std::vector<int> counts(songs.size(), 0);
    for (int i = 0; i < parser.value(plays).toInt(); ++i) {
        const size_t r = sung(random);
        ++counts[r];
        history.push_back({songs[r].number, now - when(random)});
    }
    std::vector<size_t> byCount(songs.size());
    for (size_t r = 0; r < byCount.size(); ++r)
        byCount[r] = r;
    std::stable_sort(byCount.begin(), byCount.end(),
                     [&counts](size_t a, size_t b) { return counts[a] > counts[b]; });
    std::vector<int32_t> topList;
    for (size_t i = 0; i < byCount.size() && i < 100 && counts[byCount[i]] > 0; ++i)
        topList.push_back(songs[byCount[i]].number);
    std::vector<int32_t> favouriteSongs;
    for (int i = 0; i < parser.value(favourites).toInt(); ++i)
        favouriteSongs.push_back(songs[sung(random)].number);

    vyn_popularity_t *popularity = vyn_popularity_new();
    if (!popularity)
        return failWith(QStringLiteral("out of memory"));
    double start = threadCpuMs();
    vyn_popularity_set_plays(popularity, history.data(), history.size(), now);
    const double playsMs = threadCpuMs() - start;
    start = threadCpuMs();
    vyn_popularity_set_top_list(popularity, topList.data(), topList.size());
    vyn_popularity_set_favourites(popularity, favouriteSongs.data(), favouriteSongs.size());
    const double othersMs = threadCpuMs() - start;

    // Queries: the next songs to be sung, one title word each.
    std::vector<Query> asked;
    int sungBefore = 0;
    for (int i = 0; i < parser.value(queries).toInt(); ++i) {
        const size_t r = sung(random);
        const Song &song = songs[r];
        std::uniform_int_distribution<int> pick(0, song.words.size() - 1);
        asked.push_back({song.number, song.words.at(pick(random)).toUtf8()});
        sungBefore += counts[r] > 0 ? 1 : 0;
    }

    // Two rounds of both passes, each query's time the least of all its
    // searches in either: a machine shared with others slows whole
    // stretches of a run, which would otherwise fall on one pass only.
    const int times = std::max(1, parser.value(repeat).toInt());
    vyn_media_db_set_popularity(h, nullptr);
    run(h, asked, 1); // warms the caches and the catalogue's orders
    Pass without = run(h, asked, times);
    // The first search after the table changed makes the handle's tie
    // order; what that adds is the first search less the next one.
    vyn_media_db_set_popularity(h, popularity);
    double first = threadCpuMs();
    vyn_media_db_query_result_free(vyn_search(h, asked.front().text.constData(), VYN_SEARCH_ALL));
    first = threadCpuMs() - first;
    double next = threadCpuMs();
    vyn_media_db_query_result_free(vyn_search(h, asked.front().text.constData(), VYN_SEARCH_ALL));
    next = threadCpuMs() - next;
    Pass with = run(h, asked, times);
    vyn_media_db_set_popularity(h, nullptr);
    const Pass without2 = run(h, asked, times);
    vyn_media_db_set_popularity(h, popularity);
    const Pass with2 = run(h, asked, times);
    for (int i = 0; i < without.times.size(); ++i) {
        without.times[i] = std::min(without.times[i], without2.times[i]);
        with.times[i] = std::min(with.times[i], with2.times[i]);
    }

    // Each source alone, for the share in the first ten only.
    struct Alone {
        const char *name;
        int top10;
    };
    Alone alone[3] = {{"history alone", 0}, {"top list alone", 0}, {"favourites alone", 0}};
    for (int k = 0; k < 3; ++k) {
        vyn_popularity_t *one = vyn_popularity_new();
        if (!one)
            return failWith(QStringLiteral("out of memory"));
        if (k == 0)
            vyn_popularity_set_plays(one, history.data(), history.size(), now);
        else if (k == 1)
            vyn_popularity_set_top_list(one, topList.data(), topList.size());
        else
            vyn_popularity_set_favourites(one, favouriteSongs.data(), favouriteSongs.size());
        vyn_media_db_set_popularity(h, one);
        alone[k].top10 = run(h, asked, 1).top10;
        vyn_media_db_set_popularity(h, nullptr);
        vyn_popularity_free(one);
    }

    const double n = double(asked.size());
    std::printf("songs %zu, plays %zu, top list %zu, favourites %zu, queries %zu "
                "(%.1f %% of their songs sung before)\n",
                songs.size(), history.size(), topList.size(), favouriteSongs.size(), asked.size(),
                100.0 * sungBefore / n);
    std::printf("table: plays %.2f ms, top list and favourites %.2f ms; "
                "first search after a change: +%.2f ms\n",
                playsMs, othersMs, first - next);
    std::printf("%-18s %8s %10s %10s %12s\n", "", "top10", "CPU p50", "CPU p95", "results");
    std::printf("%-18s %7.1f %% %10.3f %10.3f %12.1f\n", "without the score",
                100.0 * without.top10 / n, percentile(without.times, 50),
                percentile(without.times, 95), without.results / n);
    std::printf("%-18s %7.1f %% %10.3f %10.3f %12.1f\n", "with the score", 100.0 * with.top10 / n,
                percentile(with.times, 50), percentile(with.times, 95), with.results / n);
    for (const Alone &a : alone)
        std::printf("%-18s %7.1f %%\n", a.name, 100.0 * a.top10 / n);
    std::printf("p95 difference: %+.3f ms\n",
                percentile(with.times, 95) - percentile(without.times, 95));

    vyn_db_close(h);
    vyn_popularity_free(popularity);
    return 0;
}

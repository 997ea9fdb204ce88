// vyn-bench-searchlist: from a search text to a filled song list, as the
// catalogue view gets it, per query class of the search benchmark.
//
//   vyn-bench-searchlist [--songs N] [--dir DIR] [--queries FILE]
//                        [--per-class N] [--seed N] [--repeat N]
//                        [--flags WORD] [--no-view]
//
// Each query goes the way of KarSearch::search: MediaDB::search with the
// upper-cased text (the controller's "Search time"), then the model fill:
// SongModel::clear, setIndexBuildType(IndexUnsorted) and setItems with the
// result.  A ListView in an offscreen window shows the model; the view time
// runs from the end of the fill until its first page of rows exists, and
// the frame time until the window has rendered them.
//
// The catalogue is generated (lyrics upper-cased, as the device stores them)
// into DIR, or into a temporary folder; a DIR that already holds
// "content.db" is used as it is, with its "search.index" when current.
// Queries are drawn from the catalogue as vyn-bench-queries draws them,
// unless a query file is given.  Prints markdown.
#include "catalogueread.h"
#include "catgen.h"
#include "figures.h"
#include "lyricscase.h"
#include "mediadb.h"
#include "querydata.h"
#include "querymaker.h"
#include "songmodel.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

namespace {

// The search area's flag word with every combo box on its first entry:
// all fields, both recording types, every genre.  A lossless recording
// carries the live bit too, so it finds what VYN_SEARCH_ALL finds.
constexpr unsigned SearchAreaAll = VYN_SEARCH_ARTIST | VYN_SEARCH_TITLE | VYN_SEARCH_TEXT |
                                   VYN_SEARCH_MOVIE | VYN_SEARCH_MIDI | VYN_SEARCH_LIVE |
                                   VYN_SEARCH_GENRE_ALL_MASK;

constexpr int ViewWidth = 800;
constexpr int ViewHeight = 600;
constexpr int RowHeight = 20;
constexpr int PageRows = ViewHeight / RowHeight;
// Longest wait for a frame before a query counts as not shown.
constexpr int FrameTimeoutMs = 5000;

// A catalogue view's list: each row reads the texts and the song item's
// parameter texts, and reports that it exists.  Without a cache buffer the
// view makes only the rows it shows, all within its layout pass, so nothing
// of one query is left for the next to pay.
const char viewQml[] = R"(
import QtQuick 2.4
ListView {
    width: 800; height: 600
    cacheBuffer: 0
    model: songList
    delegate: Text {
        width: 800; height: 20
        text: num + " " + title + " / " + artist + " " + opts.toneText() + " " + opts.tempoText()
        Component.onCompleted: rowProbe.rowMade()
    }
}
)";

// Tells when the view has made the rows of its first page.
class RowProbe : public QObject
{
    Q_OBJECT

public:
    void start()
    {
        m_made = 0;
        m_wanted = std::numeric_limits<int>::max();
        m_doneAt = -1;
    }
    // Rows made before the wish was known count too.
    void want(int rows, double now)
    {
        m_wanted = rows;
        if (m_made >= m_wanted && m_doneAt < 0)
            m_doneAt = now;
    }
    double doneAt() const { return m_doneAt; }

    Q_INVOKABLE void rowMade()
    {
        if (++m_made >= m_wanted && m_doneAt < 0)
            m_doneAt = nowMs();
    }

private:
    int m_made = 0;
    int m_wanted = 0;
    double m_doneAt = -1;
};

// One query's way through, in ms; view and frame are -1 without a view,
// frame also when no frame came.
struct Sample {
    double search = 0;
    double fill = 0;
    double view = 0;
    double frame = 0;
    double clear = 0; // the part of the fill that releases the last list
    double cpu = 0;   // everything up to the frame, or to the fill's end
    qint64 results = 0;

    double total() const { return search + fill + std::max(view, 0.0); }
};

class SearchList
{
public:
    SearchList(MediaDB *db, unsigned flags, bool withView)
        : m_db(db)
        , m_flags(flags)
        , m_model(nullptr, db)
    {
        if (withView)
            makeView();
    }

    bool hasView() const { return m_view != nullptr; }

    Sample run(const QByteArray &query)
    {
        Sample s;
        m_probe.start();
        m_frameAt = -1;
        const double cpuStart = threadCpuMs();
        const double start = nowMs();
        // As KarSearch::search does it.
        const QString text = QString::fromUtf8(query);
        MediaDB::QueryResult result = m_db->search(text.toUpper().toUtf8().constData(), m_flags);
        const double searched = nowMs();
        s.results = result ? qint64(result->count) : -1;
        if (!result)
            return s; // the controller leaves the list as it was
        const bool wasEmpty = m_model.rowCount() == 0;
        m_model.clear();
        const double cleared = nowMs();
        m_model.setIndexBuildType(SongModel::IndexUnsorted);
        m_model.setItems(std::move(result));
        const double filled = nowMs();
        s.cpu = threadCpuMs() - cpuStart;
        s.search = searched - start;
        s.fill = filled - searched;
        s.clear = cleared - searched;
        s.view = s.frame = -1;
        if (!m_view)
            return s;
        if (wasEmpty && m_model.rowCount() == 0) {
            // Nothing to show and nothing to take away: no frame comes.
            s.view = 0;
            s.frame = filled - start;
            return s;
        }
        m_probe.want(std::min(m_model.rowCount(), PageRows), filled);
        waitForFrame();
        s.cpu = threadCpuMs() - cpuStart;
        if (m_probe.doneAt() >= 0)
            s.view = m_probe.doneAt() - filled;
        if (m_frameAt >= 0)
            s.frame = m_frameAt - start;
        return s;
    }

private:
    void makeView()
    {
        m_view = std::make_unique<QQuickView>();
        m_view->setResizeMode(QQuickView::SizeViewToRootObject);
        QQmlContext *context = m_view->rootContext();
        context->setContextProperty(QStringLiteral("songList"), &m_model);
        context->setContextProperty(QStringLiteral("rowProbe"), &m_probe);
        // The view keeps the component it was given; it goes with the view.
        auto *component = new QQmlComponent(m_view->engine(), m_view.get());
        component->setData(viewQml, QUrl());
        QObject *root = component->create(context);
        if (!root) {
            std::fprintf(stderr, "vyn-bench-searchlist: the list view does not load: %s\n",
                         qPrintable(component->errorString()));
            m_view.reset();
            return;
        }
        m_view->setContent(QUrl(), component, root);
        m_view->resize(ViewWidth, ViewHeight);
        QObject::connect(m_view.get(), &QQuickWindow::frameSwapped, m_view.get(),
                         [this] { m_frameAt = nowMs(); });
        m_view->show();
        // The first frame of an empty view is nobody's query.
        m_frameAt = -1;
        waitForFrame();
    }

    // Runs the event loop until a frame has been rendered after the rows of
    // the first page were made, or the wait is too long.
    void waitForFrame()
    {
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        const QMetaObject::Connection frames =
            QObject::connect(m_view.get(), &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit,
                             Qt::QueuedConnection);
        guard.start(FrameTimeoutMs);
        while (guard.isActive() && (m_frameAt < 0 || m_frameAt < m_probe.doneAt()))
            loop.exec();
        QObject::disconnect(frames);
    }

    MediaDB *m_db;
    unsigned m_flags;
    SongModel m_model;
    RowProbe m_probe;
    double m_frameAt = -1;
    std::unique_ptr<QQuickView> m_view; // last: it goes before the model it shows
};

struct Options {
    int songs = 30000;
    QString dir;
    QString queries;
    int perClass = 200;
    quint32 seed = 1;
    int repeat = 3;
    unsigned flags = SearchAreaAll;
    bool view = true;
};

int failWith(const QString &text)
{
    std::fprintf(stderr, "vyn-bench-searchlist: %s\n", qPrintable(text));
    return 1;
}

bool parseOptions(const QCoreApplication &app, Options *o, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("From the search text to a filled song list."));
    parser.addHelpOption();
    const QCommandLineOption songs(QStringLiteral("songs"),
                                   QStringLiteral("Songs to generate (30000)."),
                                   QStringLiteral("N"), QStringLiteral("30000"));
    const QCommandLineOption dir(
        QStringLiteral("dir"),
        QStringLiteral("Catalogue folder, kept; used as it is if it holds content.db."),
        QStringLiteral("DIR"));
    const QCommandLineOption queries(
        QStringLiteral("queries"),
        QStringLiteral("Query file of vyn-bench-queries (drawn here otherwise)."),
        QStringLiteral("FILE"));
    const QCommandLineOption perClass(QStringLiteral("per-class"),
                                      QStringLiteral("Queries per class (200)."),
                                      QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Seed of catalogue and queries (1)."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption repeat(QStringLiteral("repeat"), QStringLiteral("Timed passes (3)."),
                                    QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption flags(
        QStringLiteral("flags"),
        QStringLiteral("Search flag word (the search area's \"All\", 0x3ffff)."),
        QStringLiteral("WORD"));
    const QCommandLineOption noView(QStringLiteral("no-view"),
                                    QStringLiteral("Fill the model without a view."));
    parser.addOptions({songs, dir, queries, perClass, seed, repeat, flags, noView});
    parser.process(app);

    bool ok[5] = {true, true, true, true, true};
    o->songs = parser.value(songs).toInt(&ok[0]);
    o->dir = parser.value(dir);
    o->queries = parser.value(queries);
    o->perClass = parser.value(perClass).toInt(&ok[1]);
    o->seed = parser.value(seed).toUInt(&ok[2]);
    o->repeat = parser.value(repeat).toInt(&ok[3]);
    if (parser.isSet(flags))
        o->flags = parser.value(flags).toUInt(&ok[4], 0);
    o->view = !parser.isSet(noView);
    if (std::find(std::begin(ok), std::end(ok), false) != std::end(ok) || o->songs <= 0 ||
        o->perClass <= 0 || o->repeat <= 0) {
        *error = QStringLiteral("every number must be a positive integer");
        return false;
    }
    return true;
}

bool prepareCatalogue(const Options &o, const QDir &dir, QString *error)
{
    if (QFile::exists(dir.filePath(QStringLiteral("content.db"))))
        return true;
    return generateCatalogue(dir.path(), o.songs, o.seed, error) &&
           upperCaseLyrics(dir.filePath(QStringLiteral("content.db")), error);
}

// Opens the catalogue with a current word index: the cached one, or one
// built now and saved for the next run.
bool openIndexed(MediaDB *db, const QDir &dir)
{
    if (!db->open(dir.filePath(QStringLiteral("content.db")),
                  dir.filePath(QStringLiteral("search.index")),
                  dir.filePath(QStringLiteral("alternate.txt"))))
        return false;
    if (!db->isCacheObsolete())
        return true;
    QEventLoop loop;
    bool built = false;
    QObject::connect(db, &MediaDB::completed, &loop, [&] {
        built = true;
        loop.quit();
    });
    QObject::connect(db, &MediaDB::indexBuildError, &loop, &QEventLoop::quit);
    db->rebuild();
    loop.exec();
    return built && db->save();
}

// The queries vyn-bench-queries would draw from this catalogue.
bool drawQueries(const Options &o, const QDir &dir, QVector<BenchQuery> *queries, QString *error)
{
    QVector<CatalogueSong> songs;
    if (!readCatalogue(dir.filePath(QStringLiteral("content.db")), &songs, error))
        return false;
    QFile alternatives(dir.filePath(QStringLiteral("alternate.txt")));
    const QString alternativesText = alternatives.open(QIODevice::ReadOnly)
                                         ? QString::fromUtf8(alternatives.readAll())
                                         : QString();
    *queries = makeQueries(songs, catalogueWords(songs, alternativesText), o.perClass, o.seed);
    return true;
}

// Queries whose result count differs between two flag words.
int countDifferences(MediaDB *db, const QVector<BenchQuery> &queries, unsigned a, unsigned b)
{
    int differ = 0;
    for (const BenchQuery &q : queries) {
        const QByteArray text = QString::fromUtf8(q.text).toUpper().toUtf8();
        const MediaDB::QueryResult ra = db->search(text.constData(), a);
        const MediaDB::QueryResult rb = db->search(text.constData(), b);
        if (!ra || !rb || ra->count != rb->count)
            ++differ;
    }
    return differ;
}

// Every query once untimed, then the timed passes; of each query the pass
// with the shortest way to the frame (to the filled list without a view)
// counts: on a shared machine a slower pass holds another process's turn.
QVector<Sample> measure(SearchList *list, const QVector<BenchQuery> &queries, int repeat)
{
    for (const BenchQuery &q : queries)
        list->run(q.text);
    QVector<Sample> best(queries.size());
    const auto cost = [](const Sample &s) { return s.frame >= 0 ? s.frame : s.total(); };
    for (int pass = 0; pass < repeat; ++pass) {
        for (int i = 0; i < queries.size(); ++i) {
            const Sample s = list->run(queries.at(i).text);
            if (pass == 0 || cost(s) < cost(best.at(i)))
                best[i] = s;
        }
    }
    return best;
}

QString cpuModel()
{
    QFile info(QStringLiteral("/proc/cpuinfo"));
    if (info.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : info.readAll().split('\n')) {
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
        }
    }
    return QStringLiteral("unknown");
}

// As nproc counts: the processors this process may run on.
int processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

QString loadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    if (!load.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromUtf8(load.readAll().split(' ').mid(0, 3).join(' '));
}

QString cell(const QVector<double> &values)
{
    if (values.isEmpty())
        return QStringLiteral("- | -");
    return QStringLiteral("%1 | %2")
        .arg(percentile(values, 50), 0, 'f', 3)
        .arg(percentile(values, 95), 0, 'f', 3);
}

struct ClassSamples {
    QVector<double> search, fill, clear, view, total, frame, cpu;
    double results = 0;
    int queries = 0;
    int unshown = 0; // queries whose rows or frame never came
};

QMap<QString, ClassSamples> byClass(const QVector<BenchQuery> &queries,
                                    const QVector<Sample> &samples, bool view)
{
    QMap<QString, ClassSamples> classes;
    for (int i = 0; i < queries.size(); ++i) {
        const Sample &s = samples.at(i);
        ClassSamples &c = classes[queries.at(i).kind];
        c.queries++;
        c.results += double(std::max<qint64>(s.results, 0));
        c.search.append(s.search);
        c.fill.append(s.fill);
        c.total.append(s.total());
        c.clear.append(s.clear);
        c.cpu.append(s.cpu);
        if (view) {
            if (s.view >= 0)
                c.view.append(s.view);
            if (s.frame >= 0)
                c.frame.append(s.frame);
            if (s.view < 0 || s.frame < 0)
                c.unshown++;
        }
    }
    return classes;
}

void printTables(const QMap<QString, ClassSamples> &classes, bool view)
{
    std::printf("Wall time (ms) of each query's best pass, p50 | p95:\n\n");
    std::printf("| class | queries | results (mean) | search p50 | search p95 | fill p50 | fill "
                "p95 |%s total p50 "
                "| total p95 |%s\n",
                view ? " view p50 | view p95 |" : "", view ? " to frame p50 | to frame p95 |" : "");
    std::printf("|---|--:|--:|--:|--:|--:|--:|%s--:|--:|%s\n", view ? "--:|--:|" : "",
                view ? "--:|--:|" : "");
    for (auto it = classes.cbegin(); it != classes.cend(); ++it) {
        const ClassSamples &c = it.value();
        std::printf("| %s | %d | %.1f | %s | %s |", qPrintable(it.key()), c.queries,
                    c.results / c.queries, qPrintable(cell(c.search)), qPrintable(cell(c.fill)));
        if (view)
            std::printf(" %s |", qPrintable(cell(c.view)));
        std::printf(" %s |", qPrintable(cell(c.total)));
        if (view)
            std::printf(" %s |", qPrintable(cell(c.frame)));
        std::printf("\n");
    }
    std::printf("\nThe fill's clear() (releasing the last query's list) in wall time, and the "
                "thread CPU time of "
                "the whole way, of the same passes (ms), p50 | p95:\n\n");
    std::printf("| class | clear p50 | clear p95 | CPU p50 | CPU p95 |\n");
    std::printf("|---|--:|--:|--:|--:|\n");
    for (auto it = classes.cbegin(); it != classes.cend(); ++it) {
        const ClassSamples &c = it.value();
        std::printf("| %s | %s | %s |\n", qPrintable(it.key()), qPrintable(cell(c.clear)),
                    qPrintable(cell(c.cpu)));
        if (c.unshown)
            std::fprintf(stderr, "%s: %d queries got no rows or no frame\n", qPrintable(it.key()),
                         c.unshown);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    // A frame follows a change at once rather than after the platform's
    // default 5 ms; the view figures are then work, not waiting.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    // MediaDB logs every search; the program's log is not what is measured.
    qputenv("QT_LOGGING_RULES", "default.debug=false");
    QGuiApplication app(argc, argv);
    Options o;
    QString error;
    if (!parseOptions(app, &o, &error))
        return failWith(error);

    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/vyn-bench-searchlist-XXXXXX"));
    const QDir dir(o.dir.isEmpty() ? temporary.path() : o.dir);
    if (!QDir().mkpath(dir.path()))
        return failWith(QStringLiteral("cannot create %1").arg(dir.path()));
    if (!prepareCatalogue(o, dir, &error))
        return failWith(error);
    MediaDB db;
    if (!openIndexed(&db, dir))
        return failWith(QStringLiteral("cannot open and index %1").arg(dir.path()));
    QVector<BenchQuery> queries;
    if (!(o.queries.isEmpty() ? drawQueries(o, dir, &queries, &error)
                              : readQueries(o.queries, &queries, &error)))
        return failWith(error);

    const QString started =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QString loadBefore = loadAverage();
    const int differ = countDifferences(&db, queries, o.flags, VYN_SEARCH_ALL);
    SearchList list(&db, o.flags, o.view);
    const QVector<Sample> samples = measure(&list, queries, o.repeat);

    std::printf(
        "Measured %s UTC on %d processors (nproc), \"%s\"; load average %s before, %s after.\n",
        qPrintable(started), processors(), qPrintable(cpuModel()), qPrintable(loadBefore),
        qPrintable(loadAverage()));
    std::printf(
        "Catalogue: %zu songs in %s; %d queries; flags 0x%x (VYN_SEARCH_ALL: %s); 1 warm-up pass, "
        "%d timed.\n",
        db.count(), qPrintable(QDir::toNativeSeparators(dir.path())), int(queries.size()), o.flags,
        differ ? qPrintable(QStringLiteral("%1 queries find other counts").arg(differ))
               : "the same counts",
        o.repeat);
    std::printf(
        "%s\n\n",
        list.hasView()
            ? "View: ListView of 30 rows on an 800x600 offscreen window, software rendering."
            : "No view: the model is filled alone.");
    printTables(byClass(queries, samples, list.hasView()), list.hasView());
    return 0;
}

#include "vynbenchsearchlist.moc"

// Figures for the catalogue adapter and the song list models over a large
// catalogue: how long MediaDB::open takes (loading and both rank maps), how
// long SongModel::setItems takes for a whole-catalogue result in the
// insertion order and in the artist-and-title order, what a list view on the
// full model costs, and how long the window thread pauses during an index
// build.  Each case runs in a child process of its own, so
// that its peak memory is its own.  Prints figures; checks nothing.
//
//   bench_models [songs [folder]]
//
// songs defaults to 100000; a folder keeps the generated catalogue.
#include "catgen/catgen.h"
#include "mediadb.h"
#include "songmodel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

struct Catalogue {
    QString db;
    QString cache;
    QString alternatives;
};

long statusField(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields[0] == name)
            return fields[1].toLong();
    }
    return 0;
}

// Lets the next peak reading start from the present resident size.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

long heapKiB()
{
    const struct mallinfo2 info = mallinfo2();
    return long((info.uordblks + info.hblkhd) / 1024);
}

// Runs prepare (not measured), then run, in a child process, and prints the
// time, the resident peak above the start and the heap the step keeps.
void measure(const char *what, const std::function<void()> &prepare,
             const std::function<void()> &run)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        prepare();
        resetPeak();
        const long rss = statusField("VmRSS:");
        const long heap = heapKiB();
        QElapsedTimer timer;
        timer.start();
        run();
        const qint64 ms = timer.elapsed();
        std::printf("%-60s %6lld ms  peak +%7ld KiB  kept +%7ld KiB\n", what,
                    static_cast<long long>(ms), statusField("VmHWM:") - rss, heapKiB() - heap);
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

std::vector<int> catalogueNumbers(MediaDB &db)
{
    std::vector<int> numbers;
    for (size_t i = 0; i < db.count(); ++i)
        numbers.push_back(db.getSongByIndex(i)->num);
    return numbers;
}

// A list view as the catalogue view shows one: each row reads the texts and
// the song item's parameter texts.
const char viewQml[] = R"(
import QtQuick 2.4
ListView {
    width: 800; height: 600
    model: fullModel
    delegate: Text {
        width: 800; height: 20
        text: num + " " + title + " / " + artist + " " + opts.toneText() + " " + opts.tempoText()
    }
}
)";

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QT_LOGGING_RULES", "default.debug=false");
    QGuiApplication app(argc, argv);
    const int songs = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;

    QTemporaryDir temporary;
    const QDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path());
    if (!dir.exists())
        return 1;
    const Catalogue files{dir.filePath(QStringLiteral("content.db")),
                          dir.filePath(QStringLiteral("search.index")),
                          dir.filePath(QStringLiteral("alternate.txt"))};
    QString error;
    if (!generateCatalogue(dir.path(), songs, 2024, &error)) {
        std::fprintf(stderr, "catalogue generation failed: %s\n", qPrintable(error));
        return 1;
    }
    malloc_trim(0);
    std::printf("catalogue of %d songs; each case in a process of its own\n\n", songs);

    const auto nothing = [] {};
    measure("vyn_db_open alone (loading the catalogue)", nothing, [&] {
        vyn_media_db_t *handle =
            vyn_db_open(files.db.toUtf8().constData(), files.cache.toUtf8().constData(),
                        files.alternatives.toUtf8().constData());
        if (handle)
            vyn_db_close(handle);
    });
    MediaDB *db = nullptr;
    measure("MediaDB::open (loading and both rank maps)", nothing, [&] {
        db = new MediaDB;
        db->open(files.db, files.cache, files.alternatives);
    });

    // Everything below runs on an open catalogue.
    db = new MediaDB;
    if (!db->open(files.db, files.cache, files.alternatives)) {
        std::fprintf(stderr, "the catalogue does not open\n");
        return 1;
    }
    const std::vector<int> byNumber = catalogueNumbers(*db);
    std::vector<int> shuffled = byNumber;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    std::vector<int> presorted = byNumber;
    std::sort(presorted.begin(), presorted.end(), [db](int a, int b) {
        return std::make_pair(db->songWeightByArtist(a), db->songWeightByTitle(a)) <
               std::make_pair(db->songWeightByArtist(b), db->songWeightByTitle(b));
    });
    malloc_trim(0);
    std::printf("\nsetItems with %zu numbers\n", byNumber.size());

    struct Case {
        const char *name;
        SongModel::IndexBuildType order;
        const std::vector<int> *numbers;
    };
    const Case cases[] = {
        {"IndexUnsorted, numbers in number order", SongModel::IndexUnsorted, &byNumber},
        {"IndexUnsorted, numbers shuffled", SongModel::IndexUnsorted, &shuffled},
        {"IndexByArtistTitle, numbers in number order", SongModel::IndexByArtistTitle, &byNumber},
        {"IndexByArtistTitle, numbers shuffled", SongModel::IndexByArtistTitle, &shuffled},
        {"IndexByArtistTitle, numbers already in that order", SongModel::IndexByArtistTitle,
         &presorted},
    };
    SongModel *model = nullptr;
    for (const Case &c : cases) {
        measure(
            c.name,
            [&] {
                model = new SongModel(nullptr, db);
                model->setIndexBuildType(c.order);
            },
            [&] { model->setItems(*c.numbers); });
    }

    std::printf("\non a full model (IndexByArtistTitle, shuffled numbers)\n");
    const auto fullModel = [&] {
        model = new SongModel(nullptr, db);
        model->setIndexBuildType(SongModel::IndexByArtistTitle);
        model->setItems(shuffled);
    };
    measure("clear()", fullModel, [&] { model->clear(); });
    measure("setIndexBuildType(IndexByTitle)", fullModel,
            [&] { model->setIndexBuildType(SongModel::IndexByTitle); });
    measure("addItems of one number", fullModel, [&] { model->addItems({byNumber.front()}); });
    measure("removeNumber of the last row's song", fullModel,
            [&] { model->removeNumber(model->songNumbers().back()); });
    measure("title and artist of every row", fullModel, [&] {
        qint64 length = 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            length += model->getItem(row, QStringLiteral("title")).toString().size();
            length += model->getItem(row, QStringLiteral("artist")).toString().size();
        }
        if (length == 0)
            std::printf("no texts\n");
    });
    measure("MediaDB::close under the full model", fullModel, [&] { db->close(); });

    std::printf("\na ListView (30 visible rows) on the model, software rendering\n");
    QQuickView *view = nullptr;
    const auto emptyView = [&] {
        model = new SongModel(nullptr, db);
        model->setIndexBuildType(SongModel::IndexByArtistTitle);
        view = new QQuickView;
        view->rootContext()->setContextProperty(QStringLiteral("fullModel"), model);
        QTemporaryDir qmlDir;
        const QString qml = qmlDir.filePath(QStringLiteral("view.qml"));
        QFile file(qml);
        file.open(QIODevice::WriteOnly);
        file.write(viewQml);
        file.close();
        view->setSource(QUrl::fromLocalFile(qml));
        view->show();
        QCoreApplication::processEvents();
    };
    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    measure("setItems of the whole catalogue, until the view settles", emptyView, [&] {
        model->setItems(shuffled);
        settle();
    });
    measure(
        "setItems again over a full view (a new search)",
        [&] {
            emptyView();
            model->setItems(shuffled);
            settle();
        },
        [&] {
            model->setItems(presorted);
            settle();
        });

    // Last, since the build writes the cache that the cases above must not
    // find.  The window thread's event loop keeps turning meanwhile; its
    // longest pause is what a user would feel.
    std::printf("\nthe index build, from rebuild() to completed()\n");
    QFile::remove(files.cache);
    measure(
        "MediaDB::rebuild until completed (window thread's longest pause below)",
        [&] {
            db = new MediaDB;
            db->open(files.db, files.cache, files.alternatives);
        },
        [&] {
            // Wall time between two turns also counts the moments the
            // scheduler gave the core to another process; the thread's
            // CPU time between them is the work done on it.
            QElapsedTimer sinceTurn;
            qint64 longest = 0;
            qint64 longestCpu = 0;
            qint64 cpuAtTurn = threadCpuNs();
            int turns = 0;
            QTimer turn;
            turn.setInterval(0);
            QObject::connect(&turn, &QTimer::timeout, [&] {
                longest = std::max(longest, sinceTurn.nsecsElapsed());
                sinceTurn.restart();
                const qint64 cpu = threadCpuNs();
                longestCpu = std::max(longestCpu, cpu - cpuAtTurn);
                cpuAtTurn = cpu;
                ++turns;
            });
            QEventLoop loop;
            // The handover of the built handle is the one piece of the
            // build that runs on the window thread.
            qint64 handover = 0;
            QObject::connect(db, &MediaDB::completed, &loop,
                             [&] { handover = sinceTurn.nsecsElapsed(); });
            QObject::connect(db, &MediaDB::completed, &loop, &QEventLoop::quit);
            QObject::connect(db, &MediaDB::indexBuildError, &loop, &QEventLoop::quit);
            sinceTurn.start();
            turn.start();
            db->rebuild();
            loop.exec();
            std::printf("  longest pause of the window thread %.2f ms wall, %.2f ms of its "
                        "CPU time, over %d turns; the handover %.2f ms\n",
                        double(longest) / 1e6, double(longestCpu) / 1e6, turns,
                        double(handover) / 1e6);
        });
    return 0;
}

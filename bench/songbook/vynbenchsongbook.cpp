// Figures for the printable songbook: a catalogue generated as the
// simulated device's, read through the catalogue library, then one book per
// order (artist, title, number) written with Qt's PDF writer.  Prints the
// reading time, and per order the time, pages and file size; checks nothing.
//
//   vyn-bench-songbook [songs [folder]]
//
// songs defaults to 30000; a folder keeps the catalogue and the books.

#include "catgen/catgen.h"
#include "songbookentries.h"
#include "songbookwriter.h"

#include "vynmediadb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int songs = argc > 1 ? atoi(argv[1]) : 30000;
    QTemporaryDir temporary;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    QString error;
    if (!QFile::exists(folder + QStringLiteral("/content.db")) &&
        !generateCatalogue(folder, songs, 1, &error)) {
        fprintf(stderr, "cannot generate the catalogue: %s\n", qPrintable(error));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    vyn_media_db_t *h =
        vyn_db_open(QFile::encodeName(folder + QStringLiteral("/content.db")).constData(),
                    QFile::encodeName(folder + QStringLiteral("/none.index")).constData(), nullptr);
    if (!h) {
        fprintf(stderr, "cannot open the catalogue\n");
        return 1;
    }
    const QVector<SongbookEntry> entries = songbookEntries(h, SongbookTypes::All);
    vyn_db_close(h);
    printf("catalogue: %d songs, opened and copied in %lld ms\n", int(entries.size()),
           timer.elapsed());

    const struct {
        const char *name;
        SongbookWriter::Order order;
    } orders[] = {{"artist", SongbookWriter::Order::Artist},
                  {"title", SongbookWriter::Order::Title},
                  {"number", SongbookWriter::Order::Number}};
    for (const auto &o : orders) {
        const QString path = folder + QStringLiteral("/songbook-%1.pdf").arg(QLatin1String(o.name));
        SongbookWriter writer;
        timer.restart();
        if (!writer.write(path, entries, o.order)) {
            fprintf(stderr, "%s: %s\n", o.name, qPrintable(writer.error()));
            return 1;
        }
        const qint64 ms = timer.elapsed();
        const qint64 size = QFileInfo(path).size();
        printf("by %-6s: %5lld ms, %4d pages, %8lld bytes (%.2f MB)\n", o.name, ms,
               writer.pageCount(), size, size / 1e6);
    }
    return 0;
}

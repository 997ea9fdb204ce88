// The search command runs the catalogue library directly, as the catalogue
// adapter does, but builds the index in one go: there is no window whose
// event loop must keep turning meanwhile.

#include "vynctlsearch.h"

#include "datafolder.h"
#include "favouritesongs.h"
#include "historystore.h"
#include "karsettings.h"
#include "settingskeys.h"
#include "songpopularity.h"
#include "instancelock.h"
#include "vynctloptions.h"
#include "vynctlsession.h"
#include "vynmediadb.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

#include <cstdio>
#include <unistd.h>

namespace {

struct CatalogueCloser {
    void operator()(vyn_media_db_t *h) const { vyn_db_close(h); }
};
using Catalogue = std::unique_ptr<vyn_media_db_t, CatalogueCloser>;

struct ResultFree {
    void operator()(vyn_media_db_query_result_t *r) const { vyn_media_db_query_result_free(r); }
};
using Result = std::unique_ptr<vyn_media_db_query_result_t, ResultFree>;

void drawProgress(QTextStream &err, size_t done, size_t total)
{
    const int width = 40;
    const int filled = total ? int(done * width / total) : width;
    err << '\r' << '[' << QString(filled, QLatin1Char('#'))
        << QString(width - filled, QLatin1Char(' ')) << "] " << (total ? done * 100 / total : 100)
        << "% " << done << '/' << total << " songs";
    err.flush();
}

// Builds the index one song per step; redraws the bar once per percent.
bool buildIndex(vyn_media_db_t *h, QTextStream &err, bool showProgress)
{
    if (vyn_start_indexing(h) != 0)
        return false;
    // An empty catalogue's first step finishes the build at once.
    const size_t total = vyn_song_info_count(h);
    size_t position = 0;
    size_t drawn = 0;
    int step;
    while ((step = vyn_index_next(h, &position, nullptr)) == 0) {
        if (showProgress && total && (position + 1) * 100 / total != drawn) {
            drawn = (position + 1) * 100 / total;
            drawProgress(err, position + 1, total);
        }
    }
    if (showProgress) {
        drawProgress(err, total, total);
        err << '\n';
        err.flush();
    }
    return step == 1;
}

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8 ? utf8 : "");
}

QString resultLine(const vyn_song_info_t *song, bool json)
{
    if (json) {
        const QJsonObject o{{QStringLiteral("num"), song->num},
                            {QStringLiteral("title"), text(song->title)},
                            {QStringLiteral("artist"), text(song->singer)}};
        return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
    return QStringLiteral("%1\t%2\t%3").arg(song->num).arg(text(song->title), text(song->singer));
}

// Whether the program in that folder ranks equal hits by popularity: its
// setting in the folder's "ip.ini", on when absent.
bool rankByPopularity(const QDir &folder)
{
    // The program's own store reads it as the program does.
    const KarSettings settings(folder.filePath(QStringLiteral("ip.ini")));
    return settings.read(QString::fromLatin1(SettingsKey::SearchPopularity)).toBool();
}

} // namespace

int runVynCtlSearch(const VynCtlSearchOptions &o, QTextStream &out, QTextStream &err,
                    bool showProgress)
{
    const QDir folder(o.dataFolder.isEmpty() ? dataFolderPath() : o.dataFolder);
    const QString dbFile = folder.filePath(QStringLiteral("content.db"));
    const QString alternatives = folder.filePath(QStringLiteral("alternate.txt"));
    const QString cache = folder.filePath(QStringLiteral("search.index"));
    if (!QFile::exists(dbFile)) {
        err << "vynctl: no catalogue in " << folder.path() << " (run vynctl sync first)\n";
        return ExitLocalProblem;
    }
    // Without an alternatives file the catalogue is still searchable; the
    // cache then records that none was used.
    const QByteArray alternativesName =
        QFile::exists(alternatives) ? QFile::encodeName(alternatives) : QByteArray();
    Catalogue h(vyn_db_open(QFile::encodeName(dbFile).constData(),
                            QFile::encodeName(cache).constData(),
                            alternativesName.isEmpty() ? nullptr : alternativesName.constData()));
    if (!h) {
        err << "vynctl: cannot open the catalogue " << dbFile << '\n';
        return ExitLocalProblem;
    }
    if (vyn_index_obsolete(h.get())) {
        if (!buildIndex(h.get(), err, showProgress)) {
            err << "vynctl: cannot build the search index of " << dbFile << '\n';
            return ExitLocalProblem;
        }
        // The results do not depend on the cache; a failed save only costs
        // the next search another build.  A running program's folder is
        // read, never written.
        const int rc =
            InstanceLock::holdsFolder(folder.absolutePath())
                ? 0
                : vyn_save_search_index_to_file(h.get(), QFile::encodeName(cache).constData());
        if (rc != 0)
            err << "vynctl: cannot save the search index to " << cache << " (" << rc << ")\n";
    }
    // Equal hits in the order the program gives them: by the history, the
    // favourites and the device's last top list of the same folder.
    HistoryStore history;
    SongPopularity popularity;
    if (rankByPopularity(folder)) {
        const QString historyFile = folder.filePath(QStringLiteral("history.db"));
        if (QFile::exists(historyFile) && !history.openReadOnly(historyFile))
            err << "vynctl: " << history.error() << " (searching without it)\n";
        popularity.setHistory(&history);
        popularity.setFavouritesFile(favouritesDatabasePath(folder.path()));
        popularity.setTopListFile(folder.filePath(QStringLiteral("toplist.txt")));
        vyn_media_db_set_popularity(h.get(), popularity.ranking());
    }
    // The application searches upper-cased text; so does vynctl.
    const QByteArray query = o.text.toUpper().toUtf8();
    Result result(vyn_search(h.get(), query.constData(), o.flags));
    if (!result) {
        err << "vynctl: out of memory\n";
        return ExitLocalProblem;
    }
    const int64_t *numbers = vyn_media_db_query_result_numbers(result.get());
    const uint64_t shown =
        o.limit > 0 ? qMin<uint64_t>(result->count, uint64_t(o.limit)) : result->count;
    for (uint64_t i = 0; i < shown; ++i) {
        if (!vyn_song_exists(h.get(), int(numbers[i])))
            continue;
        out << resultLine(vyn_song_info(h.get(), int(numbers[i])), o.json) << '\n';
    }
    out.flush();
    return ExitOk;
}

int vynCtlSearchMain(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        out << vynCtlUsage() << vynCtlSearchUsage();
        return ExitOk;
    }
    VynCtlSearchOptions options;
    QString error;
    if (!parseVynCtlSearchOptions(arguments, &options, &error)) {
        err << "vynctl: " << error << "\nTry 'vynctl --help'.\n";
        return ExitBadArgument;
    }
    return runVynCtlSearch(options, out, err, !options.json && isatty(STDERR_FILENO));
}

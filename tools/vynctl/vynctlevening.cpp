// The evening's records from the command line: the history and the
// songbook, through the same library the window uses.

#include "vynctlevening.h"

#include "vynctlargs.h"

#include "datafolder.h"
#include "historycsv.h"
#include "historyevenings.h"
#include "historystore.h"
#include "songbookentries.h"
#include "songbookwriter.h"
#include "vynctlsession.h"
#include "vynmediadb.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTime>

#include <memory>

namespace {

// Global options that take a value, so that their value is not taken for
// the command word.
const char *const globalValueOptions[] = {"--data", "--host", "--timeout", "--min-firmware"};

// What is left after the known options: the command word alone, or an
// error naming the first stray argument.
bool onlyCommandLeft(const QStringList &args, const QString &command, QString *error)
{
    // Every leftover word must equal the command, so a repeated command word passes. The first
    // word that does not match is named in the error, as an option if it starts with "--" and as
    // an argument otherwise.
    for (const QString &a : args) {
        if (a != command) {
            *error = a.startsWith(QLatin1String("--"))
                         ? QStringLiteral("unknown option \"%1\" for %2").arg(a, command)
                         : QStringLiteral("unexpected argument \"%1\" for %2").arg(a, command);
            return false;
        }
    }
    return true;
}

int badArgument(QTextStream &err, const QString &error)
{
    err << "vynctl: " << error << "\nTry 'vynctl --help'.\n";
    return ExitBadArgument;
}

// Gives zero and negative values plain, and prefixes positive ones with "+": 3 prints "+3", 0
// prints "0" and -2 prints "-2".
QString signedNumber(int n)
{
    return n > 0 ? QStringLiteral("+%1").arg(n) : QString::number(n);
}

// Lets a unique_ptr pass the catalogue handle to vyn_db_close on every exit from
// runVynCtlSongbook, and also on the explicit reset.
struct CatalogueCloser {
    void operator()(vyn_media_db_t *h) const { vyn_db_close(h); }
};

} // namespace

QString vynCtlCommandWord(const QStringList &arguments)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        bool skipValue = false;
        for (const char *name : globalValueOptions)
            skipValue = skipValue || a == QLatin1String(name);
        // Skips the value of a global option: ++i here plus the loop's ++i step over two words.
        // For "--data /x history" it returns "history". The "--data=/x" form starts with "--" and
        // is skipped as one word.
        if (skipValue)
            ++i;
        else if (!a.startsWith(QLatin1String("--")))
            return a;
    }
    return {};
}

int runVynCtlHistory(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QStringList args = arguments;
    // --csv may appear anywhere and more than once. Removing it first keeps it from reaching the
    // leftover check.
    const bool csv = args.removeAll(QStringLiteral("--csv")) > 0;
    QString folder;
    QString since;
    // The || stops at the first option without a value, but the message names both options.
    if (!takeValue(&args, QStringLiteral("data"), &folder) ||
        !takeValue(&args, QStringLiteral("since"), &since))
        return badArgument(err, QStringLiteral("--data and --since need a value"));
    QString error;
    if (!onlyCommandLeft(args, QStringLiteral("history"), &error))
        return badArgument(err, error);
    QDateTime from;
    // since stays null when --since was not given. In that case from stays a default QDateTime and
    // is passed to entries unchanged.
    if (!since.isNull()) {
        const QDate day = QDate::fromString(since, QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            return badArgument(
                err, QStringLiteral("--since must be a date as YYYY-MM-DD, not \"%1\"").arg(since));
        // The filter starts at the beginning of the given day in local time, so that whole day is
        // included.
        from = day.startOfDay();
    }
    // Only the program records the evenings; reading its history changes
    // nothing there.
    const QDir dir(folder.isEmpty() ? programDataFolderPath() : folder);
    HistoryStore store;
    if (!store.openReadOnly(dir.filePath(QStringLiteral("history.db")))) {
        err << "vynctl: " << store.error() << '\n';
        return ExitLocalProblem;
    }
    // The evenings below index into this vector through first and count, so it must stay unchanged
    // while they are printed.
    const QVector<HistoryEntry> plays = store.entries(from);
    if (csv) {
        out << QString::fromUtf8(historyCsv(plays));
        out.flush();
        return ExitOk;
    }
    // Each evening's header takes its time from the evening's first play, converted to local time.
    for (const HistoryEvening &evening : groupEvenings(plays)) {
        const QDateTime first = plays.at(evening.first).started.toLocalTime();
        out << "Evening of " << first.toString(QStringLiteral("yyyy-MM-dd HH:mm")) << ", "
            << evening.count << (evening.count == 1 ? " song\n" : " songs\n");
        // Prints the plays from first up to first + count. An empty singer shows as "-", and
        // completed plays show as "ended", the others as "stopped".
        for (int i = evening.first; i < evening.first + evening.count; ++i) {
            const HistoryEntry &e = plays.at(i);
            out << "  " << e.started.toLocalTime().toString(QStringLiteral("HH:mm")) << '\t'
                << e.number << '\t' << e.title << '\t' << e.artist << '\t'
                << (e.singer.isEmpty() ? QStringLiteral("-") : e.singer) << "\tkey "
                << signedNumber(e.key) << "\ttempo " << signedNumber(e.tempo) << '\t'
                << (e.completed ? "ended" : "stopped") << '\n';
        }
    }
    out.flush();
    return ExitOk;
}

int runVynCtlSongbook(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QStringList args = arguments;
    QString folder;
    QString path;
    QString by = QStringLiteral("artist");
    QString type = QStringLiteral("all");
    // by and type keep "artist" and "all" unless given, because takeValue writes them only when
    // the option is present.
    if (!takeValue(&args, QStringLiteral("data"), &folder) ||
        !takeValue(&args, QStringLiteral("out"), &path) ||
        !takeValue(&args, QStringLiteral("by"), &by) ||
        !takeValue(&args, QStringLiteral("type"), &type))
        return badArgument(err, QStringLiteral("--data, --out, --by and --type need a value"));
    QString error;
    if (!onlyCommandLeft(args, QStringLiteral("songbook"), &error))
        return badArgument(err, error);
    // The output path is checked and --by and --type are resolved before the data folder is
    // touched, so argument errors never depend on the files.
    if (path.isEmpty())
        return badArgument(err, QStringLiteral("songbook needs --out FILE.pdf"));
    SongbookWriter::Order order;
    if (by == QLatin1String("artist"))
        order = SongbookWriter::Order::Artist;
    else if (by == QLatin1String("title"))
        order = SongbookWriter::Order::Title;
    else if (by == QLatin1String("number"))
        order = SongbookWriter::Order::Number;
    else
        return badArgument(
            err, QStringLiteral("--by must be artist, title or number, not \"%1\"").arg(by));
    SongbookTypes types;
    if (type == QLatin1String("all"))
        types = SongbookTypes::All;
    else if (type == QLatin1String("midi"))
        types = SongbookTypes::Midi;
    else if (type == QLatin1String("live"))
        types = SongbookTypes::Live;
    else
        return badArgument(
            err, QStringLiteral("--type must be midi, live or all, not \"%1\"").arg(type));

    // The songbook reads the catalogue vynctl sync keeps in its own folder, unless --data names
    // another.
    const QDir dir(folder.isEmpty() ? dataFolderPath() : folder);
    const QString dbFile = dir.filePath(QStringLiteral("content.db"));
    if (!QFile::exists(dbFile)) {
        err << "vynctl: no catalogue in " << dir.path() << " (run vynctl sync first)\n";
        return ExitLocalProblem;
    }
    // The songbook needs no word index: the cache is named only because
    // opening takes one, and is neither built nor written here.
    const QByteArray cache = QFile::encodeName(dir.filePath(QStringLiteral("search.index")));
    // vyn_db_open's result goes straight into the unique_ptr, so a null result is caught by the
    // check below and nothing is left to close.
    std::unique_ptr<vyn_media_db_t, CatalogueCloser> catalogue(
        vyn_db_open(QFile::encodeName(dbFile).constData(), cache.constData(), nullptr));
    if (!catalogue) {
        err << "vynctl: cannot open the catalogue " << dbFile << '\n';
        return ExitLocalProblem;
    }
    QVector<SongbookEntry> songs = songbookEntries(catalogue.get(), types);
    // The catalogue is closed once the entries are read, before the writer starts laying out
    // pages.
    catalogue.reset();
    // The count is taken before songs is moved into the writer, because songs may be empty
    // afterwards.
    const int count = songs.size();
    SongbookWriter writer;
    if (!writer.write(path, std::move(songs), order)) {
        err << "vynctl: " << writer.error() << '\n';
        return ExitLocalProblem;
    }
    // The byte count comes from the file just written at path, read back from disk.
    out << path << ": " << count << " songs, " << writer.pageCount() << " pages, "
        << QFileInfo(path).size() << " bytes\n";
    out.flush();
    return ExitOk;
}

int vynCtlSongbookMain(int argc, char *argv[])
{
    // The offscreen platform is set only when QT_QPA_PLATFORM is empty, so a platform chosen by
    // the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The same application name as in main, so that paths derived from it match the other
    // commands.
    QCoreApplication::setApplicationName(QStringLiteral("vynctl"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runVynCtlSongbook(app.arguments().mid(1), out, err);
}

QString vynCtlEveningUsage()
{
    return QStringLiteral(
        "\n"
        "The evening's records (no device needed):\n"
        "  vynctl [--data DIR] history [--since YYYY-MM-DD] [--csv]\n"
        "  Prints the songs played, evening by evening (or as CSV), from history.db\n"
        "  (by default VYN Manager's, which only the program writes).\n"
        "  vynctl [--data DIR] songbook --out FILE.pdf [--by artist|title|number]\n"
        "         [--type midi|live|all]\n"
        "  Writes a printable songbook (A4, two columns) of the catalogue that\n"
        "  vynctl sync downloaded.\n");
}

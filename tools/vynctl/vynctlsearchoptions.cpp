// Command-line parsing of "vynctl search".  The flag word is built here the
// way the catalogue view composes it: fields, media types and one genre.

#include "vynctlsearchoptions.h"

#include "vynctlargs.h"

#include "vynmediadb.h"

#include <utility>

namespace {

// Options of vynctl that take a value, so that their value is not taken
// for the command word.
const char *const valueOptions[] = {
    "--data",  "--host", "--timeout", "--min-firmware", "--fields", "--type", "--genre",
    "--limit", "--key",  "--tempo",   "--melody",       "--lines",  "--count"};

// An exact name match against valueOptions. isVynCtlSearch uses it to skip the argument that
// follows such an option.
bool takesValue(const QString &option)
{
    for (const char *name : valueOptions) {
        if (option == QLatin1String(name))
            return true;
    }
    return false;
}

// ORs the bits of the first entry whose name matches into flags. An unknown word leaves flags
// unchanged and returns false. size must be the table's entry count.
bool lookUp(const std::pair<const char *, unsigned> *table, int size, const QString &word,
            unsigned *flags)
{
    for (int i = 0; i < size; ++i) {
        if (word == QLatin1String(table[i].first)) {
            *flags |= table[i].second;
            return true;
        }
    }
    return false;
}

// Takes --fields, --type, --genre and --limit out of args, then ORs one field set, one type set
// and one genre bit into o->flags. Absent options fall back to "all" and no limit.
bool readFlags(QStringList *args, VynCtlSearchOptions *o, QString *error)
{
    static const std::pair<const char *, unsigned> fields[] = {
        {"all", VYN_SEARCH_TEXT | VYN_SEARCH_TITLE | VYN_SEARCH_ARTIST | VYN_SEARCH_MOVIE},
        {"title", VYN_SEARCH_TITLE | VYN_SEARCH_MOVIE},
        {"singer", VYN_SEARCH_ARTIST},
        {"text", VYN_SEARCH_TEXT}};
    // Lossless recordings are live ones too (type 5), so "live" keeps them.
    static const std::pair<const char *, unsigned> types[] = {
        {"all", VYN_SEARCH_LIVE | VYN_SEARCH_MIDI | VYN_SEARCH_LOSSLESS},
        {"midi", VYN_SEARCH_MIDI},
        {"live", VYN_SEARCH_LIVE}};
    QString field = QStringLiteral("all");
    QString type = QStringLiteral("all");
    QString genre;
    QString limit;
    bool present = false;
    bool hasGenre = false;
    // The three options that have defaults share present, since only whether --genre was given
    // matters later.
    if (!takeValue(args, QStringLiteral("fields"), &field, &present) ||
        !takeValue(args, QStringLiteral("type"), &type, &present) ||
        !takeValue(args, QStringLiteral("genre"), &genre, &hasGenre) ||
        !takeValue(args, QStringLiteral("limit"), &limit, &present)) {
        *error = QStringLiteral("--fields, --type, --genre and --limit need a value");
        return false;
    }
    if (!lookUp(fields, 4, field, &o->flags)) {
        *error =
            QStringLiteral("--fields must be all, title, singer or text, not \"%1\"").arg(field);
        return false;
    }
    if (!lookUp(types, 3, type, &o->flags)) {
        *error = QStringLiteral("--type must be midi, live or all, not \"%1\"").arg(type);
        return false;
    }
    bool ok = true;
    // Without --genre, bit is -1 and ok stays true, which selects every genre. "--genre 3" gives
    // bit 3 and flag 1u << 3 = 8. "--genre x" fails toInt and sets ok to false.
    const int bit = hasGenre ? genre.toInt(&ok, 10) : -1;
    if (!ok || bit < -1 || bit > 11) {
        *error = QStringLiteral("--genre must be a genre bit from 0 to 11, not \"%1\"").arg(genre);
        return false;
    }
    o->flags |= bit < 0 ? unsigned(VYN_SEARCH_GENRE_ALL_MASK) : 1u << bit;
    // An absent --limit gives 0, meaning every result. ok then still holds true from the genre
    // check, so the test below passes.
    o->limit = limit.isEmpty() ? 0 : limit.toInt(&ok, 10);
    if (!ok || o->limit < 0) {
        *error = QStringLiteral("--limit must be a number of results, not \"%1\"").arg(limit);
        return false;
    }
    return true;
}

} // namespace

// Skips each value-taking option together with its value, and skips options such as --json. In
// "--data search status" the first "search" is a folder, so the command word is "status" and the
// answer is false. With no command word the answer is also false.
bool isVynCtlSearch(const QStringList &arguments)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (takesValue(a))
            ++i;
        else if (!a.startsWith(QLatin1String("--")))
            return a == QLatin1String("search");
    }
    return false;
}

// Order matters: --json and --data are removed first, then the search options. Anything still
// starting with "--" is unknown. What is left begins with the command word.
bool parseVynCtlSearchOptions(const QStringList &arguments, VynCtlSearchOptions *o, QString *error)
{
    QStringList args = arguments;
    o->json = args.removeAll(QStringLiteral("--json")) > 0;
    bool present = false;
    if (!takeValue(&args, QStringLiteral("data"), &o->dataFolder, &present)) {
        *error = QStringLiteral("--data needs a value");
        return false;
    }
    if (!readFlags(&args, o, error))
        return false;
    for (const QString &a : args) {
        if (a.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("unknown option \"%1\" for search").arg(a);
            return false;
        }
    }
    // What is left is the command word and the text; several words are one
    // text, as typed into the search field.
    args.removeFirst();
    // "search" alone leaves nothing, which is an error. An explicit "" argument stays as one empty
    // element, so the text is empty and the whole catalogue is listed.
    if (args.isEmpty()) {
        *error = QStringLiteral("search needs a text (\"\" lists the catalogue)");
        return false;
    }
    // "search red river" gives the text "red river".
    o->text = args.join(QLatin1Char(' '));
    return true;
}

QString vynCtlSearchUsage()
{
    return QStringLiteral(
        "\n"
        "Searching the downloaded catalogue (no device needed):\n"
        "  vynctl [--data DIR] search TEXT [--fields all|title|singer|text]\n"
        "         [--type midi|live|all] [--genre N] [--limit N] [--json]\n"
        "  TEXT is words, a song number, or \"\" for the whole catalogue.  Prints\n"
        "  number, title and artist of each result, best first.  Builds the word\n"
        "  index when search.index is missing or stale, and saves it (not in the\n"
        "  folder of a running VYN Manager, which is only read).  Equal hits come\n"
        "  in the order the program gives them: songs sung more and lately\n"
        "  (history.db), favourites and the device's top list (toplist.txt) first,\n"
        "  unless search/popularity is false in ip.ini.\n");
}

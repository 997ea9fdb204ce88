// Command-line parsing of vynctl.  Options may stand anywhere among the
// command's own arguments; every number is range-checked here.

#include "vynctloptions.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {

const char usageText[] =
    "Usage: vynctl --host IPv4 [--data DIR] [--timeout SEC] [--json]\n"
    "              [--min-firmware X.Y.Z] [--verbose] COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  status                     connect, print firmware, catalogue and state\n"
    "  sync [--force]             bring the catalogue files up to date\n"
    "  events [--count N]         print every device event until interrupted\n"
    "  play N [--key K] [--tempo T] [--melody M] [--lines 0|2|4]\n"
    "  reserve N [--key K] [--tempo T] [--melody M] [--lines 0|2|4] [--priority]\n"
    "  queue                      print the reserve list\n"
    "  move FROM TO | remove POS | clear\n"
    "  pause | stop | next\n"
    "  blacklist [add N... | remove N... | clear | on | off]\n"
    "  top | counter\n"
    "\n"
    "Key -6..6, tempo -7..7, melody 0..3 (default 2).  Positions count from 0;\n"
    "a move is sent one row at a time, as moves between neighbours.\n"
    "Exit codes: 0 done, 1 the device reported an error, 2 bad argument,\n"
    "3 device unreachable or connection lost, 4 firmware refused,\n"
    "5 catalogue synchronisation failed, 6 device not in karaoke mode,\n"
    "7 local data folder unusable, 8 data folder in use by a running VYN Manager.\n"
    "\n"
    "Data folder: vynctl keeps the catalogue, its checksums and the search index\n"
    "in a folder of its own (~/.local/share/vynctl), not in VYN Manager's.  With\n"
    "--data DIR it uses DIR, but never the folder of a running VYN Manager:\n"
    "the program has those files open.  history reads VYN Manager's folder.\n";

// Parses in base 10 only, so "0x10" fails. *value is written even when parsing fails.
bool toInt(const QString &text, int *value)
{
    bool ok = false;
    *value = text.toInt(&ok, 10);
    return ok;
}

bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

// Pulls "--name VALUE" or "--name=VALUE" out of the argument list.
class ArgumentReader
{
public:
    // Works on a copy of the arguments; each flag and value call removes what it recognises from
    // that copy.
    explicit ArgumentReader(const QStringList &arguments)
        : args(arguments)
    { }

    // Removes every copy of the flag, so "--json --json" counts once, and the flag is never seen
    // again as an unknown option.
    bool flag(const QString &name) { return args.removeAll(QStringLiteral("--") + name) > 0; }

    // Returns false when the option is there without a value.  Given more
    // than once, the last one counts, as scripts append to a base command.
    bool value(const QString &name, QString *out, bool *present)
    {
        // *present is reset on each call, so a caller can reuse one variable across options and
        // still get the answer for this option only.
        const QString option = QStringLiteral("--") + name;
        *present = false;
        for (int i = 0; i < args.size();) {
            if (args[i] == option) {
                if (i + 1 >= args.size())
                    return false;
                *out = args[i + 1];
                // The value is removed before the option itself, because removing the option first
                // would shift the value down to index i.
                args.removeAt(i + 1);
                args.removeAt(i);
                *present = true;
            } else if (args[i].startsWith(option + QLatin1Char('='))) {
                *out = args[i].mid(option.size() + 1);
                args.removeAt(i);
                *present = true;
            } else {
                ++i;
            }
        }
        return true;
    }

    QStringList rest() const { return args; }

private:
    QStringList args;
};

// One numeric option: where its value goes and the inclusive range it must lie in.
struct IntOption {
    const char *name;
    int *target;
    int low;
    int high;
};

// Options are read in table order and the first error ends the read. A target is written only when
// its option is present and valid, so absent options keep the caller's defaults.
bool readIntOptions(ArgumentReader &reader, const std::vector<IntOption> &table, QString *error)
{
    for (const IntOption &o : table) {
        QString text;
        bool present = false;
        const QString name = QLatin1String(o.name);
        if (!reader.value(name, &text, &present)) {
            *error = QStringLiteral("--%1 needs a value").arg(name);
            return false;
        }
        if (!present)
            continue;
        int v = 0;
        if (!toInt(text, &v) || !inRange(v, o.low, o.high)) {
            *error = QStringLiteral("--%1 must be a number from %2 to %3, not \"%4\"")
                         .arg(name)
                         .arg(o.low)
                         .arg(o.high)
                         .arg(text);
            return false;
        }
        *o.target = v;
    }
    return true;
}

// Fills version in place. A part too large for an int fails on toInt and leaves earlier parts
// already written, but the caller then reports an error.
bool parseFirmware(const QString &text, int version[3])
{
    // The anchors and \d+ reject signs, spaces and any number of parts other than three, so "3.1"
    // fails and "3.1.0" passes.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)\\.(\\d+)\\.(\\d+)$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    for (int i = 0; i < 3; ++i) {
        if (!toInt(m.captured(i + 1), &version[i]))
            return false;
    }
    return true;
}

// Song numbers must be 1 or more; "0" and "-4" are refused.
bool parseSongNumber(const QString &text, int *song)
{
    return toInt(text, song) && *song > 0;
}

// Checks the words after the command word, which is words[0]. Options such as --key were already
// removed globally, so they are accepted silently for any command, for example "status --key 3".
bool parseCommandArguments(const QStringList &words, VynCtlOptions *o, QString *error)
{
    const QString &command = o->command;
    const QStringList args = words.mid(1);
    // Compares only the number of words after the command and reports the expected and actual
    // counts, for example "move takes 2 argument(s), got 1".
    auto expectCount = [&](int n) {
        if (args.size() == n)
            return true;
        *error =
            QStringLiteral("%1 takes %2 argument(s), got %3").arg(command).arg(n).arg(args.size());
        return false;
    };

    if (command == QLatin1String("play") || command == QLatin1String("reserve")) {
        if (!expectCount(1))
            return false;
        if (!parseSongNumber(args[0], &o->song)) {
            *error =
                QStringLiteral("song number must be a positive number, not \"%1\"").arg(args[0]);
            return false;
        }
        return true;
    }
    if (command == QLatin1String("move")) {
        if (!expectCount(2))
            return false;
        // Both positions must be integers of 0 or more. Their relation to the list length cannot
        // be known here, so it is not checked.
        if (!toInt(args[0], &o->from) || !toInt(args[1], &o->to) || o->from < 0 || o->to < 0) {
            *error = QStringLiteral("move needs two positions counted from 0");
            return false;
        }
        return true;
    }
    if (command == QLatin1String("remove")) {
        if (!expectCount(1))
            return false;
        if (!toInt(args[0], &o->from) || o->from < 0) {
            *error =
                QStringLiteral("remove needs a position counted from 0, not \"%1\"").arg(args[0]);
            return false;
        }
        return true;
    }
    if (command == QLatin1String("blacklist")) {
        // A bare "blacklist" is valid and leaves blacklistAction as it was.
        if (args.isEmpty())
            return true;
        o->blacklistAction = args[0];
        const QStringList rest = args.mid(1);
        if (o->blacklistAction == QLatin1String("add") ||
            o->blacklistAction == QLatin1String("remove")) {
            if (rest.isEmpty()) {
                *error = QStringLiteral("blacklist %1 needs song numbers").arg(o->blacklistAction);
                return false;
            }
            for (const QString &n : rest) {
                int song = 0;
                if (!parseSongNumber(n, &song)) {
                    *error =
                        QStringLiteral("song number must be a positive number, not \"%1\"").arg(n);
                    return false;
                }
                // Numbers are appended in the order given, and duplicates are kept.
                o->numbers.push_back(song);
            }
            return true;
        }
        if (o->blacklistAction == QLatin1String("clear") ||
            o->blacklistAction == QLatin1String("on") ||
            o->blacklistAction == QLatin1String("off")) {
            if (rest.isEmpty())
                return true;
            *error =
                QStringLiteral("blacklist %1 takes no further argument").arg(o->blacklistAction);
            return false;
        }
        *error = QStringLiteral("unknown blacklist action \"%1\"").arg(o->blacklistAction);
        return false;
    }
    // Commands that take no arguments. The top-level "clear" is listed here, separately from
    // "blacklist clear" above.
    static const QStringList bare = {QStringLiteral("status"), QStringLiteral("sync"),
                                     QStringLiteral("events"), QStringLiteral("queue"),
                                     QStringLiteral("clear"),  QStringLiteral("pause"),
                                     QStringLiteral("stop"),   QStringLiteral("next"),
                                     QStringLiteral("top"),    QStringLiteral("counter")};
    if (bare.contains(command))
        return expectCount(0);
    *error = QStringLiteral("unknown command \"%1\"").arg(command);
    return false;
}

} // namespace

QString vynCtlUsage()
{
    return QString::fromLatin1(usageText);
}

bool parseVynCtlOptions(const QStringList &arguments, VynCtlOptions *o, QString *error,
                        bool *helpRequested)
{
    ArgumentReader reader(arguments);
    // Both help flags are removed before anything else is checked, so a help request succeeds even
    // with otherwise bad arguments. In that case o is left unfilled.
    const bool longHelp = reader.flag(QStringLiteral("help"));
    const bool shortHelp = reader.flag(QStringLiteral("h"));
    *helpRequested = longHelp || shortHelp;
    if (*helpRequested)
        return true;

    // Flags are pulled out before the value options, so a flag never ends up taken as some
    // option's value.
    o->json = reader.flag(QStringLiteral("json"));
    o->verbose = reader.flag(QStringLiteral("verbose"));
    o->priority = reader.flag(QStringLiteral("priority"));
    o->force = reader.flag(QStringLiteral("force"));

    bool present = false;
    QString text;
    // One present variable serves both calls; only whether the value is missing matters here.
    if (!reader.value(QStringLiteral("host"), &o->host, &present) ||
        !reader.value(QStringLiteral("data"), &o->dataFolder, &present)) {
        *error = QStringLiteral("--host and --data need a value");
        return false;
    }
    if (!reader.value(QStringLiteral("min-firmware"), &text, &present)) {
        *error = QStringLiteral("--min-firmware needs a value");
        return false;
    }
    if (present) {
        if (!parseFirmware(text, o->minimumFirmware)) {
            *error = QStringLiteral("--min-firmware must look like 3.1.0, not \"%1\"").arg(text);
            return false;
        }
        // The flag is set only after all three parts have parsed.
        o->hasMinimumFirmware = true;
    }

    // Starting from the existing timeoutMs keeps its value when --timeout is absent. Any part
    // below a whole second is dropped on the way back.
    int timeoutSeconds = o->timeoutMs / 1000;
    int lines = 0;
    const std::vector<IntOption> numbers = {
        {"timeout", &timeoutSeconds, 1, 3600},
        {"key", &o->key, -6, 6},
        {"tempo", &o->tempo, -7, 7},
        {"melody", &o->melody, 0, 3},
        {"lines", &lines, 0, 4},
        {"count", &o->eventCount, 1, 1000000},
    };
    if (!readIntOptions(reader, numbers, error))
        return false;
    o->timeoutMs = timeoutSeconds * 1000;
    // The table range 0..4 still lets 1 and 3 through, so this check refuses them.
    if (lines != 0 && lines != 2 && lines != 4) {
        *error = QStringLiteral("--lines must be 0, 2 or 4, not %1").arg(lines);
        return false;
    }
    o->lines = LineCountOptionFromInt(lines);

    const QStringList words = reader.rest();
    // Every known option has been removed by now, so any word still starting with "--" is unknown.
    // A word such as "-3" is kept as an ordinary word.
    for (const QString &w : words) {
        // Negative numbers are not options; nothing here takes one as an argument.
        if (w.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("unknown option \"%1\"").arg(w);
            return false;
        }
    }
    if (o->host.isEmpty()) {
        *error = QStringLiteral("--host is required (the device's IPv4 address)");
        return false;
    }
    // Only a single IPv4 address: vynctl never broadcasts.
    const QHostAddress address(o->host);
    // Requiring exactly three dots keeps only four-part dotted text, on top of QHostAddress's own
    // IPv4 check.
    if (address.isNull() || address.protocol() != QAbstractSocket::IPv4Protocol ||
        o->host.count(QLatin1Char('.')) != 3) {
        *error = QStringLiteral("--host must be an IPv4 address, not \"%1\"").arg(o->host);
        return false;
    }
    // One device at one address: group and broadcast addresses would reach
    // every machine of a network.
    const quint32 ip4 = address.toIPv4Address();
    if (address.isMulticast() || (ip4 & 0xFFu) == 0xFFu || (ip4 >> 24) == 0) {
        *error =
            QStringLiteral("--host must be the address of one device, not \"%1\"").arg(o->host);
        return false;
    }
    // The host is checked before the command, so a missing or bad --host is reported even when no
    // command was given.
    if (words.isEmpty()) {
        *error = QStringLiteral("no command given");
        return false;
    }
    o->command = words.first();
    // The command word is set on o before parsing, because parseCommandArguments reads it back
    // from o->command.
    return parseCommandArguments(words, o, error);
}

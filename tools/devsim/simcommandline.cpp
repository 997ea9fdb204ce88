/*
 * Turns the program's arguments into a SimCommandLine. Options left out keep the defaults already
 * in SimOptions, value options are checked for form and range, and the first bad one ends parsing
 * with a message in *error. QCommandLineParser is driven with parse() rather than process(), so
 * neither a bad argument nor --help ends the program; the caller decides from the return value and
 * helpShown. Integer options go through one table of names and inclusive bounds. They are read
 * into qint64 locals and copied into the narrower option fields only after every one has passed.
 */
#include "simcommandline.h"

#include <QCommandLineParser>

#include <cstdio>

namespace {

// Printed above the option list by --help. It also documents the log line format and the control
// command replies, so it has to change along with them.
const char kDescription[] =
    "Simulated VYN karaoke device: answers discovery on UDP 2201 and serves the\n"
    "control protocol on TCP 2202 of the --bind address, with the content.db and\n"
    "alternate.txt of the data folder (generated first when missing).\n"
    "\n"
    "The log has one line per received line: the UTC time as\n"
    "yyyy-MM-ddTHH:mm:ss.zzz, one space, the line without its CR LF.  Each\n"
    "background music fetch adds one line when it ends, in the same form:\n"
    "  bga-received N bytes sha1=HEX reads=R   the stream came to its end\n"
    "  bga-aborted N bytes sha1=HEX reads=R    left by bga-stop or the next URL\n"
    "  bga-failed N bytes sha1=HEX reads=R error TEXT\n"
    "\n"
    "bga-play-url takes only tcp://A.B.C.D:PORT with a 127.x.x.x address or the\n"
    "address of the connection that sent it, and fetches from the --bind address.\n"
    "\n"
    "Control commands, one per line on standard input or on a --control\n"
    "connection, each answered with \"ok\" or \"error TEXT\":\n"
    "  drop                 close every control connection now\n"
    "  silent               stop sending anything and ignore input (discovery too)\n"
    "  resume               end silence\n"
    "  send LINE            send LINE and CR LF on every connection\n"
    "  drop-after-bytes N   drop the next catalogue transfer after N bytes\n"
    "  overrun N            send N bytes more than announced in the next catalogue transfer\n"
    "  stall-sync-after N   stop sending after N bytes of the next catalogue transfer\n"
    "                       and keep the connection open\n"
    "  mute-handshake on|off  stop or start answering new lines on control connections\n"
    "  karaoke on|off       leave or enter the non-karaoke mode\n"
    "  swap-long-moves on|off  take a reserve-move across several rows as a swap\n"
    "                       of the two rows, or as the move it is\n"
    "  reload               re-read the data folder and its checksums\n"
    "  bga-status           \"ok bga STATE BYTES SHA1|- volume=V reads=R fetch=WORD\"\n"
    "                       (STATE stopped, playing or paused; WORD none, connecting,\n"
    "                       receiving, received, aborted or failed)\n"
    "  quit                 exit";

// One integer option: its long name without the dashes, and the lowest and highest values it
// accepts, both inclusive.
struct IntOption {
    const char *name;
    qint64 lo;
    qint64 hi;
};

// Leaves *out untouched and succeeds when the option is absent, so *out must already hold the
// default. On a bad value it fails with a message that names the bounds.
bool readNumber(const QCommandLineParser &parser, const IntOption &o, qint64 *out, QString *error)
{
    if (!parser.isSet(QLatin1String(o.name)))
        return true;
    bool ok = false;
    // Base 0 takes C-style prefixes, so --protocol-version 0x00030005 reads as hexadecimal. Text
    // that is not a whole number sets ok to false.
    const qint64 value = parser.value(QLatin1String(o.name)).toLongLong(&ok, 0);
    // Out-of-range and unreadable values get the same message. With --control 0 or --control 70000
    // the message reads "--control must be a number from 1 to 65535".
    if (!ok || value < o.lo || value > o.hi) {
        *error = QStringLiteral("--%1 must be a number from %2 to %3")
                     .arg(QLatin1String(o.name))
                     .arg(o.lo)
                     .arg(o.hi);
        return false;
    }
    *out = value;
    return true;
}

bool readFirmware(const QString &text, SimOptions *o)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;
    // Pointers to the three fields let one loop fill them in the order of the parts.
    int *fields[] = {&o->firmwareMajor, &o->firmwareMinor, &o->firmwarePatch};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        *fields[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool parseSimCommandLine(const QStringList &arguments, SimCommandLine *out, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    // Kept so the help flag can be tested after parse(), which does not act on it the way
    // process() would.
    const QCommandLineOption help = parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("bind"), QStringLiteral("Address to serve on (default 127.0.0.1)."),
         QStringLiteral("IP")},
        {QStringLiteral("data"),
         QStringLiteral("Data folder with content.db and alternate.txt (devsim-data)."),
         QStringLiteral("DIR")},
        {QStringLiteral("songs"),
         QStringLiteral("Songs to generate when the folder has none (30000)."),
         QStringLiteral("N")},
        {QStringLiteral("seed"), QStringLiteral("Seed of generated catalogues (1)."),
         QStringLiteral("N")},
        {QStringLiteral("generate"),
         QStringLiteral("Only write a catalogue of N songs to --out, then exit."),
         QStringLiteral("N")},
        {QStringLiteral("out"), QStringLiteral("Folder for --generate."), QStringLiteral("DIR")},
        {QStringLiteral("lyrics-table"),
         QStringLiteral("Lyrics table of generated catalogues: keyed or plain (plain: no key, a "
                        "few later duplicate rows)."),
         QStringLiteral("KIND")},
        {QStringLiteral("protocol-version"),
         QStringLiteral("Protocol version of discovery replies (0x00030005)."),
         QStringLiteral("X")},
        {QStringLiteral("firmware"), QStringLiteral("Firmware version (3.4.0)."),
         QStringLiteral("X.Y.Z")},
        {QStringLiteral("time-scale"), QStringLiteral("Real seconds per song second (1.0)."),
         QStringLiteral("F")},
        {QStringLiteral("state-interval"),
         QStringLiteral("Milliseconds between player-state notifications (1000)."),
         QStringLiteral("MS")},
        {QStringLiteral("not-karaoke"), QStringLiteral("Deny player and reserve commands.")},
        {QStringLiteral("log"),
         QStringLiteral("Append every received line, time-stamped, to FILE."),
         QStringLiteral("FILE")},
        {QStringLiteral("control"), QStringLiteral("Also take control commands on this TCP port."),
         QStringLiteral("PORT")},
        {QStringLiteral("drop-after-bytes"),
         QStringLiteral("Drop the first catalogue transfer after N bytes."), QStringLiteral("N")},
        {QStringLiteral("overrun"),
         QStringLiteral("Send N bytes more than announced in the first catalogue transfer."),
         QStringLiteral("N")},
        {QStringLiteral("stall-sync-after"),
         QStringLiteral("Stop sending after N bytes of the first catalogue transfer, keeping the "
                        "connection open."),
         QStringLiteral("N")},
        {QStringLiteral("mute-handshake"),
         QStringLiteral("Accept control connections and never answer on them.")},
        {QStringLiteral("sync-pace"),
         QStringLiteral("Send catalogue transfers in 4 KiB pieces MS apart (0)."),
         QStringLiteral("MS")},
        {QStringLiteral("silent-after"),
         QStringLiteral("Go silent S seconds after the first subscription."), QStringLiteral("S")},
        {QStringLiteral("malformed"),
         QStringLiteral("Mix malformed lines, and once a huge one, into notifications.")},
        {QStringLiteral("huge-line"),
         QStringLiteral("Length of the huge line of --malformed (4 MiB; 0: none)."),
         QStringLiteral("BYTES")},
        {QStringLiteral("split-random"),
         QStringLiteral("Split lines sent to subscribers at random, with small delays."),
         QStringLiteral("SEED")},
        {QStringLiteral("reply-delay"),
         QStringLiteral("Delay everything sent on control connections by MS."),
         QStringLiteral("MS")},
        {QStringLiteral("swap-long-moves"),
         QStringLiteral("Take a reserve-move between rows that are not neighbours as a swap of "
                        "the two rows (moves between neighbours are the same either way).")},
    });
    // Unknown options and missing option values fail here, before any field of *out is touched.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    // The help text goes to standard output and the call succeeds with nothing else read, so the
    // caller must check helpShown before starting the device.
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        out->helpShown = true;
        return true;
    }
    // Every setting is an option, so any bare word is an error.
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first());
        return false;
    }

    SimOptions &o = out->options;
    // The default bind address is replaced only when --bind is given. A value that QHostAddress
    // cannot read, such as a host name, is rejected.
    if (parser.isSet(QStringLiteral("bind")) &&
        !o.bind.setAddress(parser.value(QStringLiteral("bind")))) {
        *error = QStringLiteral("--bind needs an IP address");
        return false;
    }
    if (parser.isSet(QStringLiteral("data")))
        o.dataDir = parser.value(QStringLiteral("data"));
    if (parser.isSet(QStringLiteral("log")))
        o.logFile = parser.value(QStringLiteral("log"));
    if (parser.isSet(QStringLiteral("firmware")) &&
        !readFirmware(parser.value(QStringLiteral("firmware")), &o)) {
        *error = QStringLiteral("--firmware needs MAJOR.MINOR.PATCH");
        return false;
    }
    // The value must parse as a double, be above zero and be at most 1000. Writing the test as !(x
    // > 0) also rejects NaN, because every comparison with NaN is false.
    if (parser.isSet(QStringLiteral("time-scale"))) {
        bool ok = false;
        o.timeScale = parser.value(QStringLiteral("time-scale")).toDouble(&ok);
        if (!ok || !(o.timeScale > 0) || o.timeScale > 1000) {
            *error = QStringLiteral("--time-scale must be a positive number");
            return false;
        }
    }
    // The flags are assigned whether or not they are set, so an absent flag always ends up false,
    // whatever SimOptions starts with.
    o.notKaraoke = parser.isSet(QStringLiteral("not-karaoke"));
    o.malformed = parser.isSet(QStringLiteral("malformed"));
    o.muteHandshake = parser.isSet(QStringLiteral("mute-handshake"));
    o.splitRandom = parser.isSet(QStringLiteral("split-random"));
    o.swapLongMoves = parser.isSet(QStringLiteral("swap-long-moves"));
    if (parser.isSet(QStringLiteral("out")))
        out->generateDir = parser.value(QStringLiteral("out"));
    // Only the exact words "keyed" and "plain" are accepted. Without the option the default lyrics
    // table of SimOptions stays.
    if (parser.isSet(QStringLiteral("lyrics-table"))) {
        const QString kind = parser.value(QStringLiteral("lyrics-table"));
        if (kind == QLatin1String("keyed")) {
            o.lyricsTable = catgen::LyricsTable::Keyed;
        } else if (kind == QLatin1String("plain")) {
            o.lyricsTable = catgen::LyricsTable::Plain;
        } else {
            *error = QStringLiteral("--lyrics-table must be keyed or plain");
            return false;
        }
    }

    // Each local starts at its current field value, so an option left out keeps the default.
    // control, split and generate start at 0, which leaves the control port, the split seed and
    // generation off.
    qint64 songs = o.songs, seed = o.seed, version = o.protocolVersion,
           interval = o.stateIntervalMs;
    qint64 control = 0, drop = o.dropAfterBytes, overrun = o.overrun, silent = o.silentAfterSec;
    qint64 split = 0, delay = o.replyDelayMs, generate = 0, huge = o.hugeLineBytes;
    qint64 stall = o.stallSyncAfter, pace = o.syncPaceMs;
    // Used as the upper bound of the options that end up in quint32 fields.
    const qint64 maxU32 = 0xFFFFFFFFLL;
    // Pairs each option's bounds with the local it fills. The bounds also keep every later
    // narrowing cast in range: huge-line's top of 256 << 20 (268435456) still fits in an int.
    const struct {
        IntOption option;
        qint64 *value;
    } numbers[] = {
        {{"songs", 1, 262143}, &songs},
        {{"seed", 0, maxU32}, &seed},
        {{"protocol-version", 0, maxU32}, &version},
        {{"state-interval", 10, 3600000}, &interval},
        {{"control", 1, 65535}, &control},
        {{"drop-after-bytes", 0, maxU32}, &drop},
        {{"overrun", 0, 1 << 24}, &overrun},
        {{"silent-after", 0, 86400}, &silent},
        {{"split-random", 0, maxU32}, &split},
        {{"reply-delay", 0, 600000}, &delay},
        {{"generate", 1, 262143}, &generate},
        {{"huge-line", 0, 256 << 20}, &huge},
        {{"stall-sync-after", 0, maxU32}, &stall},
        {{"sync-pace", 0, 60000}, &pace},
    };
    // Stops at the first bad option in table order, so only that error is reported. Locals filled
    // before it are thrown away with the failed parse.
    for (const auto &n : numbers) {
        if (!readNumber(parser, n.option, n.value, error))
            return false;
    }
    // These casts cannot wrap, because readNumber has already held each value within its bounds.
    o.songs = int(songs);
    o.seed = quint32(seed);
    o.protocolVersion = quint32(version);
    o.stateIntervalMs = int(interval);
    o.controlPort = quint16(control);
    o.dropAfterBytes = drop;
    o.overrun = overrun;
    o.silentAfterSec = int(silent);
    o.splitSeed = quint32(split);
    o.replyDelayMs = int(delay);
    o.hugeLineBytes = int(huge);
    o.stallSyncAfter = stall;
    o.syncPaceMs = int(pace);
    out->generateSongs = int(generate);
    // This check runs after all numbers are read. A --generate whose value is out of range is
    // therefore reported before a missing --out.
    if (out->generateSongs > 0 && out->generateDir.isEmpty()) {
        *error = QStringLiteral("--generate needs --out DIR");
        return false;
    }
    return true;
}

// The steps of one vynctl run.

#include "vynctlsession.h"

#include "datafolder.h"
#include "instancelock.h"
#include "vynapi.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QTextCodec>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Written only by onInterrupt. volatile sig_atomic_t makes the handler's write visible to the wait
// conditions that read it.
volatile std::sig_atomic_t interrupted = 0;

// How often a wait looks at its condition and at an interrupt.  The device
// adapter's own pump wakes the loop about as often; in between the process
// sleeps.
const int checkIntervalMs = 20;

// Only sets the flag. The waits notice it within checkIntervalMs, and then the session ends
// through its normal paths.
void onInterrupt(int)
{
    interrupted = 1;
}

// Uses the Qt meta-enum key of the Error value, and falls back to the plain number when the value
// has no key.
QString errorKindName(VynDeviceControl::Error error)
{
    const QMetaEnum e = QMetaEnum::fromType<VynDeviceControl::Error>();
    const char *name = e.valueToKey(error);
    return name ? QString::fromLatin1(name) : QString::number(error);
}

// Number of songs in a catalogue file, -1 when it cannot be read.
int catalogueSongCount(const QString &path)
{
    // A missing file gives -1 before SQLite is involved at all.
    if (!QFileInfo::exists(path))
        return -1;
    sqlite3 *db = nullptr;
    int count = -1;
    // Opened read-only so a status run never alters the catalogue. count(num) counts the rows
    // whose num is not null.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(num) FROM media_info;", -1, &stmt, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            count = sqlite3_column_int(stmt, 0);
        // Finalizing a null statement does nothing. Closing is done even after a failed open,
        // because sqlite3_open_v2 can still return a handle that must be released.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return count;
}

} // namespace

// UTF-8 codecs make titles print the same whatever the locale. The handlers let SIGINT and SIGTERM
// end any wait instead of killing the process mid-command.
VynCtlSession::VynCtlSession(const VynCtlOptions &options)
    : o(options)
    , out(stdout)
    , err(stderr)
{
    out.setCodec(QTextCodec::codecForName("UTF-8"));
    err.setCodec(QTextCodec::codecForName("UTF-8"));
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
}

VynCtlSession::~VynCtlSession() = default;

int VynCtlSession::run()
{
    // vynctl keeps its files in a folder of its own unless told otherwise,
    // and never writes into the folder of a running program: the window
    // has those files open and rewrites them itself.
    const QString folder =
        QDir(o.dataFolder.isEmpty() ? dataFolderPath() : o.dataFolder).absolutePath();
    if (InstanceLock::holdsFolder(folder))
        return fail(ExitFolderInUse,
                    QStringLiteral("the data folder %1 belongs to a running VYN Manager; "
                                   "close it or give vynctl another folder with --data")
                        .arg(folder));
    // The device control is created only after the folder check, so a refused folder is never
    // opened.
    device = std::make_unique<VynDeviceControl>(folder);
    // The folder of the catalogue file, which is where the device control writes, is the one
    // created and cleaned for --force.
    const QString dataDir = QFileInfo(device->dbFilePath()).absolutePath();
    if (!QDir().mkpath(dataDir))
        return fail(ExitLocalProblem,
                    QStringLiteral("cannot create the data folder %1").arg(dataDir));

    if (o.command == QLatin1String("sync") && o.force) {
        // Without a checksum file nothing is current, whatever checksum the
        // device announces, so both files come again.
        for (const char *name : {"db.crc", "alternate.crc"})
            QFile::remove(QDir(dataDir).filePath(QLatin1String(name)));
    }

    // The handlers are connected before connect() so that no early signal is missed. The events
    // printer is attached before reachDevice, so the connection and firmware events of the connect
    // itself are printed too.
    watchDevice();
    if (o.command == QLatin1String("events"))
        attachEventPrinter();
    if (!reachDevice())
        return failFromDeviceError();
    const int code = runCommand();
    // Disconnects whatever the command returned, once it has finished.
    device->disconnect();
    return code;
}

// Every handler here only stores what it saw in members. Commands read those members after a wait,
// so they can compare a value before and after a request.
void VynCtlSession::watchDevice()
{
    VynDeviceControl *dev = device.get();
    QObject::connect(dev, &VynDeviceControl::connectionStateChanged, this,
                     [this] { online = device->state() == VYN_STATE_ONLINE; });
    QObject::connect(dev, &VynDeviceControl::errorOccurred, this, &VynCtlSession::onErrorOccurred);
    QObject::connect(dev, &VynDeviceControl::fwInfoAvailable, this, [this] {
        // Setting deviceFailed ends the current wait, and firmwareRefused makes
        // failFromDeviceError report the versions instead of a generic error.
        if (firmwareTooOld(device->fwinfo())) {
            // Leave before the catalogue is touched.
            firmwareRefused = true;
            deviceFailed = true;
            device->disconnect();
        }
    });
    QObject::connect(dev, &VynDeviceControl::databaseDownloadStarted, this,
                     [this] { downloadStarted = true; });
    QObject::connect(dev, &VynDeviceControl::databaseDownloadProgress, this,
                     [this](int current, int total) {
                         // Kept whether or not a bar is drawn, because the sync record reports the
                         // byte count.
                         downloadedBytes = current;
                         if (progressOnTerminal)
                             drawProgress(current, total);
                     });
    QObject::connect(dev, &VynDeviceControl::queueReported, this,
                     [this](const QueueEntries &list) {
                         lastQueue = list;
                         // A count rather than a flag lets sendAndShowQueue tell a new report from
                         // one that came earlier.
                         ++queueReports;
                     });
    QObject::connect(dev, &VynDeviceControl::songCounterChanged, this, [this](int value) {
        lastCounter = value;
        ++counterReplies;
    });
    QObject::connect(dev, &VynDeviceControl::topListChanged, this,
                     [this](const std::vector<int> &numbers) {
                         lastTop = numbers;
                         topSeen = true;
                     });
    QObject::connect(dev, &VynDeviceControl::blackListChanged, this,
                     [this](const std::vector<int> &numbers) {
                         lastBlackList = numbers;
                         blackListSeen = true;
                     });
    QObject::connect(dev, &VynDeviceControl::blackListStateChanged, this, [this](bool enabled) {
        blackListEnabled = enabled;
        blackListStateSeen = true;
    });
}

void VynCtlSession::onErrorOccurred()
{
    const int code = device->errorCode();
    // The device refusing a command is an answer about that command; the
    // session goes on and ends with a non-zero code.
    if (code == VYN_ERR_DEVICE || code == VYN_ERR_NOT_KARAOKE_MODE) {
        ++deviceErrors;
        // In events mode the refusal is not printed here, because the event printer shows it as an
        // error record.
        if (o.command != QLatin1String("events")) {
            const QString description = device->errorDescription();
            const char *meaning = vyn_strerror(code);
            err << "vynctl: the device refused a command (" << code << "): "
                << (description.isEmpty() ? QString::fromUtf8(meaning ? meaning : "") : description)
                << '\n';
            err.flush();
        }
        return;
    }
    // Any other error ends every wait through deviceFailed.
    deviceFailed = true;
}

// The client's comparison, the one the program uses too.
bool VynCtlSession::firmwareTooOld(const VynFwInfo &fw) const
{
    // Without --min-firmware every version is accepted.
    if (!o.hasMinimumFirmware)
        return false;
    const vyn_fw_version_t found = {fw.major, fw.minor, fw.patch};
    const vyn_fw_version_t minimum = {o.minimumFirmware[0], o.minimumFirmware[1],
                                      o.minimumFirmware[2]};
    // A negative result means the device's version is the lower one. For example, 1.2.9 against a
    // minimum of 1.3.0 is refused.
    return vyn_fw_version_compare(&found, &minimum) < 0;
}

bool VynCtlSession::reachDevice()
{
    device->setIpAddress(o.host);
    // Set before connect() because the catalogue download can start while connecting. The bar goes
    // only to a terminal and never with --json.
    progressOnTerminal = o.command == QLatin1String("sync") && !o.json && isatty(STDERR_FILENO);
    device->connect();
    return waitUntil([this] { return online; }, o.timeoutMs);
}

bool VynCtlSession::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    // The wait also stops on a device failure or an interrupt, but the result is done() alone.
    // Callers then look at deviceFailed and interrupted to learn why it returned false.
    runUntil([this, &done] { return done() || deviceFailed || interrupted; }, timeoutMs);
    return done();
}

// processEvents(WaitForMoreEvents, ms) does not wait: with a time limit the
// flag is ignored and the call returns as soon as nothing is pending, so a
// loop of it keeps a core busy for as long as the device stays silent.  An
// event loop sleeps until a timer or a socket wakes it.
void VynCtlSession::runUntil(const std::function<bool()> &stop, int timeoutMs)
{
    // A condition that already holds returns at once, without building a loop or timers.
    if (stop())
        return;
    QEventLoop loop;
    QTimer check;
    check.setInterval(checkIntervalMs);
    // The stop condition is polled every checkIntervalMs (20 ms), and the loop quits as soon as it
    // holds.
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (stop())
            loop.quit();
    });
    check.start();
    QTimer deadline;
    // A coarse timer may fire 5 % early: a timeout of 10 s would end at 9.5.
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A negative timeout starts no deadline, so only stop() ends the loop. events relies on this.
    if (timeoutMs >= 0)
        deadline.start(timeoutMs);
    loop.exec();
}

// Sends a song-counter query and waits for a reply or a refusal that arrives after it. The counts
// are taken first, so replies that came earlier do not count. Returns false when the query cannot
// be sent or the timeout passes.
bool VynCtlSession::settle()
{
    const int before = counterReplies;
    const int errorsBefore = deviceErrors;
    if (device->querySongCounter() != 0)
        return false;
    // A device that refuses commands may refuse the request too.
    return waitUntil(
        [this, before, errorsBefore] {
            return counterReplies > before || deviceErrors > errorsBefore;
        },
        o.timeoutMs);
}

int VynCtlSession::fail(int exitCode, const QString &message)
{
    // The newline ends a progress line drawn with '\r', so the message does not overwrite the bar.
    if (progressOnTerminal)
        err << '\n';
    err << "vynctl: " << message << '\n';
    err.flush();
    return exitCode;
}

// The checks go in order: interrupt, then timeout (no failure), then firmware refusal, and finally
// the kind of the device's error.
int VynCtlSession::failFromDeviceError()
{
    if (interrupted)
        return fail(ExitUnreachable, QStringLiteral("interrupted before the device answered"));
    if (!deviceFailed) {
        // The seconds are truncated: a timeout of 2500 ms reads "within 2 s".
        return fail(ExitUnreachable,
                    QStringLiteral("no answer from the device at %1 within %2 s (state: %3)")
                        .arg(o.host)
                        .arg(o.timeoutMs / 1000)
                        .arg(stateName(device->state())));
    }
    if (firmwareRefused) {
        const VynFwInfo fw = device->fwinfo();
        return fail(ExitFirmwareRefused,
                    QStringLiteral("device firmware %1.%2.%3 is older than the required %4.%5.%6")
                        .arg(fw.major)
                        .arg(fw.minor)
                        .arg(fw.patch)
                        .arg(o.minimumFirmware[0])
                        .arg(o.minimumFirmware[1])
                        .arg(o.minimumFirmware[2]));
    }
    const int code = device->errorCode();
    QString text = device->errorDescription();
    // Falls back to the library's text for the code, and then to "device error" when even that is
    // null.
    if (text.isEmpty())
        text = QString::fromUtf8(vyn_strerror(code) ? vyn_strerror(code) : "device error");
    // Gives the form "description (KindName, code N)".
    text = QStringLiteral("%1 (%2, code %3)").arg(text, errorKindName(device->error())).arg(code);
    switch (device->error()) {
    case VynDeviceControl::FirmwareVersionError:
    case VynDeviceControl::FirmwareInfoError:
        return fail(ExitFirmwareRefused, text);
    case VynDeviceControl::DatabaseRequestError:
    case VynDeviceControl::DatabaseSyncError:
    case VynDeviceControl::DatabaseDownloadError:
        return fail(ExitSyncFailed, text);
    case VynDeviceControl::ConnectionError:
        return fail(ExitUnreachable, text);
    default:
        return fail(ExitDeviceError, text);
    }
}

int VynCtlSession::commandResult(int result, const QString &what)
{
    // A range error is the user's bad value. Any other non-zero send result is reported as the
    // device being unreachable.
    if (result == VYN_ERR_RANGE)
        return fail(ExitBadArgument, QStringLiteral("%1: value out of range").arg(what));
    return fail(ExitUnreachable, QStringLiteral("%1 could not be sent (%2)").arg(what).arg(result));
}

void VynCtlSession::print(const VynCtlRecord &record)
{
    out << recordLine(record, o.json) << '\n';
    out.flush();
}

void VynCtlSession::drawProgress(int current, int total)
{
    const int width = 40;
    // The fraction is clamped to 0..1, so a current above total shows 100 % and a total of 0 draws
    // an empty bar. For example, 512/2048 gives 0.25, 10 '#' marks and "25%".
    const double part = total > 0 ? qBound(0.0, double(current) / total, 1.0) : 0.0;
    const int filled = int(part * width);
    err << '\r' << '[' << QString(filled, QLatin1Char('#'))
        << QString(width - filled, QLatin1Char(' ')) << "] " << qRound(part * 100) << "% "
        << current << '/' << total << " bytes";
    err.flush();
}

int VynCtlSession::runCommand()
{
    // Commands with their own method are looked up in this table. The rest below pass the device
    // call's result straight to a shared sender.
    static const std::pair<const char *, int (VynCtlSession::*)()> commands[] = {
        {"status", &VynCtlSession::status},       {"sync", &VynCtlSession::sync},
        {"events", &VynCtlSession::events},       {"play", &VynCtlSession::play},
        {"reserve", &VynCtlSession::reserve},     {"queue", &VynCtlSession::queue},
        {"blacklist", &VynCtlSession::blacklist}, {"top", &VynCtlSession::top},
        {"counter", &VynCtlSession::counter},
    };
    for (const auto &c : commands) {
        if (o.command == QLatin1String(c.first))
            return (this->*c.second)();
    }
    if (o.command == QLatin1String("move"))
        return sendAndShowQueue(device->queueMove(o.from, o.to));
    if (o.command == QLatin1String("remove"))
        return sendAndShowQueue(device->queueDelete(o.from));
    if (o.command == QLatin1String("clear"))
        return sendAndShowQueue(device->queueClear());
    if (o.command == QLatin1String("pause"))
        return sendAndConfirm(device->pause(), o.command);
    if (o.command == QLatin1String("stop"))
        return sendAndConfirm(device->stop(), o.command);
    if (o.command == QLatin1String("next"))
        return sendAndConfirm(device->playNext(), o.command);
    return fail(ExitBadArgument, QStringLiteral("unknown command \"%1\"").arg(o.command));
}

int VynCtlSession::status()
{
    // Reads only local files and what connecting learned, so no request is sent. A size of a
    // missing file is reported as 0 by QFileInfo.
    const QString db = device->dbFilePath();
    const QString alt = device->alternativesFilePath();
    const VynFwInfo fw = device->fwinfo();
    const int songs = catalogueSongCount(db);
    const qint64 dbBytes = QFileInfo(db).size();
    const qint64 altBytes = QFileInfo(alt).size();
    const QString version = QStringLiteral("%1.%2.%3").arg(fw.major).arg(fw.minor).arg(fw.patch);
    const QString state = stateName(device->state());

    VynCtlRecord record;
    record.kind = QStringLiteral("status");
    record.fields = QJsonObject{{QStringLiteral("host"), o.host},
                                {QStringLiteral("client"), device->clientIpAddress()},
                                {QStringLiteral("firmware"), version},
                                {QStringLiteral("state"), state},
                                {QStringLiteral("catalogue"), db},
                                {QStringLiteral("catalogueBytes"), dbBytes},
                                {QStringLiteral("songs"), songs},
                                {QStringLiteral("alternatives"), alt},
                                {QStringLiteral("alternativesBytes"), altBytes},
                                {QStringLiteral("downloaded"), downloadStarted}};
    // The multi-argument arg fills %1 to %5 at once, and the later calls fill %6 to %9 in turn. An
    // unreadable catalogue (-1) shows "unknown" in the text but stays -1 in JSON.
    record.text = QStringLiteral("device %1 (this computer %2)\n"
                                 "firmware %3\n"
                                 "state %4\n"
                                 "catalogue %5: %6 bytes, %7 songs\n"
                                 "alternatives %8: %9 bytes")
                      .arg(o.host, device->clientIpAddress(), version, state, db)
                      .arg(dbBytes)
                      .arg(songs >= 0 ? QString::number(songs) : QStringLiteral("unknown"))
                      .arg(alt)
                      .arg(altBytes);
    print(record);
    return ExitOk;
}

int VynCtlSession::sync()
{
    // The download itself happens while connecting. Here only the finished bar's line is ended
    // before the result is printed.
    if (progressOnTerminal && downloadStarted)
        err << '\n';
    VynCtlRecord record;
    record.kind = QStringLiteral("sync");
    record.fields = QJsonObject{{QStringLiteral("downloaded"), downloadStarted},
                                {QStringLiteral("bytes"), downloadedBytes},
                                {QStringLiteral("catalogue"), device->dbFilePath()}};
    record.text = downloadStarted
                      ? QStringLiteral("catalogue downloaded: %1 bytes to %2")
                            .arg(downloadedBytes)
                            .arg(device->dbFilePath())
                      : QStringLiteral("catalogue is current: %1").arg(device->dbFilePath());
    print(record);
    return ExitOk;
}

void VynCtlSession::attachEventPrinter()
{
    VynDeviceControl *dev = device.get();
    // Every event passes through this counter, so --count stops printing at exactly that many even
    // when one tick delivers several.
    auto show = [this](const VynCtlRecord &record) {
        // One tick may bring several events; --count is exact all the same.
        if (o.eventCount != 0 && eventsPrinted >= o.eventCount)
            return;
        print(record);
        ++eventsPrinted;
    };
    QObject::connect(dev, &VynDeviceControl::connectionStateChanged, this,
                     [this, show] { show(connectionRecord(device->state())); });
    QObject::connect(dev, &VynDeviceControl::errorOccurred, this, [this, show] {
        show(errorRecord(device->errorCode(), errorKindName(device->error()),
                         device->errorDescription()));
    });
    QObject::connect(dev, &VynDeviceControl::fwInfoAvailable, this,
                     [this, show] { show(firmwareRecord(device->fwinfo())); });
    QObject::connect(dev, &VynDeviceControl::databaseDownloadStarted, this,
                     [show] { show(downloadStartedRecord()); });
    QObject::connect(
        dev, &VynDeviceControl::databaseDownloadProgress, this,
        [show](int current, int total) { show(downloadProgressRecord(current, total)); });
    QObject::connect(
        dev, &VynDeviceControl::queueReported, this,
        [show](const QueueEntries &r) { show(queueRecord(r)); });
    QObject::connect(
        dev, &VynDeviceControl::playerStateChanged, this,
        [show](bool running, int position, int duration, int num, int key, int tempo, int melody) {
            show(playerStateRecord(running, position, duration, num, key, tempo, melody));
        });
    QObject::connect(dev, &VynDeviceControl::playerStateLongChanged, this,
                     [show](int num, const QString &title, const QString &artist) {
                         show(playerStateLongRecord(num, title, artist));
                     });
    QObject::connect(dev, &VynDeviceControl::songCounterChanged, this,
                     [show](int value) { show(counterRecord(value)); });
    QObject::connect(dev, &VynDeviceControl::topListChanged, this,
                     [show](const std::vector<int> &n) {
                         show(numberListRecord(QStringLiteral("top-list"), n));
                     });
    QObject::connect(dev, &VynDeviceControl::blackListStateChanged, this,
                     [show](bool enabled) { show(blackListStateRecord(enabled)); });
    QObject::connect(dev, &VynDeviceControl::blackListChanged, this,
                     [show](const std::vector<int> &n) {
                         show(numberListRecord(QStringLiteral("blacklist"), n));
                     });
}

int VynCtlSession::events()
{
    // A lost link comes back by itself (the error is printed as an event);
    // only the user, the event count or a lasting error ends the listing.
    const int limit = o.eventCount;
    bool lasting = false;
    runUntil(
        [&] {
            // A ConnectionError is cleared so the wait continues while the adapter reconnects. Any
            // other error ends the listing as a failure.
            if (deviceFailed) {
                if (device->error() != VynDeviceControl::ConnectionError)
                    lasting = true;
                else
                    deviceFailed = false;
            }
            return lasting || interrupted || (limit != 0 && eventsPrinted >= limit);
        },
        -1);
    // A lasting error reports through the usual device error mapping. An interrupt or a reached
    // count ends with ExitOk.
    return lasting ? failFromDeviceError() : ExitOk;
}

int VynCtlSession::play()
{
    // play confirms through settle and prints a "sent" record, without showing the queue.
    const int result = device->play(o.song, o.key, o.tempo, o.melody, o.lines);
    return sendAndConfirm(result, QStringLiteral("play %1").arg(o.song));
}

int VynCtlSession::reserve()
{
    return sendAndShowQueue(
        device->queueSong(o.song, o.key, o.tempo, o.melody, o.lines, o.priority));
}

int VynCtlSession::queue()
{
    // The device reports its queue as soon as notifications start.
    if (!waitUntil([this] { return queueReports > 0; }, o.timeoutMs))
        return deviceFailed
                   ? failFromDeviceError()
                   : fail(ExitDeviceError, QStringLiteral("the device reported no reserve list"));
    print(queueRecord(lastQueue));
    return ExitOk;
}

int VynCtlSession::sendAndShowQueue(int result)
{
    // A command that could not be sent stops here, before anything is waited for.
    if (result != 0)
        return commandResult(result, o.command);
    // Taken before settle, so the queue is printed only when a report arrives after the command.
    const int before = queueReports;
    if (!settle())
        return deviceFailed ? failFromDeviceError()
                            : fail(ExitUnreachable, QStringLiteral("the device stopped answering"));
    // deviceErrors counts every refusal of the session, so any refusal gives a non-zero exit. Not
    // being in karaoke mode has its own exit code.
    if (deviceErrors > 0)
        return device->error() == VynDeviceControl::KaraokeModeError ? ExitNotKaraokeMode
                                                                     : ExitDeviceError;
    if (queueReports > before)
        print(queueRecord(lastQueue));
    else
        print({QStringLiteral("sent"), o.command + QStringLiteral(": reserve list unchanged"), {}});
    return ExitOk;
}

int VynCtlSession::sendAndConfirm(int result, const QString &what)
{
    if (result != 0)
        return commandResult(result, what);
    if (!settle())
        return deviceFailed ? failFromDeviceError()
                            : fail(ExitUnreachable, QStringLiteral("the device stopped answering"));
    if (deviceErrors > 0)
        return device->error() == VynDeviceControl::KaraokeModeError ? ExitNotKaraokeMode
                                                                     : ExitDeviceError;
    print({QStringLiteral("sent"), what + QStringLiteral(": done"),
           QJsonObject{{QStringLiteral("command"), what}}});
    return ExitOk;
}

int VynCtlSession::blacklist()
{
    const QString &action = o.blacklistAction;
    // The empty action (show) sends no change, so result stays 0 and the code goes straight to
    // fetching.
    int result = 0;
    if (action == QLatin1String("add"))
        result = device->blackListAdd(o.numbers);
    else if (action == QLatin1String("remove"))
        result = device->blackListRemove(o.numbers);
    else if (action == QLatin1String("clear"))
        result = device->blackListClear();
    else if (action == QLatin1String("on") || action == QLatin1String("off"))
        result = device->blackListEnable(action == QLatin1String("on"));
    if (result != 0)
        return commandResult(result, QStringLiteral("blacklist ") + action);

    // The list is asked for after the change; what the device reports
    // by the time it answered the later request is its list now.
    blackListSeen = false;
    blackListStateSeen = false;
    lastBlackList.clear();
    // Both fetches go out before settle's counter query, so their replies precede its answer. If
    // the state fetch fails, the list fetch is not sent.
    if (device->blackListStateFetch() != 0 || device->blackListFetch() != 0 || !settle())
        return deviceFailed ? failFromDeviceError()
                            : fail(ExitUnreachable, QStringLiteral("the device stopped answering"));
    if (deviceErrors > 0)
        return device->error() == VynDeviceControl::KaraokeModeError ? ExitNotKaraokeMode
                                                                     : ExitDeviceError;
    // The state line appears only when the device reported it. The list is always printed and
    // reads "(empty)" when no report came.
    if (blackListStateSeen)
        print(blackListStateRecord(blackListEnabled));
    print(numberListRecord(QStringLiteral("blacklist"), lastBlackList));
    return ExitOk;
}

int VynCtlSession::top()
{
    topSeen = false;
    // Cleared so a list that never arrives prints as "(empty)" rather than as an older one.
    lastTop.clear();
    const int result = device->queryTopList();
    if (result != 0)
        return commandResult(result, o.command);
    if (!settle())
        return deviceFailed ? failFromDeviceError()
                            : fail(ExitUnreachable, QStringLiteral("the device stopped answering"));
    print(numberListRecord(QStringLiteral("top-list"), lastTop));
    return ExitOk;
}

int VynCtlSession::counter()
{
    // settle's own request is the counter query, so its reply is what fills lastCounter.
    if (!settle())
        return deviceFailed ? failFromDeviceError()
                            : fail(ExitUnreachable, QStringLiteral("the device stopped answering"));
    print(counterRecord(lastCounter));
    return ExitOk;
}

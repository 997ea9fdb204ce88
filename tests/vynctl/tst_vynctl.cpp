// vynctl run as a program against the simulated device: what it prints and
// how it exits.

#include "cataloguesongs.h"
#include "datafolder.h"
#include "devsimprocess.h"
#include "instancelock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSharedMemory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

namespace {

// Runs the built vynctl as a child process against simulated devices on loopback addresses and
// checks its exit code, standard output and standard error. Cases start it through vynctl(), which
// always adds --host, --data clientData and --timeout 5, or through vynctlAt(), which passes only
// the given arguments and points XDG_DATA_HOME at a chosen folder; both collect the result in a
// Run. Qt Test runs the slots in declaration order, and later cases depend on earlier ones:
// statusReportsFirmwareAndCatalogue downloads the catalogue into clientData and fills songs, which
// queueCommands, playerCommands, notKaraokeMode and runningProgramsFolder need. The main simulator
// runs for the whole test, while three cases start their own at other addresses.
const QString deviceAddress = QStringLiteral("127.0.0.23");
// Addresses for simulators that single cases start themselves, so their settings leave the main
// device untouched.
const QString refusingDeviceAddress = QStringLiteral("127.0.0.24");
const QString newerDeviceAddress = QStringLiteral("127.0.0.25");
// Nothing answers here inside the test's network namespace.
const QString silentAddress = QStringLiteral("127.0.0.29");
// Passed to the simulator as --songs; status, and each search's count of output lines, are
// compared against it.
const int songCount = 30;

// Result of one vynctl run; exitCode stays -1 when the process timed out or did not exit normally,
// and then out and err stay empty.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    // Parses one line of standard output as a JSON object, since with --json each message is
    // printed on its own line.
    QJsonObject json(int line = 0) const
    {
        // A line past the end gives an empty array through value(), the parse fails and an empty
        // object comes back, so a missing line fails the later comparisons instead of crashing.
        return QJsonDocument::fromJson(out.split('\n').value(line)).object();
    }
};

// Collects the "num" of each queue entry in order, so a reply's queue can be compared as one list;
// with no "entries" array the list is empty.
QList<int> entryNumbers(const QJsonObject &reserveList)
{
    QList<int> numbers;
    for (const QJsonValue &entry : reserveList.value(QStringLiteral("entries")).toArray())
        numbers << entry.toObject().value(QStringLiteral("num")).toInt();
    return numbers;
}

} // namespace

class TestVynCtl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void badArguments_data();
    void badArguments();
    void unreachableDevice();
    void statusReportsFirmwareAndCatalogue();
    void syncDownloadsOnlyWhenAsked();
    void syncShowsProgressOnTerminal();
    void queueCommands();
    void playerCommands();
    void blackListCommands();
    void counterAndTopList();
    void refusedFirmware_data();
    void refusedFirmware();
    void refusedProtocolVersion();
    void eventsStopAfterCount();
    void eventsStopOnInterrupt();
    void notKaraokeMode();
    void dataFolderOfItsOwn();
    void runningProgramsFolder_data();
    void runningProgramsFolder();

private:
    Run vynctl(const QString &host, const QStringList &arguments);
    // vynctl with the arguments as given, and the user's data under home.
    Run vynctlAt(const QString &home, const QStringList &arguments);

    // Holds tmp, client, device and own-home, and is removed with the test object.
    QTemporaryDir folder;
    // The --data folder shared by all vynctl() runs, so a catalogue downloaded by one case is
    // already present for the next.
    QString clientData;
    // The main simulator, running from initTestCase to the end; eventsStopOnInterrupt also sends
    // it a control line.
    DevSimProcess devsim;
    // The first three song numbers of the downloaded catalogue, empty until the status case has
    // read them.
    std::vector<int> songs;
};

// The fixed options come first and the case's own arguments follow; unreachableDevice adds a
// second --timeout after these and expects the shorter one to take effect.
Run TestVynCtl::vynctl(const QString &host, const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral(VYNCTL_PATH),
            QStringList{QStringLiteral("--host"), host, QStringLiteral("--data"), clientData,
                        QStringLiteral("--timeout"), QStringLiteral("5")} +
                arguments);
    Run run;
    // After 20 seconds the process is killed and waited for, and the empty Run is returned, so a
    // hanging vynctl fails the case rather than blocking the test.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    // A crash gives -1, which matches none of the exit codes the cases expect.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

// Without --data, vynctl picks its folder itself; with XDG_DATA_HOME set to home,
// dataFolderOfItsOwn expects it at home/vynctl.
Run TestVynCtl::vynctlAt(const QString &home, const QStringList &arguments)
{
    QProcess p;
    // Starting from the current environment keeps PATH and the TMPDIR set in initTestCase for the
    // child.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(VYNCTL_PATH), arguments);
    Run run;
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

void TestVynCtl::initTestCase()
{
    QVERIFY(folder.isValid());
    // The program's lock lives under the temporary folder: one of this
    // test's own, so that no other program on the machine counts.
    const QString temporary = folder.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temporary));
    // Set in the test's own environment before any vynctl starts, so every child started later
    // inherits it.
    qputenv("TMPDIR", QFile::encodeName(temporary));
    clientData = folder.filePath(QStringLiteral("client"));
#ifndef VYN_DEVSIM_PATH
    // A QSKIP in initTestCase skips every case of this test.
    QSKIP("the simulated device is not part of this build");
#else
    QString error;
    // Firmware 3.2.1 is the version that the status, refusedFirmware and events cases compare
    // against.
    QVERIFY2(devsim.start(QStringLiteral(VYN_DEVSIM_PATH), deviceAddress,
                          folder.filePath(QStringLiteral("device")),
                          {QStringLiteral("--songs"), QString::number(songCount),
                           QStringLiteral("--firmware"), QStringLiteral("3.2.1"),
                           QStringLiteral("--state-interval"), QStringLiteral("600000")},
                          &error),
             qPrintable(error));
#endif
}

// Each row pairs arguments that vynctl must reject with a piece of text its error message must
// contain.
void TestVynCtl::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("no command") << QStringList() << QByteArray("no command");
    QTest::newRow("unknown command") << QStringList{"dance"} << QByteArray("unknown command");
    QTest::newRow("key too high") << QStringList{"play", "12", "--key", "7"} << QByteArray("--key");
    QTest::newRow("tempo not a number")
        << QStringList{"reserve", "12", "--tempo", "fast"} << QByteArray("--tempo");
    QTest::newRow("three lines") << QStringList{"play", "12", "--lines", "3"}
                                 << QByteArray("--lines");
    QTest::newRow("song zero") << QStringList{"play", "0"} << QByteArray("song number");
    QTest::newRow("move one position") << QStringList{"move", "1"} << QByteArray("move");
    QTest::newRow("negative position") << QStringList{"remove", "-1"} << QByteArray("position");
    QTest::newRow("blacklist word")
        << QStringList{"blacklist", "add", "five"} << QByteArray("song number");
    QTest::newRow("blacklist action")
        << QStringList{"blacklist", "toggle"} << QByteArray("blacklist action");
    QTest::newRow("unknown option")
        << QStringList{"status", "--loud"} << QByteArray("unknown option");
    QTest::newRow("firmware text")
        << QStringList{"--min-firmware", "3.x", "status"} << QByteArray("--min-firmware");
}

// Rejected arguments must give exit 2 and leave standard output empty, so nothing is printed
// before the check fails.
void TestVynCtl::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    const Run run = vynctl(deviceAddress, arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), run.err.constData());
    QVERIFY(run.out.isEmpty());
}

// With --timeout 1 the run must end with exit 3 in under 5 seconds, which is less than the
// --timeout 5 that vynctl() adds first.
void TestVynCtl::unreachableDevice()
{
    QElapsedTimer clock;
    clock.start();
    const Run run = vynctl(silentAddress, {QStringLiteral("--timeout"), QStringLiteral("1"),
                                           QStringLiteral("status")});
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.contains("no answer from the device at 127.0.0.29"), run.err.constData());
    QVERIFY(clock.elapsed() < 5000);

    // Nor are addresses that reach more than one machine taken.
    for (const char *address : {"255.255.255.255", "239.0.0.1", "10.1.2.255", "abc"}) {
        const Run refused = vynctl(QString::fromLatin1(address), {QStringLiteral("status")});
        QCOMPARE(refused.exitCode, 2);
    }
}

// The first case to contact the device; a --json status reports the catalogue's path under --data
// and a byte count equal to the file on disk.
void TestVynCtl::statusReportsFirmwareAndCatalogue()
{
    const Run run = vynctl(deviceAddress, {QStringLiteral("--json"), QStringLiteral("status")});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject status = run.json();
    QCOMPARE(status.value(QStringLiteral("kind")).toString(), QStringLiteral("status"));
    QCOMPARE(status.value(QStringLiteral("firmware")).toString(), QStringLiteral("3.2.1"));
    QCOMPARE(status.value(QStringLiteral("state")).toString(), QStringLiteral("online"));
    QCOMPARE(status.value(QStringLiteral("songs")).toInt(), songCount);
    const QString catalogue = QDir(clientData).filePath(QStringLiteral("content.db"));
    QCOMPARE(status.value(QStringLiteral("catalogue")).toString(), catalogue);
    QCOMPARE(status.value(QStringLiteral("catalogueBytes")).toInt(),
             int(QFileInfo(catalogue).size()));

    // Later cases use these numbers and check first that there are three, so they fail with a
    // message if this step was not reached.
    songs = firstSongs(catalogue, 3);
    QCOMPARE(songs.size(), size_t(3));

    const Run text = vynctl(deviceAddress, {QStringLiteral("status")});
    QCOMPARE(text.exitCode, 0);
    QVERIFY2(text.out.contains("firmware 3.2.1\n"), text.out.constData());
    QVERIFY2(text.out.contains(QByteArray::number(songCount) + " songs"), text.out.constData());
}

// The status case already downloaded the catalogue, so a plain sync finds it current and downloads
// nothing, while --force downloads again.
void TestVynCtl::syncDownloadsOnlyWhenAsked()
{
    // Read before the forced download; the catalogue is unchanged, so the new download must have
    // the same size.
    const qint64 size = QFileInfo(QDir(clientData).filePath(QStringLiteral("content.db"))).size();
    const Run current = vynctl(deviceAddress, {QStringLiteral("--json"), QStringLiteral("sync")});
    QCOMPARE(current.exitCode, 0);
    QCOMPARE(current.json().value(QStringLiteral("downloaded")).toBool(), false);

    const Run forced = vynctl(deviceAddress, {QStringLiteral("--json"), QStringLiteral("sync"),
                                              QStringLiteral("--force")});
    QCOMPARE(forced.exitCode, 0);
    QCOMPARE(forced.json().value(QStringLiteral("downloaded")).toBool(), true);
    QCOMPARE(forced.json().value(QStringLiteral("bytes")).toInt(), int(size));
    // Not a terminal: no progress bar in the way.
    QVERIFY(!forced.err.contains('['));
}

// script(1) runs the command on a pseudo-terminal: -q suppresses its own messages, -e passes on
// the command's exit code, -c gives the command line, and /dev/null discards the typescript file.
void TestVynCtl::syncShowsProgressOnTerminal()
{
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty())
        QSKIP("no script(1) to give vynctl a terminal");
    const QStringList command{QStringLiteral(VYNCTL_PATH),
                              QStringLiteral("--host"),
                              deviceAddress,
                              QStringLiteral("--data"),
                              clientData,
                              QStringLiteral("sync"),
                              QStringLiteral("--force")};
    // script -c passes one string to a shell, so each word is wrapped in single quotes to keep
    // paths as single words.
    QStringList quoted;
    for (const QString &word : command)
        quoted << QLatin1Char('\'') + word + QLatin1Char('\'');
    QProcess p;
    p.start(script,
            {QStringLiteral("-qec"), quoted.join(QLatin1Char(' ')), QStringLiteral("/dev/null")});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    const QByteArray shown = p.readAllStandardOutput();
    const QByteArray size = QByteArray::number(
        QFileInfo(QDir(clientData).filePath(QStringLiteral("content.db"))).size());
    // With a catalogue of, say, 40960 bytes, the finished bar must end in "] 100% 40960/40960
    // bytes".
    QVERIFY2(shown.contains("] 100% " + size + '/' + size + " bytes"), shown.constData());
    QVERIFY2(shown.contains("catalogue downloaded: " + size + " bytes"), shown.constData());
}

// Clears first, so entries left by an earlier run do not shift the positions used below.
void TestVynCtl::queueCommands()
{
    QVERIFY2(songs.size() == 3, "the catalogue songs were not read");
    QCOMPARE(vynctl(deviceAddress, {QStringLiteral("clear")}).exitCode, 0);
    const QString a = QString::number(songs[0]);
    const QString b = QString::number(songs[1]);

    // The reply carries the whole queue; the new entry is its only entry.
    Run run = vynctl(deviceAddress, {QStringLiteral("--json"), QStringLiteral("reserve"), a,
                                     QStringLiteral("--key"), QStringLiteral("-2"),
                                     QStringLiteral("--lines"), QStringLiteral("4")});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject entry =
        run.json().value(QStringLiteral("entries")).toArray().at(0).toObject();
    QCOMPARE(entry.value(QStringLiteral("num")).toInt(), songs[0]);
    QCOMPARE(entry.value(QStringLiteral("key")).toInt(), -2);
    QCOMPARE(entry.value(QStringLiteral("lines")).toInt(), 4);

    // --priority puts b ahead of a: [b, a].
    run = vynctl(deviceAddress, {QStringLiteral("--json"), QStringLiteral("reserve"), b,
                                 QStringLiteral("--priority")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(entryNumbers(run.json()), (QList<int>{songs[1], songs[0]}));

    // Moving position 0 to position 1 swaps the two back to [a, b].
    run = vynctl(deviceAddress, {QStringLiteral("--json"), QStringLiteral("move"),
                                 QStringLiteral("0"), QStringLiteral("1")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(entryNumbers(run.json()), (QList<int>{songs[0], songs[1]}));

    run = vynctl(deviceAddress, {QStringLiteral("--json"), QStringLiteral("queue")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(entryNumbers(run.json()), (QList<int>{songs[0], songs[1]}));

    // Removing position 0 drops a and leaves [b].
    run = vynctl(deviceAddress,
                 {QStringLiteral("--json"), QStringLiteral("remove"), QStringLiteral("0")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(entryNumbers(run.json()), (QList<int>{songs[1]}));

    // b was reserved without options, so its entry shows the values reported when no option was
    // given.
    run = vynctl(deviceAddress, {QStringLiteral("queue")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith("reserve-list 1 song(s): " + b.toLatin1() +
                                " key 0 tempo 0 melody 2 lines 0"),
             run.out.constData());

    // A song the device does not have is refused by the device.
    run = vynctl(deviceAddress, {QStringLiteral("reserve"), QStringLiteral("999999")});
    // Exit 1 marks a device's refusal, apart from the exit 2 of bad arguments.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("refused"), run.err.constData());

    run = vynctl(deviceAddress, {QStringLiteral("--json"), QStringLiteral("clear")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(entryNumbers(run.json()), QList<int>());
}

// Checks play, pause, stop and next; the player state is read back by a separate events run.
void TestVynCtl::playerCommands()
{
    QVERIFY2(songs.size() == 3, "the catalogue songs were not read");
    // A new listener learns what plays first thing after the queue
    // (after connecting, firmware and online).
    auto playerNow = [this] {
        const Run run = vynctl(deviceAddress, {QStringLiteral("--json"), QStringLiteral("events"),
                                               QStringLiteral("--count"), QStringLiteral("5")});
        // Index 4 is the fifth event; if the device sends them in another order, the kind check
        // below fails.
        return run.json(4);
    };

    Run run = vynctl(deviceAddress,
                     {QStringLiteral("play"), QString::number(songs[2]), QStringLiteral("--tempo"),
                      QStringLiteral("-3"), QStringLiteral("--melody"), QStringLiteral("1")});
    QCOMPARE(run.exitCode, 0);
    // In text form a finished play prints exactly one line: "play N: done".
    QCOMPARE(run.out, "play " + QByteArray::number(songs[2]) + ": done\n");
    QJsonObject player = playerNow();
    QCOMPARE(player.value(QStringLiteral("kind")).toString(), QStringLiteral("player-state"));
    QCOMPARE(player.value(QStringLiteral("num")).toInt(), songs[2]);
    QCOMPARE(player.value(QStringLiteral("tempo")).toInt(), -3);
    QCOMPARE(player.value(QStringLiteral("melody")).toInt(), 1);
    QCOMPARE(player.value(QStringLiteral("running")).toBool(), true);

    QCOMPARE(vynctl(deviceAddress, {QStringLiteral("pause")}).exitCode, 0);
    QCOMPARE(playerNow().value(QStringLiteral("running")).toBool(), false);

    // For stop and next only the exit code is checked.
    QCOMPARE(vynctl(deviceAddress, {QStringLiteral("stop")}).exitCode, 0);
    QCOMPARE(vynctl(deviceAddress, {QStringLiteral("next")}).exitCode, 0);
}

// The numbers 5 and 9 are not taken from the catalogue; the reply is the device's list, printed as
// "blacklist 5 9".
void TestVynCtl::blackListCommands()
{
    Run run = vynctl(deviceAddress, {QStringLiteral("blacklist"), QStringLiteral("add"),
                                     QStringLiteral("5"), QStringLiteral("9")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("blacklist 5 9\n"), run.out.constData());

    run = vynctl(deviceAddress, {QStringLiteral("blacklist"), QStringLiteral("on")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("blacklist-state on\n"), run.out.constData());

    run = vynctl(deviceAddress,
                 {QStringLiteral("--json"), QStringLiteral("blacklist"), QStringLiteral("clear")});
    QCOMPARE(run.exitCode, 0);
    // The device never reports an empty list; vynctl still says so.
    QCOMPARE(run.json(1).value(QStringLiteral("numbers")).toArray(), QJsonArray());

    run = vynctl(deviceAddress, {QStringLiteral("blacklist"), QStringLiteral("off")});
    QCOMPARE(run.exitCode, 0);
    // The list was cleared above, so the state line is followed by "blacklist (empty)".
    QVERIFY2(run.out.contains("blacklist-state off\nblacklist (empty)\n"), run.out.constData());
}

// Only the kind of each reply is checked, with a counter value of zero or more and a top list
// given as an array.
void TestVynCtl::counterAndTopList()
{
    Run run = vynctl(deviceAddress, {QStringLiteral("--json"), QStringLiteral("counter")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.json().value(QStringLiteral("kind")).toString(), QStringLiteral("counter"));
    QVERIFY(run.json().value(QStringLiteral("value")).toInt() >= 0);

    run = vynctl(deviceAddress, {QStringLiteral("--json"), QStringLiteral("top")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.json().value(QStringLiteral("kind")).toString(), QStringLiteral("top-list"));
    QVERIFY(run.json().value(QStringLiteral("numbers")).isArray());
}

// Against the device's 3.2.1, a minimum higher in any part gives exit 4, while an equal or lower
// minimum gives 0.
void TestVynCtl::refusedFirmware_data()
{
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("newer minor") << "3.3.0" << 4;
    QTest::newRow("newer patch") << "3.2.2" << 4;
    QTest::newRow("newer major") << "4.0.0" << 4;
    QTest::newRow("same") << "3.2.1" << 0;
    // Compared as a whole: an older major is enough, whatever follows.
    QTest::newRow("older major") << "2.9.9" << 0;
}

void TestVynCtl::refusedFirmware()
{
    QFETCH(QString, minimum);
    QFETCH(int, exitCode);
    const Run run = vynctl(deviceAddress,
                           {QStringLiteral("--min-firmware"), minimum, QStringLiteral("status")});
    QCOMPARE(run.exitCode, exitCode);
    // The refusal names both versions, and nothing is printed on standard output.
    if (exitCode != 0) {
        QVERIFY2(run.err.contains("device firmware 3.2.1 is older than the required " +
                                  minimum.toLatin1()),
                 run.err.constData());
        QVERIFY(run.out.isEmpty());
    }
}

// A simulator with a different --protocol-version is refused with exit 4, the same code as
// firmware that is too old.
void TestVynCtl::refusedProtocolVersion()
{
    QTemporaryDir other;
    DevSimProcess newer;
    QString error;
    QVERIFY2(newer.start(QStringLiteral(VYN_DEVSIM_PATH), newerDeviceAddress,
                         other.filePath(QStringLiteral("device")),
                         {QStringLiteral("--songs"), QString::number(songCount),
                          QStringLiteral("--protocol-version"), QStringLiteral("0x00040000")},
                         &error),
             qPrintable(error));
    const Run run = vynctl(newerDeviceAddress, {QStringLiteral("status")});
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.contains("Incompatible device firmware version"), run.err.constData());
}

// With --count 3, events must print exactly three lines and then exit 0 on its own.
void TestVynCtl::eventsStopAfterCount()
{
    const Run run = vynctl(deviceAddress, {QStringLiteral("--json"), QStringLiteral("events"),
                                           QStringLiteral("--count"), QStringLiteral("3")});
    QCOMPARE(run.exitCode, 0);
    // trimmed() drops the final newline, so that split does not count an empty line.
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    // The connection is told as soon as it opens, then the handshake's end.
    QCOMPARE(run.json(0).value(QStringLiteral("kind")).toString(), QStringLiteral("connection"));
    QCOMPARE(run.json(0).value(QStringLiteral("name")).toString(), QStringLiteral("connecting"));
    QCOMPARE(run.json(1).value(QStringLiteral("kind")).toString(), QStringLiteral("firmware"));
    QCOMPARE(run.json(1).value(QStringLiteral("version")).toString(), QStringLiteral("3.2.1"));
    QCOMPARE(run.json(2).value(QStringLiteral("kind")).toString(), QStringLiteral("connection"));
    QCOMPARE(run.json(2).value(QStringLiteral("name")).toString(), QStringLiteral("online"));
}

// Without --count, events runs until it is stopped; a signal must end it with a normal exit and
// code 0.
void TestVynCtl::eventsStopOnInterrupt()
{
    QProcess p;
    p.start(QStringLiteral(VYNCTL_PATH),
            {QStringLiteral("--host"), deviceAddress, QStringLiteral("--data"), clientData,
             QStringLiteral("events")});
    // peek() leaves the output in the buffer, so each round checks everything received so far, up
    // to 4096 bytes.
    QVERIFY(QTest::qWaitFor(
        [&] {
            p.waitForReadyRead(100);
            return p.peek(4096).contains("connection online");
        },
        10000));
    // Sent through the simulator's control channel; vynctl must pass it on as "counter 42".
    QVERIFY(devsim.control("send counter 42"));
    QVERIFY(QTest::qWaitFor(
        [&] {
            p.waitForReadyRead(100);
            return p.peek(4096).contains("counter 42\n");
        },
        5000));
    // On Unix terminate() sends SIGTERM.
    p.terminate();
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

// A simulator started with --not-karaoke refuses a reservation; vynctl gives exit 6 and shows the
// device's message.
void TestVynCtl::notKaraokeMode()
{
    QVERIFY2(songs.size() == 3, "the catalogue songs were not read");
    QTemporaryDir other;
    DevSimProcess refusing;
    QString error;
    QVERIFY2(refusing.start(QStringLiteral(VYN_DEVSIM_PATH), refusingDeviceAddress,
                            other.filePath(QStringLiteral("device")),
                            {QStringLiteral("--songs"), QString::number(songCount),
                             QStringLiteral("--not-karaoke")},
                            &error),
             qPrintable(error));
    const Run run =
        vynctl(refusingDeviceAddress, {QStringLiteral("reserve"), QString::number(songs[0])});
    QCOMPARE(run.exitCode, 6);
    QVERIFY2(run.err.contains("Please switch device to the Karaoke mode"), run.err.constData());
}

// Without --data vynctl keeps its files in a folder of its own, never in the
// program's, which a running window has open.
void TestVynCtl::dataFolderOfItsOwn()
{
    // home does not exist yet; vynctl creates its own folder inside it.
    const QString home = folder.filePath(QStringLiteral("own-home"));
    const Run run =
        vynctlAt(home, {QStringLiteral("--host"), deviceAddress, QStringLiteral("--timeout"),
                        QStringLiteral("5"), QStringLiteral("--json"), QStringLiteral("status")});
    QCOMPARE(run.exitCode, 0);
    const QString own = QDir(home).filePath(QStringLiteral("vynctl/content.db"));
    QCOMPARE(run.json().value(QStringLiteral("catalogue")).toString(), own);
    QVERIFY(QFile::exists(own));
    // The program's folder under the same home must not be created.
    QVERIFY(!QFileInfo::exists(QDir(home).filePath(programName())));

    // A search reads that folder too.
    const Run search = vynctlAt(home, {QStringLiteral("search"), QString()});
    QCOMPARE(search.exitCode, 0);
    QCOMPARE(search.out.count('\n'), songCount);
}

// The program's data folder while a program holds its lock, and the same
// folder once it has ended: device commands are refused (exit 8) without
// touching a file there; a search reads it and writes nothing.
void TestVynCtl::runningProgramsFolder_data()
{
    // Each row gives the command, whether the lock is held, the expected exit code and the files
    // expected in the folder afterwards.
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("written"); // files vynctl leaves there

    const QStringList status{QStringLiteral("status")};
    const QStringList sync{QStringLiteral("sync"), QStringLiteral("--force")};
    const QStringList search{QStringLiteral("search"), QString()};
    // The files that a catalogue download leaves in a data folder.
    const QStringList synced{QStringLiteral("alternate.crc"), QStringLiteral("alternate.txt"),
                             QStringLiteral("content.db"), QStringLiteral("db.crc")};
    // While the lock is held, status and sync are refused with exit 8, and a search exits 0; none
    // of them changes the folder, because the expected list is then the one taken before the run.
    QTest::newRow("status, running") << status << true << 8 << QStringList();
    QTest::newRow("sync, running") << sync << true << 8 << QStringList();
    QTest::newRow("search, running") << search << true << 0 << QStringList();
    // Once the program has ended, status downloads the catalogue there, and a search also writes
    // its index.
    QTest::newRow("status, ended") << status << false << 0 << synced;
    QTest::newRow("search, ended")
        << search << false << 0 << (synced + QStringList{QStringLiteral("search.index")});
}

void TestVynCtl::runningProgramsFolder()
{
    QFETCH(QStringList, command);
    QFETCH(bool, running);
    QFETCH(int, exitCode);
    QFETCH(QStringList, written);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    // The program's data folder under home, found through the same programName() path that
    // dataFolderOfItsOwn checks is left alone.
    const QString program = QDir(home.path()).filePath(programName());
    QVERIFY(QDir().mkpath(program));
    // The catalogue comes from clientData, downloaded by the earlier cases, so the search has
    // something to read.
    if (command.first() == QLatin1String("search")) {
        // A catalogue the program downloaded, and no index of it yet.
        for (const char *name : {"alternate.crc", "alternate.txt", "content.db", "db.crc"})
            QVERIFY(QFile::copy(QDir(clientData).filePath(QLatin1String(name)),
                                QDir(program).filePath(QLatin1String(name))));
    }
    const QStringList before = QDir(program).entryList(QDir::Files, QDir::Name);
    // The lock as a running program holds it; a name that is not the
    // program's own folder is no business of the lock.
    QSharedMemory lock(InstanceLock::key());
    // The QSharedMemory is destroyed when the function returns, so the next row starts with no
    // lock held.
    if (running)
        QVERIFY2(lock.create(1), qPrintable(lock.errorString()));

    // A search needs no device, and takes no device options.
    const bool search = command.first() == QLatin1String("search");
    const QStringList device{QStringLiteral("--host"), deviceAddress, QStringLiteral("--timeout"),
                             QStringLiteral("5")};
    // The folder is given as program + "/.", so vynctl must recognise the program's folder under a
    // different spelling of its path.
    const Run run = vynctlAt(
        home.path(), (search ? QStringList() : device) +
                         QStringList{QStringLiteral("--data"), program + QStringLiteral("/.")} +
                         command);
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 8) {
        QVERIFY2(run.err.contains("belongs to a running VYN Manager"), run.err.constData());
        QVERIFY2(run.err.contains("--data"), run.err.constData());
    }
    // A held lock must leave the folder as it was before; otherwise exactly the row's files must
    // be there.
    QStringList expected = running ? before : written;
    expected.sort();
    QCOMPARE(QDir(program).entryList(QDir::Files, QDir::Name), expected);

    // Another folder is vynctl's to use all the same.
    if (running && !search) {
        const Run elsewhere = vynctlAt(home.path(), device + command);
        QCOMPARE(elsewhere.exitCode, 0);
    }
    // Both search rows, with the lock held or not, list every song.
    if (search)
        QCOMPARE(run.out.count('\n'), songCount);
}

QTEST_GUILESS_MAIN(TestVynCtl)
#include "tst_vynctl.moc"

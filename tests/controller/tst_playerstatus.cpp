// The player panel's state from sequences of device reports, as the
// playback part hands them on: what the title, the progress, the option
// fields and the play button show after each sequence.  The same reports
// against the simulated device are in tst_karplayback.
#include "playerstatus.h"

#include <QSignalSpy>
#include <QtTest>

// Each data row feeds a fresh PlayerStatus a list of report strings and checks every field the
// panel reads, so rows never share state with one another.
class TestPlayerStatus : public QObject
{
    Q_OBJECT
private slots:
    void reportSequences_data();
    void reportSequences();
    void signalsOnlyOnChange();
    void minutesSeconds_data();
    void minutesSeconds();
};

namespace {

// One report per entry: "state N", "song N|artist|title", "pos P D",
// "opts key|tempo|melody|lines", "queue N", "online 0|1".
void feed(PlayerStatus& status, const QStringList& reports)
{
    for (const QString& report : reports) {
        // The word before the first space picks the setter; rest keeps everything after it, spaces
        // included, so "opts Am (+1)|120|Loud|4" yields the key "Am (+1)" intact.
        const QString word = report.section(QLatin1Char(' '), 0, 0);
        const QString rest = report.section(QLatin1Char(' '), 1);
        const QStringList parts = rest.split(QLatin1Char('|'));
        if (word == QLatin1String("state")) {
            status.setPlayerState(rest.toInt());
        } else if (word == QLatin1String("song")) {
            // Fields are number, artist, title, so Kalinka gives setSong(10001, "Choir",
            // "Kalinka"); value() turns absent fields into empty strings, which is how "song
            // 55555||" gives a song with no names.
            status.setSong(parts.value(0).toInt(), parts.value(1), parts.value(2));
        } else if (word == QLatin1String("pos")) {
            // Position and length are space-separated here, not '|'-separated, so parts is ignored
            // for this word.
            status.setPosition(rest.section(QLatin1Char(' '), 0, 0).toInt(),
                               rest.section(QLatin1Char(' '), 1, 1).toInt());
        } else if (word == QLatin1String("opts")) {
            status.setOptions(parts.value(0), parts.value(1), parts.value(2),
                              parts.value(3).toInt());
        } else if (word == QLatin1String("queue")) {
            status.setQueueLength(rest.toInt());
        } else if (word == QLatin1String("online")) {
            status.setConnected(rest.toInt() != 0);
        } else {
            // An unknown word fails the test, so a mistyped report in a data row cannot pass by
            // being skipped.
            QFAIL(qPrintable(QStringLiteral("unknown report ") + report));
        }
    }
}

// Shared report strings, so rows that differ only in order or timing stay comparable.
const QString Playing = QStringLiteral("state 1");
const QString Paused = QStringLiteral("state 2");
const QString Idle = QStringLiteral("state 0");
const QString Kalinka = QStringLiteral("song 10001|Choir|Kalinka");
const QString Options = QStringLiteral("opts Am (+1)|120|Loud|4");

} // namespace

void TestPlayerStatus::reportSequences_data()
{
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("elapsed");
    QTest::addColumn<QString>("remaining");
    // The row checks visibility as progress >= 0 and the value as max(progress, 0), so -1 means a
    // hidden bar whose value reads 0.
    QTest::addColumn<int>("progress"); // -1: no progress bar
    // none is what the option fields show with no options reported: placeholder names and a line
    // count of 0.
    QTest::addColumn<QString>("options"); // key|tempo|melody|lines
    // Stored as the enum's int; reportSequences also indexes its list of button texts by it, so
    // the enum values must run 0 to 3 in the order PlayLast, PlayQueued, Pause, Resume.
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("blinking");

    const QString none = QStringLiteral("Key|Tempo|Melody|0");
    const QString loaded = QStringLiteral("Am (+1)|120|Loud|4");

    QTest::newRow("start: nothing loaded, nothing queued")
        << QStringList{} << "" << "" << "" << -1 << none << int(PlayerStatus::PlayLast) << true
        << false;
    QTest::newRow("idle with a queue plays the queue")
        << QStringList{"queue 2"} << "" << "" << "" << -1 << none
        << int(PlayerStatus::PlayQueued) << true << false;
    QTest::newRow("queue emptied again")
        << QStringList{"queue 2", "queue 0"} << "" << "" << "" << -1 << none
        << int(PlayerStatus::PlayLast) << true << false;
    // Position 65 of 200 shows 01:05 elapsed and 200 - 65 = 135 seconds, 02:15, remaining; the bar
    // stands at 65.
    QTest::newRow("play")
        << QStringList{"queue 1", Kalinka, "pos 65 200", Options, Playing} << "Kalinka - Choir"
        << "01:05" << "02:15" << 65 << loaded << int(PlayerStatus::Pause) << true << false;
    // The last position before the pause wins: 66 gives 01:06 and 134 s, 02:14; a paused song
    // blinks and the button offers Continue.
    QTest::newRow("pause")
        << QStringList{Kalinka, "pos 65 200", Options, Playing, "pos 66 200", Paused}
        << "Kalinka - Choir" << "01:06" << "02:14" << 66 << loaded << int(PlayerStatus::Resume)
        << true << true;
    QTest::newRow("resume")
        << QStringList{Kalinka, "pos 65 200", Options, Playing, Paused, Playing}
        << "Kalinka - Choir" << "01:05" << "02:15" << 65 << loaded << int(PlayerStatus::Pause)
        << true << false;
    QTest::newRow("next song while playing")
        << QStringList{Kalinka, "pos 190 200", Options, Playing, "song 10002|Band|Polka",
                       "pos 0 150", "opts C|100|Normal|0", Playing}
        << "Polka - Band" << "00:00" << "02:30" << 0 << "C|100|Normal|0"
        << int(PlayerStatus::Pause) << true << false;
    // Idle drops the song, position and options; with 3 queued the button plays the queue.
    QTest::newRow("stop clears the song")
        << QStringList{"queue 3", Kalinka, "pos 65 200", Options, Paused, Idle} << "" << "" << ""
        << -1 << none << int(PlayerStatus::PlayQueued) << true << false;
    // Without a pos report nothing is known of the length, so no times and no bar, though the song
    // and options show.
    QTest::newRow("queue change while playing keeps pausing")
        << QStringList{Kalinka, Options, Playing, "queue 4"} << "Kalinka - Choir" << "" << ""
        << -1 << loaded << int(PlayerStatus::Pause) << true << false;
    // An unnamed song has an empty title but still shows its times: 3 of 100 leaves 97 s, 01:37.
    QTest::newRow("unknown song: only its number, no names yet")
        << QStringList{"song 55555||", "pos 3 100", Playing} << "" << "00:03" << "01:37" << 3
        << none << int(PlayerStatus::Pause) << true << false;
    QTest::newRow("unknown song, then its names from the device")
        << QStringList{"song 55555||", Playing, "song 55555|Guest|Own song"} << "Own song - Guest"
        << "" << "" << -1 << none << int(PlayerStatus::Pause) << true << false;
    QTest::newRow("song without an artist")
        << QStringList{"song 5||Kalinka", Playing} << "Kalinka" << "" << "" << -1 << none
        << int(PlayerStatus::Pause) << true << false;
    QTest::newRow("song without a title")
        << QStringList{"song 5|Choir|", Playing} << "Choir" << "" << "" << -1 << none
        << int(PlayerStatus::Pause) << true << false;
    // Elapsed is not clamped (250 s is 04:10) while remaining stops at 00:00 and the bar at the
    // length, 200.
    QTest::newRow("position past the end")
        << QStringList{Kalinka, "pos 250 200", Playing} << "Kalinka - Choir" << "04:10" << "00:00"
        << 200 << none << int(PlayerStatus::Pause) << true << false;
    // A length of zero or below hides the bar and both time texts, though the position itself is
    // positive.
    QTest::newRow("no length: no progress")
        << QStringList{Kalinka, "pos 30 0", Playing} << "Kalinka - Choir" << "" << "" << -1
        << none << int(PlayerStatus::Pause) << true << false;
    QTest::newRow("negative length")
        << QStringList{Kalinka, "pos 30 -5", Playing} << "Kalinka - Choir" << "" << "" << -1
        << none << int(PlayerStatus::Pause) << true << false;
    QTest::newRow("start of a one-second song")
        << QStringList{Kalinka, "pos 0 1", Playing} << "Kalinka - Choir" << "00:00" << "00:01"
        << 0 << none << int(PlayerStatus::Pause) << true << false;
    // Going offline disables the button; the idle that follows clears everything as a normal stop
    // would.
    QTest::newRow("connection lost mid-song, then the reconnection's idle")
        << QStringList{Kalinka, "pos 65 200", Options, Playing, "online 0", Idle}
        << "" << "" << "" << -1 << none << int(PlayerStatus::PlayLast) << false << false;
    // The reports after reconnecting rebuild the panel exactly as before the drop, pause blinking
    // included.
    QTest::newRow("back after a reconnection, the song still paused")
        << QStringList{Kalinka, "pos 65 200", Options, Paused, "online 0", Idle, "online 1",
                       Kalinka, "pos 65 200", Options, Paused}
        << "Kalinka - Choir" << "01:05" << "02:15" << 65 << loaded << int(PlayerStatus::Resume)
        << true << true;
    // No queue was reported, so an unknown state falls back to Play last.
    QTest::newRow("a number naming no state is idle")
        << QStringList{Kalinka, Options, Playing, "state 7"} << "" << "" << "" << -1 << none
        << int(PlayerStatus::PlayLast) << true << false;
}

void TestPlayerStatus::reportSequences()
{
    QFETCH(QStringList, reports);
    QFETCH(QString, title);
    QFETCH(QString, elapsed);
    QFETCH(QString, remaining);
    QFETCH(int, progress);
    QFETCH(QString, options);
    QFETCH(int, action);
    QFETCH(bool, enabled);
    QFETCH(bool, blinking);

    PlayerStatus status;
    feed(status, reports);
    QCOMPARE(status.titleText(), title);
    QCOMPARE(status.elapsedText(), elapsed);
    QCOMPARE(status.remainingText(), remaining);
    // One column drives both the bar's visibility and its value.
    QCOMPARE(status.progressVisible(), progress >= 0);
    QCOMPARE(status.progressValue(), std::max(progress, 0));
    QCOMPARE(QStringList({status.keyText(), status.tempoText(), status.melodyText(),
                          QString::number(status.lineCount())})
                 .join(QLatin1Char('|')),
             options);
    QCOMPARE(int(status.playAction()), action);
    // Only the Pause action counts as pausing; every other action starts or resumes playback.
    QCOMPARE(status.playActionPauses(), action == PlayerStatus::Pause);
    QCOMPARE(status.playActionEnabled(), enabled);
    QCOMPARE(status.blinking(), blinking);
    const QStringList hints{"Play last", "Play reserved", "Pause", "Continue"};
    QCOMPARE(status.playActionText(), hints.at(action));
}

// The spies are attached after the first feed, so only changes made by the later feeds are
// counted.
void TestPlayerStatus::signalsOnlyOnChange()
{
    // The scene rebinds on every notification: a report that repeats what
    // is shown (the device reports every second) must not make it redraw.
    PlayerStatus status;
    feed(status, {Kalinka, "pos 65 200", Options, Playing});
    QSignalSpy song(&status, &PlayerStatus::songChanged);
    QSignalSpy position(&status, &PlayerStatus::positionChanged);
    QSignalSpy options(&status, &PlayerStatus::optionsChanged);
    QSignalSpy action(&status, &PlayerStatus::playActionChanged);
    QSignalSpy state(&status, &PlayerStatus::playerStateChanged);
    // The same reports again change nothing; the added queue length alone must not alter the
    // button either, as a playing song keeps offering Pause.
    feed(status, {Kalinka, "pos 65 200", Options, Playing, "queue 2"});
    QCOMPARE(song.count() + position.count() + options.count() + action.count() + state.count(),
             0);
    // A new position alone touches only the position signal.
    feed(status, {"pos 66 200"});
    QCOMPARE(position.count(), 1);
    // Pausing changes the state and turns the button from Pause to Continue: one signal each.
    feed(status, {Paused});
    QCOMPARE(state.count(), 1);
    QCOMPARE(action.count(), 1);
    // Going idle clears the song, options and position, each signalling once more.
    feed(status, {Idle});
    QCOMPARE(song.count(), 1);
    QCOMPARE(options.count(), 1);
    QCOMPARE(position.count(), 2);
    // Idle with two queued: the button now plays the queue.
    QCOMPARE(action.count(), 2);
    QCOMPARE(status.playAction(), PlayerStatus::PlayQueued);
}

void TestPlayerStatus::minutesSeconds_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "00:00";
    QTest::newRow("negative") << -4 << "00:00";
    QTest::newRow("minute and five") << 65 << "01:05";
    // 3661 seconds is one hour, one minute, one second; the hour is dropped, leaving 01:01.
    QTest::newRow("hours dropped") << 3600 + 61 << "01:01";
}

void TestPlayerStatus::minutesSeconds()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(PlayerStatus::minutesSeconds(seconds), text);
}

QTEST_MAIN(TestPlayerStatus)
#include "tst_playerstatus.moc"

// Playback and the queue against the simulated device: what the
// device receives for each slot, how its reports come back into the
// controller and the queue model, and the state guard.
#include "controllerharness.h"
#include "karconnection.h"
#include "karplayback.h"
#include "karsearch.h"
#include "devsimprocess.h"
#include "karqueue.h"
#include "karsettings.h"
#include "karsingers.h"
#include "mediadb.h"
#include "playerstatus.h"
#include "queuemodel.h"
#include "settingskeys.h"
#include "songmodel.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// The simulator listens on this loopback address, and the harness connects to it.
const QString Address = QStringLiteral("127.0.0.71");

// Key +2, tempo -1, melody 2: bytes FF 02 02 00 from the lowest up.
const uint SongOpts = 0x000202FFu;

} // namespace

// One simulator and one controller harness serve every test function. init brings the connection
// back to Ok and empties the player and the queue, so each function starts from an idle player and
// an empty queue, whatever the previous one left.
class TestKarPlayback : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void playIsSentAndReportedBack();
    void playOrReservPlaysWhenIdleAndQueuesWhenNot();
    void rewindOnlyWhilePlaying();
    void soundStepsStartFromDeviceValues();
    void reserveReportsKeepRowsInPlace();
    void moveDownAtTheEndAndUpAtTheTop();
    void clearEmptiesModelAtOnce();
    void listEditsOnlyWhenReady();
    void reconnectWhilePausedKeepsSongRecordValid();
    void playerStatusFollowsTheDevice();
    void playNowStopsThePlayingSong();
    void everyWayOfQueueingNamesItsSinger_data();
    void everyWayOfQueueingNamesItsSinger();

private:
    // These accessors reach into the harness that initTestCase creates, so they can only be used
    // after it.
    KarCtrl& ctrl() { return m_harness->ctrl(); }
    KarPlayback& playback() { return *ctrl().playback(); }
    KarQueue& queue() { return *ctrl().queue(); }
    // The count of lines the simulator has received so far. Passing it to waitForLine or
    // receivedLinesFrom limits a check to the lines sent after this point.
    int mark() const { return m_sim.receivedLines().size(); }
    // Polls the controller's own player state, processing events, for up to ten seconds.
    bool waitForPlayer(KarPlayback::PlayerState state);
    // Queues songs and waits until the queue model shows them.
    bool fillQueue(const QList<int>& numbers);

    // The i-th song of the catalogue by number.
    int song(int i) const { return m_songs.at(size_t(i)); }
    // The i-th song number as decimal text, as it appears in the lines the simulator records.
    QString n(int i) const { return QString::number(song(i)); }
    // The player's title line for the i-th song: "Title - Artist".
    QString titleLine(int i);
    // The status panel is reached through the playback; the tests read its texts and flags after
    // the device reports.
    PlayerStatus& status() { return *playback().status(); }

    // Holds the generated catalogue and the device log for the whole run.
    QTemporaryDir m_dir;
    // Song numbers are sorted, so that song(i) names the same song in every function.
    std::vector<int> m_songs;
    DevSimProcess m_sim;
    // Held by pointer, so the harness can be built after the simulator starts and destroyed before
    // it stops.
    std::unique_ptr<ControllerHarness> m_harness;
};

bool TestKarPlayback::waitForPlayer(KarPlayback::PlayerState state)
{
    // qWaitFor keeps the event loop running while it polls, so device reports can arrive and
    // change the state.
    return QTest::qWaitFor([&] { return playback().playerState() == state; }, 10000);
}

QString TestKarPlayback::titleLine(int i)
{
    // Both parts come from the controller's search map for the song, so the expected line follows
    // the catalogue rather than fixed text.
    const QVariantMap map = ctrl().songSearch()->songMapByNum(song(i));
    return map.value(QStringLiteral("title")).toString() + QStringLiteral(" - ") +
           map.value(QStringLiteral("artist")).toString();
}

bool TestKarPlayback::fillQueue(const QList<int>& numbers)
{
    // Every song goes with key 0, tempo 0, melody 2 and line count 0. The wait compares the total
    // count with the number of songs given, so it assumes the queue starts empty, as init leaves
    // it: three songs mean waiting for three rows.
    for (int num : numbers)
        queue().add(num, 0, 0, 2, 0);
    return QTest::qWaitFor([&] { return queue().count() == numbers.size(); }, 10000);
}

void TestKarPlayback::initTestCase()
{
    QVERIFY(ControllerHarness::setUpProcess());
    QVERIFY(m_dir.isValid());
    const QString catalogue = m_dir.filePath(QStringLiteral("catalogue"));
    // The same generated catalogue is handed to the simulator below; its songs are the ones
    // m_songs later lists.
    QVERIFY(generateCatalogue(QStringLiteral(VYN_DEVSIM_PATH), catalogue, 300, 1));
    // Player reports only when something changes, so that nothing but the
    // controller itself keeps its song record fresh.
    m_sim.setLogPath(m_dir.filePath(QStringLiteral("device.log")));
    QVERIFY(m_sim.start(QStringLiteral(VYN_DEVSIM_PATH), Address, catalogue,
                        {QStringLiteral("--state-interval"), QStringLiteral("600000")}));
    // Built only after the simulator runs, so the controller has a device to reach; its wait for
    // readiness must succeed before any test runs.
    m_harness = std::make_unique<ControllerHarness>();
    QVERIFY(m_harness->startAndWaitReady(Address));
    // The numbers come from the controller's model once it is ready, not from the generator. At
    // least twenty are needed because the functions below use indexes up to 16.
    m_songs = ctrl().songModel()->songNumbers();
    std::sort(m_songs.begin(), m_songs.end());
    QVERIFY(m_songs.size() >= 20);
}

void TestKarPlayback::init()
{
    // Waits for Ok first. In any other state queue edits are dropped (see listEditsOnlyWhenReady),
    // so the clear below would be lost after a function that left the state indexing or dropped
    // the connection.
    QTRY_COMPARE_WITH_TIMEOUT(ctrl().connection()->state(), KarConnection::Ok, 20000);
    // Stop and clear are sent first; the test then waits until the device reports an idle player
    // and an empty queue.
    playback().stop();
    queue().clear();
    QVERIFY(waitForPlayer(KarPlayback::Idle));
    QTRY_COMPARE(queue().count(), 0);
}

void TestKarPlayback::cleanupTestCase()
{
    // The controller goes first, so it is torn down while the device is still there; the simulator
    // stops after it.
    m_harness.reset();
    m_sim.stop();
}

void TestKarPlayback::playIsSentAndReportedBack()
{
    QSignalSpy songSpy(&playback(), &KarPlayback::playerSongChanged);
    QSignalSpy position(&playback(), &KarPlayback::playerPositionChanged);
    QSignalSpy options(&playback(), &KarPlayback::playerOptionChanged);
    QSignalSpy player(&playback(), &KarPlayback::playerStateChanged);
    const int from = mark();
    // Key 1, tempo -2, melody 3 and line count 4 map field by field onto the line the simulator
    // records.
    playback().play(song(0), 1, -2, 3, 4);
    // The player state follows the device, not the command.
    QCOMPARE(playback().playerState(), KarPlayback::Idle);
    QVERIFY(m_sim.waitForLine(
        QStringLiteral("player-play ") + n(0) + QStringLiteral(" 1 -2 3 lines:4"), from));
    QVERIFY(waitForPlayer(KarPlayback::Playing));
    // Exactly one state change, from Idle to Playing, is expected from the device's report.
    QCOMPARE(player.count(), 1);

    const QVariantMap map = ctrl().songSearch()->songMapByNum(song(0));
    QVERIFY(!songSpy.isEmpty());
    QCOMPARE(songSpy.last().at(0).toInt(), song(0));
    QCOMPARE(songSpy.last().at(1).toString(), map.value(QStringLiteral("artist")).toString());
    QCOMPARE(songSpy.last().at(2).toString(), map.value(QStringLiteral("title")).toString());
    // Each song report also brings one position signal and one option signal, so the three spies
    // count alike.
    QCOMPARE(position.count(), songSpy.count());
    QCOMPARE(options.count(), songSpy.count());
    const QVariantMap opts = options.last().at(0).toMap();
    // QVariantMap keys are sorted, hence the alphabetical order of the expected list.
    QCOMPARE(opts.keys(), (QStringList{"melodyText", "tempoText", "toneText"}));

    // The song this controller started keeps its line count.
    const QueueEntry p = playback().currentParameters();
    QCOMPARE(p.num, song(0));
    QCOMPARE(p.key, 1);
    QCOMPARE(p.tempo, -2);
    QCOMPARE(p.melody, 3);
    QCOMPARE(p.lineCount, LineCountOption::FourLines);
}

void TestKarPlayback::playOrReservPlaysWhenIdleAndQueuesWhenNot()
{
    int from = mark();
    // The player is idle, so the song plays at once. The options give 2 -1 2, and the last
    // argument 2 becomes lines:2.
    playback().playOrQueue(song(1), SongOpts, 2);
    QVERIFY(m_sim.waitForLine(
        QStringLiteral("player-play ") + n(1) + QStringLiteral(" 2 -1 2 lines:2"), from));
    QVERIFY(waitForPlayer(KarPlayback::Playing));

    playback().pause();
    QVERIFY(waitForPlayer(KarPlayback::Paused));
    from = mark();
    // Paused is not idle, so the same call queues instead. A line count of 0 appears as "_" in the
    // recorded reserve-priority line.
    playback().playOrQueue(song(2), SongOpts, 0);
    QVERIFY(m_sim.waitForLine(
        QStringLiteral("reserve-priority ") + n(2) + QStringLiteral(" 2 -1 2 _"), from));
    QTRY_COMPARE(queue().count(), 1);
    QCOMPARE(playback().playerState(), KarPlayback::Paused);
    // The paused song stays the current one; queuing did not replace it.
    QCOMPARE(playback().currentParameters().num, song(1));
}

void TestKarPlayback::rewindOnlyWhilePlaying()
{
    playback().play(song(3), 0, 1, 2, 2);
    QVERIFY(waitForPlayer(KarPlayback::Playing));
    int from = mark();
    // While playing, rewind sends the current song's play line again with the same key, tempo,
    // melody and line count.
    playback().rewind();
    QVERIFY(m_sim.waitForLine(
        QStringLiteral("player-play ") + n(3) + QStringLiteral(" 0 1 2 lines:2"), from));

    playback().pause();
    QVERIFY(waitForPlayer(KarPlayback::Paused));
    from = mark();
    // While paused, rewind must send nothing. playLast's bare player-play follows so that there is
    // a line to wait for. Any line from rewind would come first and fail the check on the first
    // line.
    playback().rewind();
    playback().playLast(); // a marker the device answers anyway
    QVERIFY(m_sim.waitForLine(QStringLiteral("player-play"), from));
    QCOMPARE(m_sim.receivedLinesFrom(from).first(), QStringLiteral("player-play"));
    QVERIFY2(!m_sim.receivedLinesFrom(from).contains(QStringLiteral("player-stop")),
             qPrintable(m_sim.receivedLinesFrom(from).join(" | ")));
}

void TestKarPlayback::soundStepsStartFromDeviceValues()
{
    // Key 6, tempo -7 and melody 3 are where the steps stop, as the traced lines below show.
    playback().play(song(4), 6, -7, 3, 0);
    QVERIFY(waitForPlayer(KarPlayback::Playing));
    // Steps start from the values the device reports, so the test waits until the report has set
    // key 6 before stepping.
    QTRY_COMPARE(playback().currentParameters().key, 6);
    const int from = mark();
    // At the limits the unchanged value is sent again.
    playback().toneUp();
    playback().tempDown();
    playback().melodyUp();
    playback().toneDown();
    playback().tempUp();
    playback().melodyDown();
    // Traced: toneUp at 6 sends 6, tempDown at -7 sends -7 and melodyUp at 3 sends 3. After that,
    // toneDown gives 5, tempUp gives -6 and melodyDown gives 2, the last line waited for.
    QVERIFY(m_sim.waitForLine(QStringLiteral("player-modify melody 2"), from));
    QCOMPARE(
        m_sim.receivedLinesFrom(from),
        (QStringList{"player-modify key 6", "player-modify tempo -7", "player-modify melody 3",
                     "player-modify key 5", "player-modify tempo -6", "player-modify melody 2"}));
}

void TestKarPlayback::reserveReportsKeepRowsInPlace()
{
    QSignalSpy entries(&queue(), &KarQueue::entriesChanged);
    QVERIFY(fillQueue({song(5), song(6), song(7)}));
    // Each added song brings at least one entriesChanged.
    QVERIFY(entries.count() >= 3);
    auto* model = queue().model();
    // The spies start after filling, so only the changes below are counted.
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

    queue().remove(2);
    QTRY_COMPARE(queue().count(), 2);
    // Only the last row went; the others were not touched.
    QCOMPARE(removed.count(), 1);
    // rowsRemoved carries the parent, the first row and the last row; the first removed row must
    // be 2, the one removed.
    QCOMPARE(removed.at(0).at(1).toInt(), 2);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(model->songNumbers(), (std::vector<int>{song(5), song(6)}));

    queue().setKey(0, 3);
    // A key change on row 0 gives one dataChanged for that row, and the song stays on it; the rows
    // are not rebuilt.
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
    QCOMPARE(model->data(model->index(0), AbstractSongModel::NumRole).toInt(), song(5));
}

void TestKarPlayback::moveDownAtTheEndAndUpAtTheTop()
{
    QVERIFY(fillQueue({song(8), song(9), song(10)}));
    const int from = mark();
    queue().moveDown(2); // to itself: the client drops it
    queue().moveUp(0);   // likewise
    // Only these two moves reach the device, as reserve-move 0 1 and reserve-move 2 1: the row
    // moved, then the row it goes to.
    queue().moveDown(0);
    queue().moveUp(2);
    QVERIFY(m_sim.waitForLine(QStringLiteral("reserve-move 2 1"), from));
    // The exact list shows that the two moves at the ends sent nothing.
    QCOMPARE(m_sim.receivedLinesFrom(from), (QStringList{"reserve-move 0 1", "reserve-move 2 1"}));
}

void TestKarPlayback::clearEmptiesModelAtOnce()
{
    QVERIFY(fillQueue({song(11), song(12)}));
    // Two queued songs give a positive total wait, so the drop to 0 below is a real change.
    QVERIFY(queue().totalWait() > 0);
    QSignalSpy total(&queue(), &KarQueue::totalWaitChanged);
    const int from = mark();
    // Clear empties the model and the total wait at once, before the device answers. Exactly one
    // totalWaitChanged with 0 is emitted, and reserve-clear is still sent.
    queue().clear();
    QCOMPARE(queue().count(), 0);
    QCOMPARE(queue().totalWait(), 0);
    QCOMPARE(total.count(), 1);
    QCOMPARE(total.at(0).at(0).toInt(), 0);
    QVERIFY(m_sim.waitForLine(QStringLiteral("reserve-clear"), from));
}

void TestKarPlayback::listEditsOnlyWhenReady()
{
    QVERIFY(fillQueue({song(13)}));
    playback().play(song(14), 0, 0, 2, 0);
    QVERIFY(waitForPlayer(KarPlayback::Playing));

    // Sets the controller's own state to indexing without the device knowing, so the edits below
    // meet the state guard.
    ctrl().connection()->setState(KarConnection::DatabaseIndexing);
    const int from = mark();
    // Each of these queue and sound edits is dropped: the queue keeps its one song and none of the
    // edits is sent.
    queue().add(song(15), 0, 0, 2, 0);
    queue().addFirst(song(15), 0, 0, 2, 0);
    queue().setTempo(0, 1);
    queue().setKey(0, 1);
    queue().setMelody(0, 1);
    queue().setLineCount(0, 4);
    queue().moveUp(0);
    queue().moveDown(0);
    queue().remove(0);
    queue().clear();
    playback().toneUp();
    playback().tempUp();
    playback().melodyDown();
    QCOMPARE(queue().count(), 1);
    // Starting songs does not depend on the state.
    playback().pause();
    QVERIFY(m_sim.waitForLine(QStringLiteral("player-pause"), from));
    // The exact list shows that player-pause is the only line that reached the device.
    QCOMPARE(m_sim.receivedLinesFrom(from), QStringList{QStringLiteral("player-pause")});

    ctrl().connection()->setState(KarConnection::Ok);
    const int again = mark();
    queue().setLineCount(0, 4);
    QVERIFY(m_sim.waitForLine(QStringLiteral("reserve-modify 0 lines 4"), again));
}

void TestKarPlayback::reconnectWhilePausedKeepsSongRecordValid()
{
    playback().play(song(16), 0, 0, 2, 0);
    QVERIFY(waitForPlayer(KarPlayback::Playing));
    playback().pause();
    QVERIFY(waitForPlayer(KarPlayback::Paused));
    MediaDB* media = ctrl().songModel()->mediaDB();
    // Pointer identity: the current song record is the very one the media database holds for that
    // number.
    QCOMPARE(playback().currentSong(), media->getSongByNumber(song(16)));

    // The device drops the connection; the client comes back by itself and
    // the catalogue is opened again, which releases the old records.
    bool checkedAtOk = false;
    // Runs the check at the moment the state turns Ok again, before any player report could
    // refresh the record.
    connect(ctrl().connection(), &KarConnection::stateChanged, this, [&](KarConnection::State s) {
        if (s != KarConnection::Ok)
            return;
        // Before any new player report: the record must be the new one.
        checkedAtOk = playback().currentSong() == media->getSongByNumber(song(16));
    });
    // Tells the simulator to drop its connection. The test waits for the controller to leave Ok,
    // then for it to come back within twenty seconds.
    m_sim.control("drop");
    QTRY_VERIFY_WITH_TIMEOUT(ctrl().connection()->state() != KarConnection::Ok, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(ctrl().connection()->state(), KarConnection::Ok, 20000);
    QVERIFY(checkedAtOk);
    // After the reconnect, the record still carries the right number and title from the reopened
    // catalogue.
    QCOMPARE(playback().currentSong()->num, song(16));
    QCOMPARE(QString::fromUtf8(playback().currentSong()->title),
             ctrl().songSearch()->songMapByNum(song(16)).value(QStringLiteral("title")).toString());

    // The paused state survives the reconnect without a new report.
    QCOMPARE(playback().playerState(), KarPlayback::Paused);
    // The panel shows the paused song again, and the button resumes it.
    QTRY_COMPARE_WITH_TIMEOUT(status().titleText(), titleLine(16), 10000);
    QCOMPARE(status().playAction(), PlayerStatus::Resume);
    QVERIFY(status().blinking());
    QVERIFY(status().playActionEnabled());
    const int from = mark();
    playback().toneUp();
    // From key 0 a step up sends key 1, so sound steps work on the restored record.
    QVERIFY(m_sim.waitForLine(QStringLiteral("player-modify key 1"), from));
}

// The play button through a whole evening's turn: what it sends, and what
// the panel shows once the device has reported back.
void TestKarPlayback::playerStatusFollowsTheDevice()
{
    // Before any song, the panel has an empty title, the placeholder "Key" and no progress.
    QCOMPARE(status().titleText(), QString());
    QCOMPARE(status().keyText(), QStringLiteral("Key"));
    QVERIFY(!status().progressVisible());

    // The panel takes its values from the device's report of this play.
    playback().play(song(5), 1, -2, 3, 4);
    QVERIFY(waitForPlayer(KarPlayback::Playing));
    QCOMPARE(status().titleText(), titleLine(5));
    QCOMPARE(status().playAction(), PlayerStatus::Pause);
    QCOMPARE(status().lineCount(), 4);
    QCOMPARE(status().key(), 1);
    QCOMPARE(status().tempo(), -2);
    QCOMPARE(status().melody(), 3);
    QVERIFY(status().keyText() != QStringLiteral("Key"));
    QVERIFY(status().progressVisible());
    QVERIFY(!status().blinking());

    int from = mark();
    // While playing, the button sends player-pause, and the panel then switches to Resume.
    playback().triggerPlayAction();
    QVERIFY(m_sim.waitForLine(QStringLiteral("player-pause"), from));
    QVERIFY(waitForPlayer(KarPlayback::Paused));
    QCOMPARE(status().playAction(), PlayerStatus::Resume);
    QCOMPARE(status().playActionText(), QStringLiteral("Continue"));
    QVERIFY(status().blinking());
    QCOMPARE(status().titleText(), titleLine(5));

    from = mark();
    // Resuming sends the same player-pause line; the device's report brings the player back to
    // Playing.
    playback().triggerPlayAction();
    QVERIFY(m_sim.waitForLine(QStringLiteral("player-pause"), from));
    QVERIFY(waitForPlayer(KarPlayback::Playing));
    QCOMPARE(status().playAction(), PlayerStatus::Pause);

    // Stopped with a song queued: the button plays the queue.
    QVERIFY(fillQueue({song(6)}));
    playback().stop();
    QVERIFY(waitForPlayer(KarPlayback::Idle));
    // Once idle, the panel falls back to an empty title, the placeholder texts and zero values.
    QCOMPARE(status().titleText(), QString());
    QCOMPARE(status().keyText(), QStringLiteral("Key"));
    QCOMPARE(status().tempoText(), QStringLiteral("Tempo"));
    QCOMPARE(status().melodyText(), QStringLiteral("Melody"));
    QCOMPARE(status().key() + status().tempo() + status().melody() + status().lineCount(), 0);
    QVERIFY(!status().progressVisible());
    QCOMPARE(status().playAction(), PlayerStatus::PlayQueued);
    QCOMPARE(status().playActionText(), QStringLiteral("Play reserved"));

    from = mark();
    // Playing the queue sends player-stop first, then player-play.
    playback().triggerPlayAction();
    QVERIFY(m_sim.waitForLine(QStringLiteral("player-play"), from));
    QCOMPARE(m_sim.receivedLinesFrom(from).mid(0, 2),
             (QStringList{QStringLiteral("player-stop"), QStringLiteral("player-play")}));
    QVERIFY(waitForPlayer(KarPlayback::Playing));
    QTRY_COMPARE_WITH_TIMEOUT(status().titleText(), titleLine(6), 10000);

    // Stopped with nothing queued: the button plays the last song again.
    playback().stop();
    QVERIFY(waitForPlayer(KarPlayback::Idle));
    // The queued song was taken for playing, so the queue is empty and the button offers the last
    // song.
    QTRY_COMPARE(queue().count(), 0);
    QCOMPARE(status().playAction(), PlayerStatus::PlayLast);
    QCOMPARE(status().playActionText(), QStringLiteral("Play last"));
    from = mark();
    // Play last sends player-play alone, with no stop in front of it.
    playback().triggerPlayAction();
    QVERIFY(m_sim.waitForLine(QStringLiteral("player-play"), from));
    QCOMPARE(m_sim.receivedLinesFrom(from).first(), QStringLiteral("player-play"));
    QVERIFY2(!m_sim.receivedLinesFrom(from).contains(QStringLiteral("player-stop")),
             qPrintable(m_sim.receivedLinesFrom(from).join(" | ")));
}

void TestKarPlayback::playNowStopsThePlayingSong()
{
    int from = mark();
    playback().playNow(song(7), 0, 0, 2, 0);
    QVERIFY(waitForPlayer(KarPlayback::Playing));
    // Nothing played: nothing to stop.
    // (The clean-up's stop and clear may still be arriving.)
    QStringList lines = m_sim.receivedLinesFrom(from);
    // Drops everything up to the last reserve-clear from init. If none arrived, lastIndexOf gives
    // -1, and the +1 keeps the whole list.
    lines = lines.mid(lines.lastIndexOf(QStringLiteral("reserve-clear")) + 1);
    QVERIFY2(!lines.contains(QStringLiteral("player-stop")), qPrintable(lines.join(" | ")));
    // Exactly one play line for that song may appear.
    QVERIFY2(lines.filter(QRegularExpression(QStringLiteral("^player-play ") + n(7))).size() == 1,
             qPrintable(lines.join(" | ")));

    from = mark();
    // A song is playing now, so playNow sends player-stop before the play line with key 1, tempo
    // -1, melody 2 and lines:4.
    playback().playNow(song(8), 1, -1, 2, 4);
    QVERIFY(m_sim.waitForLine(QStringLiteral("player-play ") + n(8), from));
    const QStringList again = m_sim.receivedLinesFrom(from);
    QVERIFY2(again.size() >= 2 && again.at(0) == QStringLiteral("player-stop") &&
                 again.at(1).startsWith(QStringLiteral("player-play ") + n(8) +
                                        QStringLiteral(" 1 -1 2 lines:4")),
             qPrintable(again.join(" | ")));
    QTRY_COMPARE_WITH_TIMEOUT(status().titleText(), titleLine(8), 10000);
}

// Ann has three songs queued; Bob, now the name in the window's singer
// field, queues one more.  However it is queued, the entry is his; where
// the host placed it (first, on a row), rotation leaves it.
void TestKarPlayback::everyWayOfQueueingNamesItsSinger_data()
{
    // The columns are how the song is queued, whether rotation is on, and the singer names
    // expected row by row afterwards.
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("rotation");
    QTest::addColumn<QStringList>("singers");
    QTest::newRow("add button, keyboard: at the end")
        << "queue" << false << QStringList{"Ann", "Ann", "Ann", "Bob"};
    // With rotation on, the entry added at the end ends up on the second row.
    QTest::newRow("at the end, placed by rotation")
        << "queue" << true << QStringList{"Ann", "Bob", "Ann", "Ann"};
    QTest::newRow("put first") << "addFirst" << true
                               << QStringList{"Bob", "Ann", "Ann", "Ann"};
    QTest::newRow("dropped on the third row")
        << "drop" << true << QStringList{"Ann", "Ann", "Bob", "Ann"};
    QTest::newRow("double-click while a song plays")
        << "playOrQueue" << true << QStringList{"Bob", "Ann", "Ann", "Ann"};
}

void TestKarPlayback::everyWayOfQueueingNamesItsSinger()
{
    QFETCH(QString, way);
    QFETCH(bool, rotation);
    QFETCH(QStringList, singers);

    KarSettings& settings = m_harness->settings();
    // The test sets the current singer through this setting value, Ann while filling and Bob for
    // the new entry.
    const QString singerKey = QString::fromLatin1(SettingsKey::QueueLastSinger);
    KarSingers* part = ctrl().singers();
    // Reads the singer of each queue row through the singers part, in row order.
    const auto shown = [&] {
        QStringList names;
        for (int i = 0; i < queue().count(); ++i)
            names << part->singerAt(i);
        return names;
    };
    // Rotation stays off while Ann's songs are queued, so they keep their order.
    part->setRotation(false);
    settings.setValue(singerKey, QStringLiteral("Ann"));
    QVERIFY(fillQueue({song(1), song(2), song(3)}));
    QTRY_COMPARE(shown(), (QStringList{"Ann", "Ann", "Ann"}));
    // A song must be playing; otherwise playOrQueue would play the new song instead of queueing
    // it.
    if (way == QLatin1String("playOrQueue")) {
        playback().play(song(9), 0, 0, 2, 0);
        QVERIFY(waitForPlayer(KarPlayback::Playing));
    }

    // The rotation and singer set here apply to the entry queued below.
    part->setRotation(rotation);
    settings.setValue(singerKey, QStringLiteral("Bob"));
    if (way == QLatin1String("queue")) {
        ctrl().queue()->add(song(4), 0, 0, 2, 0);
    } else if (way == QLatin1String("addFirst")) {
        ctrl().queue()->addFirst(song(4), 0, 0, 2, 0);
    } else if (way == QLatin1String("drop")) {
        // The window's drop: queued at the end and moved to its row.
        queue().insertAt(2, song(4), 0, 0, 2, 0);
    } else {
        ctrl().playback()->playOrQueue(song(4), 0, 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(shown(), singers, 10000);
    // And it stays so: no later move of rotation's.
    QTest::qWait(300);
    // Checked again after 300 ms, so a later move would show here.
    QCOMPARE(shown(), singers);
    // Both are reset because init does not touch them, and the next row or function would
    // otherwise start with them.
    part->setRotation(false);
    settings.setValue(singerKey, QString());
}

// Creates the application object and runs the slots in order, initTestCase first.
QTEST_MAIN(TestKarPlayback)
#include "tst_karplayback.moc"

// Playback and the reserve list against the simulated device: what the
// device receives for each slot, how its reports come back into the
// controller and the reserve model, and the state guard.
#include "controllerharness.h"
#include "devsimprocess.h"
#include "karqueue.h"
#include "karsettings.h"
#include "karsingers.h"
#include "mediadb.h"
#include "reservelistmodel.h"
#include "settingskeys.h"
#include "songmodel.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

const QString Address = QStringLiteral("127.0.0.71");

// Key +2, tempo -1, melody 2: bytes FF 02 02 00 from the lowest up.
const uint SongOpts = 0x000202FFu;

} // namespace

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
    void everyWayOfQueueingNamesItsSinger_data();
    void everyWayOfQueueingNamesItsSinger();

private:
    KarCtrl& ctrl() { return m_harness->ctrl(); }
    KarPlayback& playback() { return *ctrl().playback(); }
    KarQueue& queue() { return *ctrl().queue(); }
    int mark() const { return m_sim.receivedLines().size(); }
    bool waitForPlayer(KarCtrl::PlayerState state);
    // Queues songs and waits until the reserve model shows them.
    bool fillReserve(const QList<int>& numbers);

    // The i-th song of the catalogue by number.
    int song(int i) const { return m_songs.at(size_t(i)); }
    QString n(int i) const { return QString::number(song(i)); }

    QTemporaryDir m_dir;
    std::vector<int> m_songs;
    DevSimProcess m_sim;
    std::unique_ptr<ControllerHarness> m_harness;
};

bool TestKarPlayback::waitForPlayer(KarCtrl::PlayerState state)
{
    return QTest::qWaitFor([&] { return playback().playerState() == state; }, 10000);
}

bool TestKarPlayback::fillReserve(const QList<int>& numbers)
{
    for (int num : numbers)
        queue().reserv(num, 0, 0, 2, 0);
    return QTest::qWaitFor([&] { return queue().reservCount() == numbers.size(); }, 10000);
}

void TestKarPlayback::initTestCase()
{
    QVERIFY(ControllerHarness::setUpProcess());
    QVERIFY(m_dir.isValid());
    const QString catalogue = m_dir.filePath(QStringLiteral("catalogue"));
    QVERIFY(generateCatalogue(QStringLiteral(VYN_DEVSIM_PATH), catalogue, 300, 1));
    // Player reports only when something changes, so that nothing but the
    // controller itself keeps its song record fresh.
    m_sim.setLogPath(m_dir.filePath(QStringLiteral("device.log")));
    QVERIFY(m_sim.start(QStringLiteral(VYN_DEVSIM_PATH), Address, catalogue,
                        {QStringLiteral("--state-interval"), QStringLiteral("600000")}));
    m_harness = std::make_unique<ControllerHarness>();
    QVERIFY(m_harness->startAndWaitReady(Address));
    m_songs = ctrl().songModel()->songNumbers();
    std::sort(m_songs.begin(), m_songs.end());
    QVERIFY(m_songs.size() >= 20);
}

void TestKarPlayback::init()
{
    QTRY_COMPARE_WITH_TIMEOUT(ctrl().state(), KarCtrl::ok, 20000);
    playback().stop();
    queue().reservClear();
    QVERIFY(waitForPlayer(KarCtrl::Idle));
    QTRY_COMPARE(queue().reservCount(), 0);
}

void TestKarPlayback::cleanupTestCase()
{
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
    playback().play(song(0), 1, -2, 3, 4);
    // The player state follows the device, not the command.
    QCOMPARE(playback().playerState(), KarCtrl::Idle);
    QVERIFY(m_sim.waitForLine(
        QStringLiteral("player-play ") + n(0) + QStringLiteral(" 1 -2 3 lines:4"), from));
    QVERIFY(waitForPlayer(KarCtrl::Playing));
    QCOMPARE(player.count(), 1);

    const QVariantMap map = ctrl().songMapByNum(song(0));
    QVERIFY(!songSpy.isEmpty());
    QCOMPARE(songSpy.last().at(0).toInt(), song(0));
    QCOMPARE(songSpy.last().at(1).toString(), map.value(QStringLiteral("artist")).toString());
    QCOMPARE(songSpy.last().at(2).toString(), map.value(QStringLiteral("title")).toString());
    QCOMPARE(position.count(), songSpy.count());
    QCOMPARE(options.count(), songSpy.count());
    const QVariantMap opts = options.last().at(0).toMap();
    QCOMPARE(opts.keys(), (QStringList{"melodyText", "tempoText", "toneText"}));

    // The song this controller started keeps its line count.
    const ReserveSongParameters p = playback().currentParameters();
    QCOMPARE(p.num, song(0));
    QCOMPARE(p.key, 1);
    QCOMPARE(p.tempo, -2);
    QCOMPARE(p.melody, 3);
    QCOMPARE(p.lineCount, LineCountOption::FourLines);
}

void TestKarPlayback::playOrReservPlaysWhenIdleAndQueuesWhenNot()
{
    int from = mark();
    playback().playOrReserv(song(1), SongOpts, 2);
    QVERIFY(m_sim.waitForLine(
        QStringLiteral("player-play ") + n(1) + QStringLiteral(" 2 -1 2 lines:2"), from));
    QVERIFY(waitForPlayer(KarCtrl::Playing));

    playback().pause();
    QVERIFY(waitForPlayer(KarCtrl::Paused));
    from = mark();
    playback().playOrReserv(song(2), SongOpts, 0);
    QVERIFY(m_sim.waitForLine(
        QStringLiteral("reserve-priority ") + n(2) + QStringLiteral(" 2 -1 2 _"), from));
    QTRY_COMPARE(queue().reservCount(), 1);
    QCOMPARE(playback().playerState(), KarCtrl::Paused);
    QCOMPARE(playback().currentParameters().num, song(1));
}

void TestKarPlayback::rewindOnlyWhilePlaying()
{
    playback().play(song(3), 0, 1, 2, 2);
    QVERIFY(waitForPlayer(KarCtrl::Playing));
    int from = mark();
    playback().rewind();
    QVERIFY(m_sim.waitForLine(
        QStringLiteral("player-play ") + n(3) + QStringLiteral(" 0 1 2 lines:2"), from));

    playback().pause();
    QVERIFY(waitForPlayer(KarCtrl::Paused));
    from = mark();
    playback().rewind();
    playback().playLast(); // a marker the device answers anyway
    QVERIFY(m_sim.waitForLine(QStringLiteral("player-play"), from));
    QCOMPARE(m_sim.receivedLinesFrom(from), QStringList{QStringLiteral("player-play")});
}

void TestKarPlayback::soundStepsStartFromDeviceValues()
{
    playback().play(song(4), 6, -7, 3, 0);
    QVERIFY(waitForPlayer(KarCtrl::Playing));
    QTRY_COMPARE(playback().currentParameters().key, 6);
    const int from = mark();
    // At the limits the unchanged value is sent again.
    playback().toneUp();
    playback().tempDown();
    playback().melodyUp();
    playback().toneDown();
    playback().tempUp();
    playback().melodyDown();
    QVERIFY(m_sim.waitForLine(QStringLiteral("player-modify melody 2"), from));
    QCOMPARE(
        m_sim.receivedLinesFrom(from),
        (QStringList{"player-modify key 6", "player-modify tempo -7", "player-modify melody 3",
                     "player-modify key 5", "player-modify tempo -6", "player-modify melody 2"}));
}

void TestKarPlayback::reserveReportsKeepRowsInPlace()
{
    QSignalSpy reserv(&queue(), &KarQueue::reservChanged);
    QVERIFY(fillReserve({song(5), song(6), song(7)}));
    QVERIFY(reserv.count() >= 3);
    auto* model = queue().model();
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

    queue().reservRemove(2);
    QTRY_COMPARE(queue().reservCount(), 2);
    // Only the last row went; the others were not touched.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 2);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(model->songNumbers(), (std::vector<int>{song(5), song(6)}));

    queue().modifyReserveKey(0, 3);
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
    QCOMPARE(model->data(model->index(0), AbstractSongModel::NumRole).toInt(), song(5));
}

void TestKarPlayback::moveDownAtTheEndAndUpAtTheTop()
{
    QVERIFY(fillReserve({song(8), song(9), song(10)}));
    const int from = mark();
    queue().reservMoveDown(2); // to itself: the client drops it
    queue().reservMoveUp(0);   // likewise
    queue().reservMoveDown(0);
    queue().reservMoveUp(2);
    QVERIFY(m_sim.waitForLine(QStringLiteral("reserve-move 2 1"), from));
    QCOMPARE(m_sim.receivedLinesFrom(from), (QStringList{"reserve-move 0 1", "reserve-move 2 1"}));
}

void TestKarPlayback::clearEmptiesModelAtOnce()
{
    QVERIFY(fillReserve({song(11), song(12)}));
    QVERIFY(queue().totalWait() > 0);
    QSignalSpy total(&queue(), &KarQueue::totalWaitChanged);
    const int from = mark();
    queue().reservClear();
    QCOMPARE(queue().reservCount(), 0);
    QCOMPARE(queue().totalWait(), 0);
    QCOMPARE(total.count(), 1);
    QCOMPARE(total.at(0).at(0).toInt(), 0);
    QVERIFY(m_sim.waitForLine(QStringLiteral("reserve-clear"), from));
}

void TestKarPlayback::listEditsOnlyWhenReady()
{
    QVERIFY(fillReserve({song(13)}));
    playback().play(song(14), 0, 0, 2, 0);
    QVERIFY(waitForPlayer(KarCtrl::Playing));

    ctrl().setState(KarCtrl::databaseIndexing);
    const int from = mark();
    queue().reserv(song(15), 0, 0, 2, 0);
    queue().priorityReserv(song(15), 0, 0, 2, 0);
    queue().modifyReserveTempo(0, 1);
    queue().modifyReserveKey(0, 1);
    queue().modifyReserveMelody(0, 1);
    queue().modifyReserveLineCount(0, 4);
    queue().reservMoveUp(0);
    queue().reservMoveDown(0);
    queue().reservRemove(0);
    queue().reservClear();
    playback().toneUp();
    playback().tempUp();
    playback().melodyDown();
    QCOMPARE(queue().reservCount(), 1);
    // Starting songs does not depend on the state.
    playback().pause();
    QVERIFY(m_sim.waitForLine(QStringLiteral("player-pause"), from));
    QCOMPARE(m_sim.receivedLinesFrom(from), QStringList{QStringLiteral("player-pause")});

    ctrl().setState(KarCtrl::ok);
    const int again = mark();
    queue().modifyReserveLineCount(0, 4);
    QVERIFY(m_sim.waitForLine(QStringLiteral("reserve-modify 0 lines 4"), again));
}

void TestKarPlayback::reconnectWhilePausedKeepsSongRecordValid()
{
    playback().play(song(16), 0, 0, 2, 0);
    QVERIFY(waitForPlayer(KarCtrl::Playing));
    playback().pause();
    QVERIFY(waitForPlayer(KarCtrl::Paused));
    MediaDB* media = ctrl().songModel()->mediaDB();
    QCOMPARE(playback().currentSong(), media->getSongByNumber(song(16)));

    // The device drops the connection; the client comes back by itself and
    // the catalogue is opened again, which releases the old records.
    bool checkedAtOk = false;
    connect(&ctrl(), &KarCtrl::stateChanged, this, [&](KarCtrl::State s) {
        if (s != KarCtrl::ok)
            return;
        // Before any new player report: the record must be the new one.
        checkedAtOk = playback().currentSong() == media->getSongByNumber(song(16));
    });
    m_sim.control("drop");
    QTRY_VERIFY_WITH_TIMEOUT(ctrl().state() != KarCtrl::ok, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(ctrl().state(), KarCtrl::ok, 20000);
    QVERIFY(checkedAtOk);
    QCOMPARE(playback().currentSong()->num, song(16));
    QCOMPARE(QString::fromUtf8(playback().currentSong()->title),
             ctrl().songMapByNum(song(16)).value(QStringLiteral("title")).toString());

    QCOMPARE(playback().playerState(), KarCtrl::Paused);
    const int from = mark();
    playback().toneUp();
    QVERIFY(m_sim.waitForLine(QStringLiteral("player-modify key 1"), from));
}

// Ann has three songs queued; Bob, now the name in the window's singer
// field, queues one more.  However it is queued, the entry is his; where
// the host placed it (first, on a row), rotation leaves it.
void TestKarPlayback::everyWayOfQueueingNamesItsSinger_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("rotation");
    QTest::addColumn<QStringList>("singers");
    QTest::newRow("add button, keyboard: at the end")
        << "reserv" << false << QStringList{"Ann", "Ann", "Ann", "Bob"};
    QTest::newRow("at the end, placed by rotation")
        << "reserv" << true << QStringList{"Ann", "Bob", "Ann", "Ann"};
    QTest::newRow("put first") << "priorityReserv" << true
                               << QStringList{"Bob", "Ann", "Ann", "Ann"};
    QTest::newRow("dropped on the third row")
        << "drop" << true << QStringList{"Ann", "Ann", "Bob", "Ann"};
    QTest::newRow("double-click while a song plays")
        << "playOrReserv" << true << QStringList{"Bob", "Ann", "Ann", "Ann"};
}

void TestKarPlayback::everyWayOfQueueingNamesItsSinger()
{
    QFETCH(QString, way);
    QFETCH(bool, rotation);
    QFETCH(QStringList, singers);

    KarSettings& settings = m_harness->settings();
    const QString singerKey = QString::fromLatin1(SettingsKey::QueueLastSinger);
    KarSingers* part = ctrl().singers();
    const auto shown = [&] {
        QStringList names;
        for (int i = 0; i < queue().reservCount(); ++i)
            names << part->singerAt(i);
        return names;
    };
    part->setRotation(false);
    settings.setValue(singerKey, QStringLiteral("Ann"));
    QVERIFY(fillReserve({song(1), song(2), song(3)}));
    QTRY_COMPARE(shown(), (QStringList{"Ann", "Ann", "Ann"}));
    if (way == QLatin1String("playOrReserv")) {
        playback().play(song(9), 0, 0, 2, 0);
        QVERIFY(waitForPlayer(KarCtrl::Playing));
    }

    part->setRotation(rotation);
    settings.setValue(singerKey, QStringLiteral("Bob"));
    if (way == QLatin1String("reserv")) {
        ctrl().reserv(song(4), 0, 0, 2, 0);
    } else if (way == QLatin1String("priorityReserv")) {
        ctrl().priorityReserv(song(4), 0, 0, 2, 0);
    } else if (way == QLatin1String("drop")) {
        // The window's drop: queued at the end and moved to its row.
        queue().insertAt(2, song(4), 0, 0, 2, 0);
    } else {
        ctrl().playOrReserv(song(4), 0, 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(shown(), singers, 10000);
    // And it stays so: no later move of rotation's.
    QTest::qWait(300);
    QCOMPARE(shown(), singers);
    part->setRotation(false);
    settings.setValue(singerKey, QString());
}

QTEST_MAIN(TestKarPlayback)
#include "tst_karplayback.moc"

// The queue part: the wait rule, the order in which one report of the
// device's list reaches the undo steps, the singers, the model and the
// guests' requests, the window's drops and drags as device commands, and
// the same waits in the window, "Next up" and the guests' queue.
#include "controllerharness.h"
#include "karplayback.h"
#include "guestrequestmodel.h"
#include "guestsession.h"
#include "httpprobe.h"
#include "karqueue.h"
#include "karrequests.h"
#include "karsettings.h"
#include "karsingers.h"
#include "mediadb.h"
#include "queuemodel.h"
#include "queueundo.h"
#include "settingskeys.h"
#include "songmodel.h"
#include "vyndevicecontrol.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

const QString Address = QStringLiteral("127.0.0.161");
const int GuestPort = 18174;
constexpr int Pause = KarQueue::SingerPauseSeconds;

using Rows = std::vector<KarQueue::WaitRow>;

} // namespace

Q_DECLARE_METATYPE(Rows)

class TestKarQueue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void waitBefore_data();
    void waitBefore();
    void reportReachesEveryPartOnceInOrder();
    void reportsDuringAWalkKeepThePartsAgreed();
    void reportAfterAReconnectRefillsTheParts();
    void reportDuringTheCatalogueOpenIsKept();
    void insertAtAndMoveRowSendNeighbourMoves_data();
    void insertAtAndMoveRowSendNeighbourMoves();
    void windowNextUpAndGuestsShowTheSameWaits();

private:
    KarCtrl& ctrl() { return m_run.ctrl(); }
    KarQueue& queue() { return *ctrl().queue(); }
    std::vector<int> shown();
    // Queues songs 0.. of the catalogue, each for its singer, and waits
    // until the model shows them all with their singers.
    bool fill(const QStringList& singers);
    QStringList modelSingers();
    // Whether the model, the singers and the device's last report agree.
    bool agreed(const QueueEntries& report);
    int duration(int num);

    std::unique_ptr<KarSettings> m_settings;
    ConnectedController m_run;
};

void TestKarQueue::initTestCase()
{
    QVERIFY(ControllerHarness::setUpProcess());
    // The player reports only when something changes: the waits hold still.
    QVERIFY(m_run.start(Address, {QStringLiteral("--state-interval"), QStringLiteral("600000")}));
    m_settings = std::make_unique<KarSettings>(ControllerHarness::dataFolder() +
                                               QStringLiteral("/queue.ini"));
    m_settings->setValue(QString::fromLatin1(GuestSession::ListenKey),
                         Address + QLatin1Char(':') + QString::number(GuestPort));
    ctrl().setSettings(m_settings.get());
    QVERIFY(ctrl().guests());
}

void TestKarQueue::init()
{
    QTRY_COMPARE_WITH_TIMEOUT(ctrl().connection()->state(), KarConnection::Ok, 20000);
    ctrl().singers()->setRotation(false);
    ctrl().playback()->stop();
    queue().clear();
    QTRY_COMPARE_WITH_TIMEOUT(ctrl().playback()->playerState(), KarPlayback::Idle, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(ctrl().singers()->singerAt(0), QString(), 10000);
    ctrl().queueUndo()->reset();
}

void TestKarQueue::cleanupTestCase()
{
    ctrl().setSettings(nullptr);
    m_run.stop();
}

std::vector<int> TestKarQueue::shown()
{
    return queue().model()->songNumbers();
}

QStringList TestKarQueue::modelSingers()
{
    QueueModel* model = queue().model();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->dataForRow(QueueModel::SingerRole, row).toString();
    return names;
}

bool TestKarQueue::agreed(const QueueEntries& report)
{
    std::vector<int> numbers;
    for (const QueueEntry& p : report)
        numbers.push_back(p.num);
    if (shown() != numbers)
        return false;
    KarSingers* singers = ctrl().singers();
    const QStringList names = modelSingers();
    for (int row = 0; row < names.size(); ++row)
        if (names.at(row) != singers->singerAt(row))
            return false;
    return true;
}

int TestKarQueue::duration(int num)
{
    MediaDB* media = queue().model()->mediaDB();
    const vyn_song_info_t* song = media->getSongByNumber(num);
    return song ? int(song->duration) : 0;
}

bool TestKarQueue::fill(const QStringList& singers)
{
    for (int i = 0; i < singers.size(); ++i) {
        m_settings->setValue(QString::fromLatin1(SettingsKey::QueueLastSinger), singers.at(i));
        queue().add(m_run.song(i), 0, 0, 2, 0);
    }
    return QTest::qWaitFor([&] { return modelSingers() == singers; }, 10000);
}

void TestKarQueue::waitBefore_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("remaining");
    QTest::addColumn<QVector<int>>("waits"); // for rows 0 .. rows.size()

    QTest::newRow("empty queue") << Rows{} << false << 0 << QVector<int>{0};
    QTest::newRow("empty queue, a song playing") << Rows{} << true << 70 << QVector<int>{70};
    QTest::newRow("a lone song needs no pause")
        << Rows{{200}} << true << 150 << QVector<int>{150, 150 + 200};
    QTest::newRow("nothing playing, two songs")
        << Rows{{200}, {180}} << false << 0
        << QVector<int>{Pause, 200 + 2 * Pause, 200 + 180 + 2 * Pause};
    QTest::newRow("a song with 150 s left")
        << Rows{{200}, {180}} << true << 150
        << QVector<int>{150 + Pause, 150 + 200 + 2 * Pause, 150 + 200 + 180 + 2 * Pause};
    QTest::newRow("three songs, a pause each")
        << Rows{{200}, {100}, {120}} << false << 0
        << QVector<int>{Pause, 200 + 2 * Pause, 300 + 3 * Pause, 420 + 3 * Pause};
    QTest::newRow("unknown durations count nothing")
        << Rows{{0}, {0}, {90}} << true << 30
        << QVector<int>{30 + Pause, 30 + 2 * Pause, 30 + 3 * Pause, 30 + 90 + 3 * Pause};
    QTest::newRow("a negative length or rest counts nothing")
        << Rows{{-50}, {60}} << true << -20 << QVector<int>{Pause, 2 * Pause, 60 + 2 * Pause};
}

void TestKarQueue::waitBefore()
{
    QFETCH(Rows, rows);
    QFETCH(bool, loaded);
    QFETCH(int, remaining);
    QFETCH(QVector<int>, waits);
    for (int row = 0; row < waits.size(); ++row)
        QCOMPARE(KarQueue::waitBefore(rows, row, loaded, remaining), waits.at(row));
    // Rows outside the queue read as its ends.
    QCOMPARE(KarQueue::waitBefore(rows, -3, loaded, remaining), waits.first());
    QCOMPARE(KarQueue::waitBefore(rows, int(rows.size()) + 5, loaded, remaining), waits.last());
}

// A guest's accepted request: the device's report of its song reaches the
// undo steps, then the singers, then the model, then the guests' requests,
// each once, and the request is accepted by that very report.
void TestKarQueue::reportReachesEveryPartOnceInOrder()
{
    QVERIFY(fill({QStringLiteral("Ann")}));
    GuestSession* guests = ctrl().guests();
    GuestRequestModel& requests = guests->requestModel();
    GuestRequest request;
    request.number = m_run.song(5);
    request.singer = QStringLiteral("Vera");
    request.time = QDateTime::currentDateTime();
    const int id = requests.add(request);

    QStringList order;
    const auto note = [&order](const QString& what) {
        if (order.isEmpty() || order.last() != what)
            order << what;
    };
    QMetaObject::Connection connections[] = {
        connect(ctrl().singers(), &KarSingers::singersChanged, this,
                [&] { note(QStringLiteral("singers")); }),
        connect(queue().model(), &QAbstractItemModel::rowsInserted, this,
                [&] { note(QStringLiteral("model")); }),
        connect(queue().model(), &QAbstractItemModel::dataChanged, this,
                [&] { note(QStringLiteral("model")); }),
        connect(&requests, &QAbstractItemModel::dataChanged, this,
                [&] { note(QStringLiteral("requests")); }),
        // Made after the queue part's own: it sees the report handed on.
        connect(ctrl().device(), &VynDeviceControl::queueReported, this,
                [&](const QueueEntries& report) {
                    note(QStringLiteral("report"));
                    QVERIFY(agreed(report));
                }),
    };
    QSignalSpy reports(ctrl().device(), &VynDeviceControl::queueReported);
    QVERIFY(guests->accept(id));
    order.clear(); // the accept itself changes the request's state
    QTRY_COMPARE_WITH_TIMEOUT(reports.count(), 1, 10000);
    QCOMPARE(GuestRequestModel::stateName(requests.request(id)->state), QStringLiteral("accepted"));
    QCOMPARE(order, (QStringList{"singers", "model", "requests", "report"}));
    QCOMPARE(modelSingers(), (QStringList{"Ann", "Vera"}));
    for (const QMetaObject::Connection& c : connections)
        disconnect(c);
}

// A drop on row 1 of four: the entry is queued at the end and walked up
// one row at a time, and the device reports every step.  At each report
// the model, the singers and the device agree, and the drop is one undo
// step.
void TestKarQueue::reportsDuringAWalkKeepThePartsAgreed()
{
    QVERIFY(fill({"Ann", "Bob", "Cid", "Dan"}));
    ctrl().queueUndo()->reset();
    int disagreed = 0;
    const QMetaObject::Connection probe =
        connect(ctrl().device(), &VynDeviceControl::queueReported, this,
                [&](const QueueEntries& report) {
                    if (!agreed(report))
                        ++disagreed;
                });
    QSignalSpy reports(ctrl().device(), &VynDeviceControl::queueReported);
    m_settings->setValue(QString::fromLatin1(SettingsKey::QueueLastSinger), QStringLiteral("Eve"));
    queue().insertAt(1, m_run.song(9), 0, 0, 2, 0);
    QTRY_COMPARE_WITH_TIMEOUT(modelSingers(), (QStringList{"Ann", "Eve", "Bob", "Cid", "Dan"}),
                              10000);
    QTRY_COMPARE_WITH_TIMEOUT(reports.count(), 4, 10000);
    disconnect(probe);
    QCOMPARE(disagreed, 0);
    QCOMPARE(shown()[1], m_run.song(9));

    QueueUndo* undo = ctrl().queueUndo();
    QVERIFY(undo->canUndo());
    undo->undo();
    QTRY_COMPARE_WITH_TIMEOUT(modelSingers(), (QStringList{"Ann", "Bob", "Cid", "Dan"}), 10000);
    QVERIFY(!undo->canUndo());
}

void TestKarQueue::reportAfterAReconnectRefillsTheParts()
{
    QVERIFY(fill({"Ann", "Bob"}));
    const std::vector<int> before = shown();
    QVERIFY(ctrl().queueUndo()->canUndo());
    QSignalSpy total(&queue(), &KarQueue::totalWaitChanged);
    ctrl().connection()->restart();
    // Emptied while the connection is made again, undo steps forgotten.
    QTRY_COMPARE_WITH_TIMEOUT(queue().count(), 0, 10000);
    QCOMPARE(queue().totalWait(), 0);
    QVERIFY(!ctrl().queueUndo()->canUndo());
    QTRY_COMPARE_WITH_TIMEOUT(ctrl().connection()->state(), KarConnection::Ok, 20000);
    // The device's first report brings the list back with its singers.
    QTRY_COMPARE_WITH_TIMEOUT(shown(), before, 10000);
    QCOMPARE(modelSingers(), (QStringList{"Ann", "Bob"}));
    QCOMPARE(queue().totalWait(), duration(before[0]) + duration(before[1]) + 2 * Pause);
    QVERIFY(!total.isEmpty());
    QCOMPARE(total.last().at(0).toInt(), queue().totalWait());
}

// The catalogue opens on a thread of its own while the connection goes on:
// the device's report of the queue that comes meanwhile is the list the
// window shows once the catalogue is open, not an empty one.
void TestKarQueue::reportDuringTheCatalogueOpenIsKept()
{
    QVERIFY(fill({"Ann", "Bob"}));
    const std::vector<int> before = shown();
    MediaDB* media = ctrl().songModel()->mediaDB();
    std::atomic<bool> held{false};
    std::atomic<bool> letGo{false};
    media->setOpenHook([&] {
        held = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!letGo && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    });
    QSignalSpy reports(ctrl().device(), &VynDeviceControl::queueReported);
    ctrl().connection()->restart();
    QTRY_VERIFY_WITH_TIMEOUT(held, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), 10000);
    letGo = true;
    QTRY_COMPARE_WITH_TIMEOUT(ctrl().connection()->state(), KarConnection::Ok, 20000);
    media->setOpenHook({});
    QTRY_COMPARE_WITH_TIMEOUT(shown(), before, 10000);
    QCOMPARE(modelSingers(), (QStringList{"Ann", "Bob"}));
    QCOMPARE(queue().totalWait(), duration(before[0]) + duration(before[1]) + 2 * Pause);
}

void TestKarQueue::insertAtAndMoveRowSendNeighbourMoves_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // The list afterwards by catalogue index (9: the song inserted).
    QTest::addColumn<QVector<int>>("expected");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("answer");

    QTest::newRow("insert on the third row of five")
        << 5 << "insertAt" << 0 << 2 << QVector<int>{0, 1, 9, 2, 3, 4}
        << QStringList{"reserve-add", "reserve-move 5 4", "reserve-move 4 3", "reserve-move 3 2"}
        << 0;
    QTest::newRow("insert on the first row")
        << 3 << "insertAt" << 0 << 0 << QVector<int>{9, 0, 1, 2} << QStringList{"reserve-priority"}
        << 0;
    QTest::newRow("insert below the rows") << 3 << "insertAt" << 0 << -1 << QVector<int>{0, 1, 2, 9}
                                           << QStringList{"reserve-add"} << 0;
    QTest::newRow("insert on an empty list")
        << 0 << "insertAt" << 0 << 0 << QVector<int>{9} << QStringList{"reserve-add"} << 0;
    QTest::newRow("row 0 of three below the rows")
        << 3 << "moveRow" << 0 << -1 << QVector<int>{1, 2, 0}
        << QStringList{"reserve-move 0 1", "reserve-move 1 2"} << 2;
    QTest::newRow("up three rows")
        << 6 << "moveRow" << 4 << 1 << QVector<int>{0, 4, 1, 2, 3, 5}
        << QStringList{"reserve-move 4 3", "reserve-move 3 2", "reserve-move 2 1"} << 1;
    QTest::newRow("last row below the rows")
        << 3 << "moveRow" << 2 << -1 << QVector<int>{0, 1, 2} << QStringList{} << 2;
    QTest::newRow("onto itself") << 3 << "moveRow" << 1 << 1 << QVector<int>{0, 1, 2}
                                 << QStringList{} << -1;
    QTest::newRow("one row") << 1 << "moveRow" << 0 << -1 << QVector<int>{0} << QStringList{} << -1;
}

void TestKarQueue::insertAtAndMoveRowSendNeighbourMoves()
{
    QFETCH(int, rows);
    QFETCH(QString, call);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QVector<int>, expected);
    QFETCH(QStringList, lines);
    QFETCH(int, answer);

    QStringList singers;
    for (int i = 0; i < rows; ++i)
        singers << QStringLiteral("Singer %1").arg(i);
    QVERIFY(fill(singers));
    QSignalSpy steps(ctrl().queueUndo(), &QueueUndo::stepsChanged);
    const int mark = m_run.mark();
    if (call == QLatin1String("insertAt"))
        queue().insertAt(to, m_run.song(9), 0, 0, 2, 0);
    else
        QCOMPARE(queue().moveRow(from, to), answer);

    std::vector<int> numbers;
    for (int i : expected)
        numbers.push_back(m_run.song(i));
    QTRY_COMPARE_WITH_TIMEOUT(shown(), numbers, 10000);
    if (!lines.isEmpty())
        QVERIFY(m_run.sim().waitForLine(lines.last(), mark));
    // Let any stray command arrive before the wire is read.
    QTest::qWait(200);
    QStringList sent;
    for (const QString& line : m_run.sim().receivedLinesFrom(mark))
        if (line.startsWith(QLatin1String("reserve-")))
            sent << line.section(QLatin1Char(' '), 0,
                                 line.startsWith(QLatin1String("reserve-move")) ? 2 : 0);
    QCOMPARE(sent, lines);
    // A gesture is one step to take back, or none when nothing was sent.
    if (lines.isEmpty())
        QCOMPARE(steps.count(), 0);
    else
        QVERIFY(ctrl().queueUndo()->canUndo());
}

// The same queue read three ways: the window's total, "Next up" and the
// guests' queue give the same seconds, and they are the rule's.
void TestKarQueue::windowNextUpAndGuestsShowTheSameWaits()
{
    GuestSession* guests = ctrl().guests();
    guests->setEnabled(true);
    QVERIFY2(guests->listening(), qPrintable(guests->errorText()));
    QVERIFY(fill({"Ann", "Ann", "Bob", "", "Cid"}));
    // A song loaded and paused: its rest holds still.
    ctrl().playback()->play(m_run.song(20), 0, 0, 2, 0);
    QTRY_COMPARE_WITH_TIMEOUT(ctrl().playback()->playerState(), KarPlayback::Playing, 10000);
    ctrl().playback()->pause();
    QTRY_COMPARE_WITH_TIMEOUT(ctrl().playback()->playerState(), KarPlayback::Paused, 10000);
    QTest::qWait(300);

    const std::vector<int> numbers = shown();
    QCOMPARE(int(numbers.size()), 5);
    const int first = queue().waitBefore(0);
    // The rest of the paused song and the first singer's pause.
    QVERIFY(first >= Pause);
    // By hand from there: each song before it and the next singer's pause.
    QVector<int> waits{first};
    for (int row = 1; row < 5; ++row)
        waits << waits.last() + duration(numbers[size_t(row - 1)]) + Pause;
    // The queue's own length leaves out the rest of the song playing.
    const int total = waits.last() + duration(numbers[4]) - (first - Pause);
    for (int row = 0; row < 5; ++row)
        QCOMPARE(queue().waitBefore(row), waits.at(row));
    QCOMPARE(queue().totalWait(), total);
    QCOMPARE(ctrl().queue()->totalWait(), total);

    const QVariantList next = ctrl().singers()->nextUp();
    QCOMPARE(next.size(), 3);
    QCOMPARE(next[0].toMap().value("wait").toInt(), waits.at(0)); // Ann
    QCOMPARE(next[1].toMap().value("wait").toInt(), waits.at(2)); // Bob
    QCOMPARE(next[2].toMap().value("wait").toInt(), waits.at(4)); // Cid

    const HttpAnswer answer =
        httpCall(Address.toStdString(), GuestPort, "GET",
                 "/api/queue?code=" + guests->code().toStdString(), std::string(), "phone-1");
    QCOMPARE(answer.status, 200);
    const QJsonArray rows = answer.json().value("queue").toArray();
    QCOMPARE(rows.size(), 5);
    for (int row = 0; row < 5; ++row)
        QCOMPARE(rows.at(row).toObject().value("wait").toInt(), waits.at(row));
    // The guests see when the queue will have been sung through: the rest
    // of the song playing too.
    QCOMPARE(answer.json().value("total").toInt(), total + first - Pause);

    guests->setEnabled(false);
    ctrl().playback()->stop();
}

QTEST_GUILESS_MAIN(TestKarQueue)
#include "tst_karqueue.moc"

// Undo and redo of the queue against the simulated device: each kind
// of edit taken back and made again, checked on the device's own list and on
// the commands it received; steps the list no longer allows sent nowhere;
// a long run of steps undone in order; and every reordering sent as moves
// between neighbours, with the same outcome on a device that reads a longer
// move as a swap.
#include "controllerharness.h"
#include "karplayback.h"
#include "karqueue.h"
#include "karsingers.h"
#include "karstatistics.h"
#include "queueundo.h"
#include "vyndevicecontrol.h"

#include <QSignalSpy>
#include <QtTest>

#include <cstdlib>
#include <functional>

namespace {

const QString Address = QStringLiteral("127.0.0.72");

// "num key tempo melody lines" per entry, as the device reports them.
QString text(const QueueEntries& list)
{
    QStringList rows;
    for (const QueueEntry& p : list)
        rows << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(p.num)
                    .arg(p.key)
                    .arg(p.tempo)
                    .arg(p.melody)
                    .arg(LineCountOptionToInt(p.lineCount));
    return rows.join(QLatin1String(" | "));
}

// One edit from the window; what else changes the list meanwhile.
using Edit = std::function<void(KarCtrl&, ConnectedController&)>;
using Meanwhile = std::function<void(KarCtrl&)>;

} // namespace

Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Meanwhile)

class TestQueueUndo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void undoAndRedo_data();
    void undoAndRedo();
    void undoSkipped_data();
    void undoSkipped();
    void manyStepsUndoInOrder();
    void movesBetweenNeighboursOnly_data();
    void movesBetweenNeighboursOnly();

private:
    KarCtrl& ctrl() { return m_dev.ctrl(); }
    KarPlayback& playback() { return *ctrl().playback(); }
    KarQueue& queue() { return *ctrl().queue(); }
    QueueUndo& undo() { return *ctrl().queueUndo(); }
    QStringList singers(int count);
    // Waits until the device reports a list other than `old`.
    bool waitForChange(const QString& old);
    // Waits until every report of the commands sent so far has come back:
    // the device answers a counter query after them.
    bool sync();
    // The device's lines from `from` on, with the song numbers 0..4 of the
    // table written as %0..%4.
    QStringList linesFrom(int from);

    ConnectedController m_dev;
    QueueEntries m_last;
    // Queued by init: song(i) with these parameters and singers.
    QueueEntries m_start;
};

void TestQueueUndo::initTestCase()
{
    QVERIFY(ControllerHarness::setUpProcess());
    // A device that answers a little late, as one on a busy network does:
    // reports of the list come while further commands are on their way.
    QVERIFY(m_dev.start(Address, {QStringLiteral("--reply-delay"), QStringLiteral("40")}));
    connect(ctrl().device(), &VynDeviceControl::queueReported, this,
            [this](const QueueEntries& list) { m_last = list; });
    m_start = {{m_dev.song(0), 0, 0, 2, LineCountOption::Default},
               {m_dev.song(1), 2, -1, 1, LineCountOption::FourLines},
               {m_dev.song(2), -3, 2, 3, LineCountOption::TwoLines},
               {m_dev.song(3), 0, 0, 2, LineCountOption::Default}};
}

void TestQueueUndo::init()
{
    QVERIFY(m_dev.sim().control("swap-long-moves off"));
    QTRY_COMPARE_WITH_TIMEOUT(ctrl().connection()->state(), KarConnection::Ok, 20000);
    ctrl().singers()->setRotation(false);
    playback().stop();
    queue().clear();
    QTRY_VERIFY(m_last.empty());
    QTRY_COMPARE(playback().playerState(), KarPlayback::Idle);
    const QStringList names{"Ann", "Bob", "Ann", "Bob"};
    for (size_t i = 0; i < m_start.size(); ++i) {
        const QueueEntry& p = m_start[i];
        ctrl().singers()->noteAdded(p.num, names.at(int(i)));
        queue().add(p.num, p.key, p.tempo, p.melody, LineCountOptionToInt(p.lineCount));
    }
    QTRY_COMPARE(text(m_last), text(m_start));
    QTRY_COMPARE(singers(4), names);
    undo().reset();
    QVERIFY(!undo().canUndo());
}

void TestQueueUndo::cleanupTestCase()
{
    m_dev.stop();
}

QStringList TestQueueUndo::singers(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << m_dev.ctrl().singers()->singerAt(i);
    return names;
}

bool TestQueueUndo::waitForChange(const QString& old)
{
    return QTest::qWaitFor([&] { return text(m_last) != old; }, 10000);
}

bool TestQueueUndo::sync()
{
    QSignalSpy counter(ctrl().statistics(), &KarStatistics::songCounterChanged);
    ctrl().device()->querySongCounter();
    return counter.wait(10000);
}

QStringList TestQueueUndo::linesFrom(int from)
{
    QStringList lines = m_dev.sim().receivedLinesFrom(from);
    for (QString& line : lines) {
        // Song parameters end in a separator.
        line = line.trimmed();
        for (int i = 0; i < 5; ++i)
            line.replace(QLatin1Char(' ') + m_dev.n(i) + QLatin1Char(' '),
                         QStringLiteral(" %%1 ").arg(i));
    }
    // The connection's keep-alive asks for the player's state every few
    // seconds, whenever it falls due: it is no command of the steps.
    lines.removeAll(QStringLiteral("player-state"));
    return lines;
}

// Each row: one edit from the window, the commands its undo sends and the
// ones its redo sends.
void TestQueueUndo::undoAndRedo_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QStringList>("undone");
    QTest::addColumn<QStringList>("redone");

    QTest::newRow("clear the list")
        << Edit([](KarCtrl& c, ConnectedController&) {
               // Entries that come back stay where they were, rotation or not.
               c.singers()->setRotation(true);
               c.queue()->clear();
           })
        << QStringList{"reserve-add %0 0 0 2 _", "reserve-add %1 2 -1 1 lines:4",
                       "reserve-add %2 -3 2 3 lines:2", "reserve-add %3 0 0 2 _"}
        << QStringList{"reserve-clear"};
    QTest::newRow("remove the first")
        << Edit([](KarCtrl& c, ConnectedController&) {
               c.singers()->setRotation(true);
               c.queue()->remove(0);
           })
        << QStringList{"reserve-priority %0 0 0 2 _"} << QStringList{"reserve-delete 0"};
    QTest::newRow("remove from the middle")
        << Edit([](KarCtrl& c, ConnectedController&) { c.queue()->remove(2); })
        << QStringList{"reserve-add %2 -3 2 3 lines:2", "reserve-move 3 2"}
        << QStringList{"reserve-delete 2"};
    QTest::newRow("remove the last")
        << Edit([](KarCtrl& c, ConnectedController&) { c.queue()->remove(3); })
        << QStringList{"reserve-add %3 0 0 2 _"} << QStringList{"reserve-delete 3"};
    QTest::newRow("move down")
        << Edit([](KarCtrl& c, ConnectedController&) { c.queue()->move(0, 2); })
        << QStringList{"reserve-move 2 1", "reserve-move 1 0"}
        << QStringList{"reserve-move 0 1", "reserve-move 1 2"};
    QTest::newRow("drag up two rows, one step")
        << Edit([](KarCtrl& c, ConnectedController&) {
               c.queue()->moveUp(3);
               c.queue()->moveUp(2);
           })
        << QStringList{"reserve-move 1 2", "reserve-move 2 3"}
        << QStringList{"reserve-move 3 2", "reserve-move 2 1"};
    QTest::newRow("key change")
        << Edit([](KarCtrl& c, ConnectedController&) { c.queue()->setKey(1, 5); })
        << QStringList{"reserve-modify 1 key 2"} << QStringList{"reserve-modify 1 key 5"};
    QTest::newRow("key stepped twice, one change")
        << Edit([](KarCtrl& c, ConnectedController&) {
               c.queue()->setKey(1, 3);
               c.queue()->setKey(1, 4);
           })
        << QStringList{"reserve-modify 1 key 2"} << QStringList{"reserve-modify 1 key 4"};
    QTest::newRow("tempo change")
        << Edit([](KarCtrl& c, ConnectedController&) { c.queue()->setTempo(2, -4); })
        << QStringList{"reserve-modify 2 tempo 2"} << QStringList{"reserve-modify 2 tempo -4"};
    QTest::newRow("melody change")
        << Edit([](KarCtrl& c, ConnectedController&) { c.queue()->setMelody(3, 0); })
        << QStringList{"reserve-modify 3 melody 2"} << QStringList{"reserve-modify 3 melody 0"};
    QTest::newRow("line count change")
        << Edit([](KarCtrl& c, ConnectedController&) { c.queue()->setLineCount(0, 2); })
        << QStringList{"reserve-modify 0 lines _"} << QStringList{"reserve-modify 0 lines 2"};
    QTest::newRow("add a song")
        << Edit([](KarCtrl& c, ConnectedController& d) { c.queue()->add(d.song(4), 1, 1, 1, 0); })
        << QStringList{"reserve-delete 4"} << QStringList{"reserve-add %4 1 1 1 _"};
    // A song dropped between two rows, as the window sends it: queued, then
    // moved to its row, one step.
    QTest::newRow("drop a song between rows")
        << Edit([](KarCtrl& c, ConnectedController& d) {
               c.queue()->insertAt(1, d.song(4), 1, 0, 2, 0);
           })
        << QStringList{"reserve-move 1 2", "reserve-move 2 3", "reserve-move 3 4",
                       "reserve-delete 4"}
        << QStringList{"reserve-add %4 1 0 2 _", "reserve-move 4 3", "reserve-move 3 2",
                       "reserve-move 2 1"};
    // Cid's first song goes before the second round of Ann and Bob; the
    // add itself is a step of its own, taken before the rotation's.
    QTest::newRow("rotation placement")
        << Edit([](KarCtrl& c, ConnectedController& d) {
               c.singers()->setRotation(true);
               c.singers()->noteAdded(d.song(4), QStringLiteral("Cid"));
               c.queue()->add(d.song(4), 0, 0, 2, 0);
               QVERIFY(d.sim().waitForLine(QStringLiteral("reserve-move 3 2")));
           })
        << QStringList{"reserve-move 2 3", "reserve-move 3 4"}
        << QStringList{"reserve-move 4 3", "reserve-move 3 2"};
}

void TestQueueUndo::undoAndRedo()
{
    QFETCH(Edit, edit);
    QFETCH(QStringList, undone);
    QFETCH(QStringList, redone);

    QSignalSpy skipped(&undo(), &QueueUndo::skipped);
    const QString start = text(m_last);
    const QStringList startSingers = singers(4);
    edit(ctrl(), m_dev);
    QVERIFY(waitForChange(start));
    QVERIFY(sync());
    const QString edited = text(m_last);
    const int edits = m_dev.mark();
    const bool placement = QByteArray(QTest::currentDataTag()) == "rotation placement";
    const QString before =
        placement ? text(m_start) + " | " + QString::number(m_dev.song(4)) + " 0 0 2 0" : start;
    QVERIFY(undo().canUndo());
    QVERIFY(!undo().undoText().isEmpty());

    undo().undo();
    QTRY_COMPARE(text(m_last), before);
    QCOMPARE(linesFrom(edits), undone);
    if (!placement)
        QTRY_COMPARE(singers(4), startSingers);
    QVERIFY(undo().canRedo());

    const int undoneAt = m_dev.mark();
    undo().redo();
    QTRY_COMPARE(text(m_last), edited);
    QCOMPARE(linesFrom(undoneAt), redone);
    QVERIFY(!undo().canRedo());
    QVERIFY(skipped.isEmpty());
}

// A key change on the first entry, then the list moves on without this
// program's undo knowing; the undo sends nothing and says why.
void TestQueueUndo::undoSkipped_data()
{
    QTest::addColumn<Meanwhile>("meanwhile");
    QTest::addColumn<QString>("note");

    QTest::newRow("sung meanwhile")
        << Meanwhile([](KarCtrl& c) { c.playback()->next(); })
        << QStringLiteral("Cannot undo: the song has already been sung");
    QTest::newRow("removed by another remote")
        << Meanwhile([](KarCtrl& c) { c.device()->queueDelete(0); })
        << QStringLiteral("Cannot undo: the song is no longer in the list");
    QTest::newRow("moved by another remote")
        << Meanwhile([](KarCtrl& c) { c.device()->queueMove(0, 3); })
        << QStringLiteral("Cannot undo: the list has changed since");
}

void TestQueueUndo::undoSkipped()
{
    QFETCH(Meanwhile, meanwhile);
    QFETCH(QString, note);

    QString old = text(m_last);
    ctrl().queue()->setKey(0, 4);
    QVERIFY(waitForChange(old));
    old = text(m_last);
    meanwhile(ctrl());
    QVERIFY(waitForChange(old));
    // The device's player report of the song it took comes after the list.
    QVERIFY(sync());

    QSignalSpy skipped(&undo(), &QueueUndo::skipped);
    const int from = m_dev.mark();
    undo().undo();
    QCOMPARE(skipped.count(), 1);
    QCOMPARE(skipped.at(0).at(0).toString(), note);
    QVERIFY(!undo().canUndo());
    QVERIFY(!undo().canRedo());
    // Nothing before a marker the device answers anyway.
    QVERIFY(sync());
    QCOMPARE(linesFrom(from), QStringList{QStringLiteral("counter")});
}

// Moves and parameter changes in turn, each a step of its own; every undo
// brings back the list as it was before the step, and redoing them all
// without waiting for the device brings back the last.
void TestQueueUndo::manyStepsUndoInOrder()
{
    constexpr int Steps = 24;
    QStringList lists{text(m_last)};
    for (int i = 0; i < Steps; ++i) {
        const int pos = i % 4;
        const QueueEntry p = m_last.at(size_t(pos));
        switch (i % 3) {
        case 0:
            ctrl().queue()->move(0, 3);
            break;
        case 1:
            ctrl().queue()->setKey(pos, p.key >= 6 ? -6 : p.key + 1);
            break;
        default:
            ctrl().queue()->setTempo(pos, p.tempo >= 7 ? -7 : p.tempo + 1);
            break;
        }
        QVERIFY(waitForChange(lists.last()));
        // A move is reported row by row: the list is the one after the last.
        QVERIFY(sync());
        lists << text(m_last);
    }
    for (int i = Steps; i-- > 0;) {
        QVERIFY2(undo().canUndo(), qPrintable(QString::number(i)));
        undo().undo();
        QTRY_COMPARE(text(m_last), lists.at(i));
    }
    QVERIFY(!undo().canUndo());

    // Redone in a quick run, each checked while the device is still
    // reporting the ones before.
    QSignalSpy skipped(&undo(), &QueueUndo::skipped);
    for (int i = 0; i < Steps; ++i) {
        QVERIFY(undo().canRedo());
        undo().redo();
        QTest::qWait(20);
    }
    QTRY_COMPARE(text(m_last), lists.last());
    QVERIFY(skipped.isEmpty());
}

// Reorderings as the window sends them (drags, drops, a drag below the
// rows), rotation placing a new singer's song, and undo and redo of them.
// Each row runs on the default device and on one that swaps the two rows
// of any longer move: the queue and its singers end the same, and no move
// across more than one row is ever sent.  The list starts as songs 0..3
// for Ann, Bob, Ann and Bob; song 4 is the new one.  Each group of
// commands is sent at once, as one gesture, and settles before the next.
void TestQueueUndo::movesBetweenNeighboursOnly_data()
{
    QTest::addColumn<bool>("swap");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("singers");
    const auto row = [](const char* tag, const QStringList& groups, const char* queue,
                        const char* singers) {
        for (const bool swap : {false, true})
            QTest::newRow(qPrintable(QString::fromLatin1(tag) +
                                     (swap ? QStringLiteral(", swapping device") : QString())))
                << swap << groups << QString::fromLatin1(queue) << QString::fromLatin1(singers);
    };
    row("drag down three rows", {"down 0; down 1; down 2"}, "1 2 3 0", "Bob Ann Bob Ann");
    row("move down three rows", {"move 0 3"}, "1 2 3 0", "Bob Ann Bob Ann");
    row("move up three rows", {"move 3 0"}, "3 0 1 2", "Bob Ann Bob Ann");
    row("drag below the rows", {"move 1 3"}, "0 2 3 1", "Ann Ann Bob Bob");
    row("drop between rows", {"drop 1"}, "0 4 1 2 3", "Ann  Bob Ann Bob");
    row("rotation places a new singer", {"cid"}, "0 1 4 2 3", "Ann Bob Cid Ann Bob");
    row("undo a move", {"move 0 3", "undo"}, "0 1 2 3", "Ann Bob Ann Bob");
    row("undo and redo a move", {"move 3 0", "undo", "redo"}, "3 0 1 2", "Bob Ann Bob Ann");
    row("undo and redo a drop", {"drop 2", "undo", "redo"}, "0 1 4 2 3", "Ann Bob  Ann Bob");
    row("undo a removal from the middle", {"remove 1", "undo"}, "0 1 2 3", "Ann Bob Ann Bob");
    row("undo the rotation's placement", {"cid", "undo"}, "0 1 2 3 4", "Ann Bob Ann Bob Cid");
    row("undo and redo the rotation's placement", {"cid", "undo", "redo"}, "0 1 4 2 3",
        "Ann Bob Cid Ann Bob");
}

void TestQueueUndo::movesBetweenNeighboursOnly()
{
    QFETCH(bool, swap);
    QFETCH(QStringList, groups);
    QFETCH(QString, queue);
    QFETCH(QString, singers);

    QVERIFY(m_dev.sim().control(swap ? "swap-long-moves on" : "swap-long-moves off"));
    const int from = m_dev.mark();
    const QueueEntry added{m_dev.song(4), 0, 0, 2, LineCountOption::Default};
    for (const QString& group : groups) {
        for (const QString& command : group.split(QLatin1Char(';'))) {
            const QStringList w = command.trimmed().split(QLatin1Char(' '));
            const int a = w.value(1).toInt();
            if (w.at(0) == QLatin1String("down")) {
                ctrl().queue()->moveDown(a);
            } else if (w.at(0) == QLatin1String("move")) {
                ctrl().queue()->move(a, w.value(2).toInt());
            } else if (w.at(0) == QLatin1String("drop")) {
                // Queued, then moved to its row, as the window drops it.
                ctrl().queue()->insertAt(a, added.num, added.key, added.tempo, added.melody, 0);
            } else if (w.at(0) == QLatin1String("remove")) {
                ctrl().queue()->remove(a);
            } else if (w.at(0) == QLatin1String("cid")) {
                ctrl().singers()->setRotation(true);
                ctrl().singers()->noteAdded(added.num, QStringLiteral("Cid"));
                ctrl().queue()->add(added.num, added.key, added.tempo, added.melody, 0);
            } else if (w.at(0) == QLatin1String("undo")) {
                undo().undo();
            } else {
                undo().redo();
            }
        }
        // The rotation moves once the device has shown the new entry: two
        // round trips see its moves reported too.
        QVERIFY(sync());
        QVERIFY(sync());
    }

    QStringList expected;
    const QueueEntries& start = m_start;
    for (const QString& index : queue.split(QLatin1Char(' '))) {
        const int i = index.toInt();
        expected << text({i < int(start.size()) ? start[size_t(i)] : added});
    }
    QTRY_COMPARE(text(m_last), expected.join(QLatin1String(" | ")));
    QTRY_COMPARE(this->singers(int(m_last.size())).join(QLatin1Char(' ')), singers);

    for (const QString& line : m_dev.sim().receivedLinesFrom(from)) {
        const QStringList w = line.split(QLatin1Char(' '));
        if (w.at(0) == QLatin1String("reserve-move"))
            QVERIFY2(std::abs(w.value(1).toInt() - w.value(2).toInt()) == 1, qPrintable(line));
    }
}

QTEST_MAIN(TestQueueUndo)
#include "tst_queueundo.moc"

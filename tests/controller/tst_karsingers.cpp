// The singers part without a device: the singer list following synthetic
// entries lists, fair rotation as a table, and the stored singers.json.
#include "karsingers.h"
#include "singerqueue.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QueueEntries list(std::initializer_list<int> numbers)
{
    QueueEntries entries;
    for (int num : numbers)
        entries.emplace_back(num, 0, 0, 0, LineCountOption::Default);
    return entries;
}

QStringList singers(const KarSingers& part, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << part.singerAt(i);
    return names;
}

} // namespace

class TestKarSingers : public QObject
{
    Q_OBJECT
private slots:
    void rotationOrder_data();
    void rotationOrder();
    void followsMovesDeletionsAndForeignEntries();
    void rotationMovesTheNewEntry();
    void rotationPlacesEveryEntryOfOneReport();
    void nextUpTakesTheWaitOfEachSingersFirstRow();
    void newEveningForgetsTheLastOnesSingers();
    void singerOfAPlayIsTheEntryThatLeftTheTop_data();
    void singerOfAPlayIsTheEntryThatLeftTheTop();
    void entriesPlacedByTheHostStayWhereTheyArePut();
    void keptAcrossRestart();
    void damagedFileIgnored();
};

// Each arrival is a singer's name ("-" no singer; "!" first: the host put
// it there by hand and it stays at the end); the queue after every
// arrival placed by rotation.
void TestKarSingers::rotationOrder_data()
{
    QTest::addColumn<QString>("arrivals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("distinct singers keep their order") << "A B C"
                                                       << "A B C";
    QTest::newRow("second song after the others' first") << "A A B"
                                                         << "A B A";
    QTest::newRow("three rounds") << "A A A B B C"
                                  << "A B C A B A";
    QTest::newRow("late first song before earlier seconds") << "A B A B C"
                                                            << "A B C A B";
    QTest::newRow("entry without singer counts as a first") << "A - A"
                                                            << "A - A";
    QTest::newRow("unnamed entry is never moved") << "A A -"
                                                  << "A A -";
    QTest::newRow("dragged entry counts for nothing") << "A A !A B C"
                                                      << "A B C A A";
}

void TestKarSingers::rotationOrder()
{
    QFETCH(QString, arrivals);
    QFETCH(QString, expected);
    std::vector<SingerEntry> queue;
    int num = 0;
    for (QString name : arrivals.split(' ')) {
        SingerEntry entry;
        entry.num = ++num;
        entry.fixed = name.startsWith('!');
        entry.singer = name.remove('!') == "-" ? QString() : name;
        queue.push_back(entry);
        if (entry.fixed)
            continue;
        const int from = int(queue.size()) - 1;
        const int to = rotationTarget(queue, from);
        QVERIFY(to >= 0 && to <= from);
        queue.erase(queue.begin() + from);
        queue.insert(queue.begin() + to, entry);
    }
    QStringList order;
    for (const SingerEntry& e : queue)
        order << (e.singer.isEmpty() ? QStringLiteral("-") : e.singer);
    QCOMPARE(order.join(' '), expected);
}

void TestKarSingers::followsMovesDeletionsAndForeignEntries()
{
    KarSingers part(QString{});
    part.noteAdded(10, "Ann");
    part.onQueueReported(list({10}));
    QCOMPARE(singers(part, 1), QStringList({"Ann"}));

    // Another remote queues a song in front: it has no singer.
    part.onQueueReported(list({20, 10}));
    QCOMPARE(singers(part, 2), QStringList({"", "Ann"}));

    // Pending until the device shows it; a report without it claims nothing.
    part.noteAdded(30, "Bob");
    part.onQueueReported(list({20, 10}));
    QCOMPARE(singers(part, 2), QStringList({"", "Ann"}));
    part.onQueueReported(list({20, 10, 30}));
    QCOMPARE(singers(part, 3), QStringList({"", "Ann", "Bob"}));

    // Moves keep the singers, the same song twice included.
    part.noteAdded(10, "Cid");
    part.onQueueReported(list({20, 10, 30, 10}));
    part.onQueueReported(list({10, 20, 30, 10}));
    QCOMPARE(singers(part, 4), QStringList({"Ann", "", "Bob", "Cid"}));
    part.onQueueReported(list({10, 30, 10, 20}));
    QCOMPARE(singers(part, 4), QStringList({"Ann", "Bob", "Cid", ""}));

    // A deletion drops only its own singer.
    part.onQueueReported(list({10, 10, 20}));
    QCOMPARE(singers(part, 3), QStringList({"Ann", "Cid", ""}));

    // The song that leaves the top is the one that plays.
    part.onQueueReported(list({10, 20}));
    QCOMPARE(part.singerFor(10), QStringLiteral("Ann"));
    QCOMPARE(singers(part, 2), QStringList({"Cid", ""}));

    // A cleared list keeps nobody.
    part.onQueueReported(list({}));
    part.onQueueReported(list({20}));
    QCOMPARE(part.singerAt(0), QString());
}

void TestKarSingers::rotationMovesTheNewEntry()
{
    KarSingers part(QString{});
    QVector<QPair<int, int>> moves;
    part.setMover([&](int from, int to) { moves.append({from, to}); });
    part.noteAdded(1, "Ann");
    part.onQueueReported(list({1}));
    part.noteAdded(2, "Ann");
    part.onQueueReported(list({1, 2}));
    QVERIFY(moves.isEmpty()); // rotation is off

    part.setRotation(true);
    part.noteAdded(3, "Bob");
    part.onQueueReported(list({1, 2, 3}));
    QCOMPARE(moves, (QVector<QPair<int, int>>{{2, 1}}));
    part.onQueueReported(list({1, 3, 2}));

    // The host drags Bob's entry to the end: it no longer counts as a
    // first song, so the next first song goes before Ann's second.
    part.noteHostMoved(1, 2);
    part.onQueueReported(list({1, 2, 3}));
    part.noteAdded(4, "Cid");
    part.onQueueReported(list({1, 2, 3, 4}));
    QCOMPARE(moves.last(), qMakePair(3, 1));

    // An entry nobody claimed is never moved.
    part.onQueueReported(list({1, 4, 2, 3, 9}));
    QCOMPARE(moves.size(), 2);

    // A drag walks the entry in one-step moves before any report: each
    // step moves the same entry, and the report that follows agrees.
    part.noteHostMoved(1, 2);
    part.noteHostMoved(2, 3);
    QCOMPARE(singers(part, 4), QStringList({"Ann", "Ann", "Bob", "Cid"}));
    part.onQueueReported(list({1, 2, 3, 4, 9}));
    QCOMPARE(singers(part, 5), QStringList({"Ann", "Ann", "Bob", "Cid", ""}));
}

void TestKarSingers::rotationPlacesEveryEntryOfOneReport()
{
    KarSingers part(QString{});
    part.setRotation(true);
    // The device as the part sees it: a move is walked one row at a time,
    // and the list is reported after each step, the rows in between too.
    std::vector<int> numbers;
    int moves = 0;
    part.setMover([&](int from, int to) {
        ++moves;
        const int step = to > from ? 1 : -1;
        for (int pos = from; pos != to; pos += step) {
            std::swap(numbers[size_t(pos)], numbers[size_t(pos + step)]);
            QueueEntries entries;
            for (int n : numbers)
                entries.emplace_back(n, 0, 0, 0, LineCountOption::Default);
            QMetaObject::invokeMethod(
                &part, [&part, entries] { part.onQueueReported(entries); },
                Qt::QueuedConnection);
        }
    });
    const auto report = [&](std::vector<int> now) {
        numbers = std::move(now);
        QueueEntries entries;
        for (int n : numbers)
            entries.emplace_back(n, 0, 0, 0, LineCountOption::Default);
        part.onQueueReported(entries);
    };
    part.noteAdded(1, "Ann");
    report({1});
    part.noteAdded(2, "Ann");
    report({1, 2});
    // Two singers' first songs reach the device before it reports either:
    // both are placed at once, Cid's on the list Bob's move leaves, and
    // the reports of the rows in between move nothing more.
    part.noteAdded(3, "Bob");
    part.noteAdded(4, "Cid");
    report({1, 2, 3, 4});
    QCOMPARE(moves, 2);
    QCOMPARE(numbers, (std::vector<int>{1, 3, 4, 2}));
    QCOMPARE(singers(part, 4), QStringList({"Ann", "Bob", "Cid", "Ann"}));
    QTest::qWait(50);
    QCOMPARE(singers(part, 4), QStringList({"Ann", "Bob", "Cid", "Ann"}));
    QCOMPARE(moves, 2);
    // A third singer's song is placed from the list the walks left.
    part.noteAdded(5, "Dan");
    report({1, 3, 4, 2, 5});
    QCOMPARE(numbers, (std::vector<int>{1, 3, 4, 5, 2}));
    QTest::qWait(50);
    QCOMPARE(singers(part, 5), QStringList({"Ann", "Bob", "Cid", "Dan", "Ann"}));
    QCOMPARE(moves, 3);
}

// Ann sings rows 0 and 1, nobody row 2, Bob row 3, Cid row 4, Dan row 5:
// "Next up" names the first three singers with the wait of each one's
// first row, as the queue part reckons it.
void TestKarSingers::nextUpTakesTheWaitOfEachSingersFirstRow()
{
    KarSingers part(QString{});
    QList<int> asked;
    part.setWaitLookup([&asked](int row) {
        asked.append(row);
        return row * 100 + 7;
    });
    part.noteAdded(1, "Ann");
    part.noteAdded(2, "Ann");
    part.noteAdded(4, "Bob");
    part.noteAdded(5, "Cid");
    part.noteAdded(6, "Dan");
    part.onQueueReported(list({1, 2, 3, 4, 5, 6}));
    QSignalSpy changed(&part, &KarSingers::nextUpChanged);
    part.refreshNextUp();
    QCOMPARE(changed.count(), 1);
    asked.clear();
    const QVariantList next = part.nextUp();
    QCOMPARE(asked, (QList<int>{0, 3, 4}));
    QCOMPARE(next.size(), 3);
    const QStringList names{"Ann", "Bob", "Cid"};
    const QVector<int> waits{7, 307, 407};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(next[i].toMap().value("singer").toString(), names.at(i));
        QCOMPARE(next[i].toMap().value("wait").toInt(), waits.at(i));
    }
}

// Last evening's program queued Bob's song 30 and was closed before the
// device showed it; tonight the device starts with an empty list.
void TestKarSingers::newEveningForgetsTheLastOnesSingers()
{
    QTemporaryDir dir;
    {
        KarSingers part(dir.path());
        part.noteAdded(10, "Ann");
        part.onQueueReported(list({10}));
        part.noteAdded(30, "Bob");
    }
    KarSingers part(dir.path());
    part.onQueueReported(list({}));
    // Another remote queues 30 and 10 tonight: nobody the program knows.
    part.onQueueReported(list({30, 10}));
    QCOMPARE(singers(part, 2), QStringList({"", ""}));
    // And a restart keeps nothing of it either.
    KarSingers again(dir.path());
    again.onQueueReported(list({30}));
    QCOMPARE(again.singerAt(0), QString());
}

// The list as the play starts, then the play's song: its singer is the
// entry that left the top, or the top itself when the player reports first.
void TestKarSingers::singerOfAPlayIsTheEntryThatLeftTheTop_data()
{
    QTest::addColumn<QStringList>("reports"); // lists of "num/singer"
    QTest::addColumn<int>("played");
    QTest::addColumn<int>("playedBefore"); // plays of it already credited
    QTest::addColumn<QString>("singer");
    QTest::newRow("the top left") << QStringList{"10/Ann 20/Bob", "20/Bob"} << 10 << 0 << "Ann";
    QTest::newRow("the player reports first") << QStringList{"10/Ann 20/Bob"} << 10 << 0 << "Ann";
    QTest::newRow("the same song twice, the top's singer")
        << QStringList{"10/Ann 20/Bob 10/Cid", "20/Bob 10/Cid"} << 10 << 0 << "Ann";
    QTest::newRow("a song further down played from elsewhere")
        << QStringList{"20/Bob 10/Ann"} << 10 << 0 << "";
    QTest::newRow("a song that left long ago")
        << QStringList{"10/Ann 20/Bob 30/Cid", "20/Bob 30/Cid", "30/Cid"} << 10 << 0 << "";
    QTest::newRow("the same song played again from elsewhere")
        << QStringList{"10/Ann 20/Bob", "20/Bob"} << 10 << 1 << "";
    QTest::newRow("played again from the next entry")
        << QStringList{"10/Ann 10/Bob"} << 10 << 1 << "";
    QTest::newRow("the next entry's play, reported after the list")
        << QStringList{"10/Ann 10/Bob", "10/Bob", ""} << 10 << 1 << "Bob";
}

void TestKarSingers::singerOfAPlayIsTheEntryThatLeftTheTop()
{
    QFETCH(QStringList, reports);
    QFETCH(int, played);
    QFETCH(int, playedBefore);
    QFETCH(QString, singer);

    KarSingers part(QString{});
    QSet<QString> noted;
    for (int r = 0; r < reports.size(); ++r) {
        QueueEntries entries;
        for (const QString& entry : reports.at(r).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList parts = entry.split(QLatin1Char('/'));
            // Each entry is noted once, when it first appears.
            if (!noted.contains(entry)) {
                noted.insert(entry);
                part.noteAdded(parts.at(0).toInt(), parts.at(1));
            }
            entries.emplace_back(parts.at(0).toInt(), 0, 0, 0, LineCountOption::Default);
        }
        part.onQueueReported(entries);
        // The earlier plays started as the first report's top left.
        if (r == 0)
            for (int i = 0; i < playedBefore; ++i)
                QCOMPARE(part.singerFor(played), QStringLiteral("Ann"));
    }
    QCOMPARE(part.singerFor(played), singer);
}

// A song put first while another plays, or dropped on a row, is where the
// host wants it: rotation does not move it.
void TestKarSingers::entriesPlacedByTheHostStayWhereTheyArePut()
{
    KarSingers part(QString{});
    QVector<QPair<int, int>> moves;
    part.setMover([&](int from, int to) { moves.append({from, to}); });
    part.setRotation(true);
    part.noteAdded(1, "Ann");
    part.onQueueReported(list({1}));
    part.noteAdded(2, "Ann");
    part.onQueueReported(list({1, 2}));
    QVERIFY(moves.isEmpty());

    // Put first: Ann's third song before her others.
    part.notePlaced(3, "Ann");
    part.onQueueReported(list({3, 1, 2}));
    QVERIFY(moves.isEmpty());
    QCOMPARE(singers(part, 3), QStringList({"Ann", "Ann", "Ann"}));

    // Dropped on the second row: queued at the end, then moved there.
    part.noteAdded(4, "Ann");
    part.noteHostMoved(3, 1);
    part.onQueueReported(list({3, 1, 2, 4}));
    part.onQueueReported(list({3, 4, 1, 2}));
    QVERIFY(moves.isEmpty());
    QCOMPARE(singers(part, 4), QStringList({"Ann", "Ann", "Ann", "Ann"}));

    // A song queued at the end for a new singer is still placed.
    part.noteAdded(5, "Bob");
    part.onQueueReported(list({3, 4, 1, 2, 5}));
    QCOMPARE(moves.size(), 1);
}

void TestKarSingers::keptAcrossRestart()
{
    QTemporaryDir dir;
    {
        KarSingers part(dir.path());
        part.noteAdded(10, "Ann");
        part.onQueueReported(list({10}));
        part.noteAdded(30, "Bob"); // not shown by the device yet
    }
    KarSingers part(dir.path());
    QCOMPARE(part.singerAt(0), QStringLiteral("Ann"));
    part.onQueueReported(list({20, 10, 30}));
    QCOMPARE(singers(part, 3), QStringList({"", "Ann", "Bob"}));
}

void TestKarSingers::damagedFileIgnored()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("singers.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"entries\": [{\"num\": 10, \"sing");
    file.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("damaged.*singers\\.json"));
    {
        KarSingers part(dir.path());
        QCOMPARE(part.singerAt(0), QString());
        part.noteAdded(10, "Ann");
        part.onQueueReported(list({10}));
        QCOMPARE(part.singerAt(0), QStringLiteral("Ann"));
    }
    // A bad row costs only itself.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"entries": [{"num": "x"}, {"num": 10, "singer": "Ann"}]})");
    file.close();
    KarSingers part(dir.path());
    QCOMPARE(part.singerAt(0), QStringLiteral("Ann"));
}

QTEST_GUILESS_MAIN(TestKarSingers)
#include "tst_karsingers.moc"

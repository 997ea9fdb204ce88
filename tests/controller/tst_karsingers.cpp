// The singers part without a device: the singer list following synthetic
// reserve lists, fair rotation as a table, and the stored singers.json.
#include "karsingers.h"
#include "singerqueue.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

ReserveSongParametersContainer list(std::initializer_list<int> numbers)
{
    ReserveSongParametersContainer reserve;
    for (int num : numbers)
        reserve.emplace_back(num, 0, 0, 0, LineCountOption::Default);
    return reserve;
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
    void nextUpSumsTheWait();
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
    part.onReserveListChanged(list({10}));
    QCOMPARE(singers(part, 1), QStringList({"Ann"}));

    // Another remote queues a song in front: it has no singer.
    part.onReserveListChanged(list({20, 10}));
    QCOMPARE(singers(part, 2), QStringList({"", "Ann"}));

    // Pending until the device shows it; a report without it claims nothing.
    part.noteAdded(30, "Bob");
    part.onReserveListChanged(list({20, 10}));
    QCOMPARE(singers(part, 2), QStringList({"", "Ann"}));
    part.onReserveListChanged(list({20, 10, 30}));
    QCOMPARE(singers(part, 3), QStringList({"", "Ann", "Bob"}));

    // Moves keep the singers, the same song twice included.
    part.noteAdded(10, "Cid");
    part.onReserveListChanged(list({20, 10, 30, 10}));
    part.onReserveListChanged(list({10, 20, 30, 10}));
    QCOMPARE(singers(part, 4), QStringList({"Ann", "", "Bob", "Cid"}));
    part.onReserveListChanged(list({10, 30, 10, 20}));
    QCOMPARE(singers(part, 4), QStringList({"Ann", "Bob", "Cid", ""}));

    // A deletion drops only its own singer.
    part.onReserveListChanged(list({10, 10, 20}));
    QCOMPARE(singers(part, 3), QStringList({"Ann", "Cid", ""}));

    // The song that leaves the top is the one that plays.
    part.onReserveListChanged(list({10, 20}));
    QCOMPARE(part.singerFor(10), QStringLiteral("Ann"));
    QCOMPARE(singers(part, 2), QStringList({"Cid", ""}));

    // A cleared list keeps nobody.
    part.onReserveListChanged(list({}));
    part.onReserveListChanged(list({20}));
    QCOMPARE(part.singerAt(0), QString());
}

void TestKarSingers::rotationMovesTheNewEntry()
{
    KarSingers part(QString{});
    QVector<QPair<int, int>> moves;
    part.setMover([&](int from, int to) { moves.append({from, to}); });
    part.noteAdded(1, "Ann");
    part.onReserveListChanged(list({1}));
    part.noteAdded(2, "Ann");
    part.onReserveListChanged(list({1, 2}));
    QVERIFY(moves.isEmpty()); // rotation is off

    part.setRotation(true);
    part.noteAdded(3, "Bob");
    part.onReserveListChanged(list({1, 2, 3}));
    QCOMPARE(moves, (QVector<QPair<int, int>>{{2, 1}}));
    part.onReserveListChanged(list({1, 3, 2}));

    // The host drags Bob's entry to the end: it no longer counts as a
    // first song, so the next first song goes before Ann's second.
    part.noteHostMoved(1, 2);
    part.onReserveListChanged(list({1, 2, 3}));
    part.noteAdded(4, "Cid");
    part.onReserveListChanged(list({1, 2, 3, 4}));
    QCOMPARE(moves.last(), qMakePair(3, 1));

    // An entry nobody claimed is never moved.
    part.onReserveListChanged(list({1, 4, 2, 3, 9}));
    QCOMPARE(moves.size(), 2);

    // A drag walks the entry in one-step moves before any report: each
    // step moves the same entry, and the report that follows agrees.
    part.noteHostMoved(1, 2);
    part.noteHostMoved(2, 3);
    QCOMPARE(singers(part, 4), QStringList({"Ann", "Ann", "Bob", "Cid"}));
    part.onReserveListChanged(list({1, 2, 3, 4, 9}));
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
            ReserveSongParametersContainer reserve;
            for (int n : numbers)
                reserve.emplace_back(n, 0, 0, 0, LineCountOption::Default);
            QMetaObject::invokeMethod(
                &part, [&part, reserve] { part.onReserveListChanged(reserve); },
                Qt::QueuedConnection);
        }
    });
    const auto report = [&](std::vector<int> now) {
        numbers = std::move(now);
        ReserveSongParametersContainer reserve;
        for (int n : numbers)
            reserve.emplace_back(n, 0, 0, 0, LineCountOption::Default);
        part.onReserveListChanged(reserve);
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

void TestKarSingers::nextUpSumsTheWait()
{
    KarSingers part(QString{});
    part.setDurationLookup([](int num) { return num * 60; });
    part.noteAdded(1, "Ann");
    part.noteAdded(2, "Ann");
    part.noteAdded(4, "Bob");
    part.noteAdded(5, "Cid");
    part.noteAdded(6, "Dan");
    part.onReserveListChanged(list({1, 2, 3, 4, 5, 6}));
    const QVariantList next = part.nextUp();
    QCOMPARE(next.size(), 3);
    const QVariantMap bob = next[1].toMap();
    QCOMPARE(next[0].toMap().value("wait").toInt(), 0);
    QCOMPARE(bob.value("singer").toString(), QStringLiteral("Bob"));
    QCOMPARE(bob.value("wait").toInt(), (1 + 2 + 3) * 60);
    QCOMPARE(next[2].toMap().value("singer").toString(), QStringLiteral("Cid"));
}

void TestKarSingers::keptAcrossRestart()
{
    QTemporaryDir dir;
    {
        KarSingers part(dir.path());
        part.noteAdded(10, "Ann");
        part.onReserveListChanged(list({10}));
        part.noteAdded(30, "Bob"); // not shown by the device yet
    }
    KarSingers part(dir.path());
    QCOMPARE(part.singerAt(0), QStringLiteral("Ann"));
    part.onReserveListChanged(list({20, 10, 30}));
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
        part.onReserveListChanged(list({10}));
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

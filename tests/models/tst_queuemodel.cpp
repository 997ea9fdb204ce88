/*
 * Tests QueueModel against a four-song catalogue opened once for all cases. Changes go through
 * append, modify, removeRows, clear and a singer lookup, and QueueSignalLog records the row
 * signals together with each totalDurationChanged, so a case can require an exact sequence.
 * applyQueue() plays a device report the way the controller does. The data-driven case then checks
 * the signals, total, numbers and items that each report leaves behind.
 */
#include "cataloguefixture.h"
#include "mediadb.h"
#include "queuemodel.h"
#include "signallog.h"
#include "songmodelitem.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Entries = QVector<QueueEntry>;

namespace {

// An entry with the given number and key; melody is 2 and the other settings are fixed, so two
// calls with the same arguments give equal entries.
QueueEntry entry(int num, int key = 0)
{
    return QueueEntry(num, key, 0, 2, LineCountOption::Default);
}

// Applies a report of the device as the controller does: row by row, then
// dropping what the device no longer lists.
void applyQueue(QueueModel &model, const Entries &entries)
{
    const int m = entries.size();
    // Rows the model already has are modified in place, so a row that still holds the same entry
    // emits nothing; report entries beyond the model's rows are appended.
    for (int i = 0; i < m; ++i) {
        if (i < model.rowCount())
            model.modify(i, entries[i]);
        else
            model.append(entries[i]);
    }
    // Trailing rows go in one removeRows call: three rows and a report of two remove only row 2,
    // while a report of none removes rows 0-2.
    if (model.rowCount() > m)
        model.removeRows(m, model.rowCount() - m);
}

QVector<int> rowNumbers(const QueueModel &model)
{
    QVector<int> numbers;
    for (int number : model.songNumbers())
        numbers << number;
    return numbers;
}

// The model signals and the total duration, in the order they came.
class QueueSignalLog : public SignalLog
{
public:
    // Adds a "total N" word for each totalDurationChanged, placed among the row words in the order
    // the model emits them.
    explicit QueueSignalLog(QueueModel *model)
        : SignalLog(model)
    {
        connect(model, &QueueModel::totalDurationChanged, this,
                [this](int total) { words << QStringLiteral("total %1").arg(total); });
    }
};

} // namespace

class TestQueueModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void appendAddsDurations();
    void modifyIdenticalEmitsNothing();
    void modifyReplacesTheItem();
    void clearEmptyStillAnnounces();
    void unknownNumberAddsNothing();
    void outsideRowsRefuse();
    void appliedAsTheController_data();
    void appliedAsTheController();
    void singerRoleFromTheLookup();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MediaDB> m_db;
};

// Written and opened once for all cases; durations 180, 200, 240 and 100 for numbers 10 to 40 give
// every total checked below.
void TestQueueModel::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVector<FixtureSong> songs;
    songs << fixtureSong(10, QStringLiteral("ONE"), QStringLiteral("A"), 200001, 180)
          << fixtureSong(20, QStringLiteral("TWO"), QStringLiteral("B"), 200001, 200)
          << fixtureSong(30, QStringLiteral("THREE"), QStringLiteral("C"), 200001, 240)
          << fixtureSong(40, QStringLiteral("FOUR"), QStringLiteral("D"), 200001, 100);
    const QString db = m_dir->filePath(QStringLiteral("content.db"));
    const QString alternatives = m_dir->filePath(QStringLiteral("alternate.txt"));
    QVERIFY(writeCatalogue(db, songs));
    QVERIFY(writeTextFile(alternatives, QByteArray()));
    m_db = std::make_unique<MediaDB>();
    QVERIFY(m_db->open(db, m_dir->filePath(QStringLiteral("search.index")), alternatives));
}

void TestQueueModel::appendAddsDurations()
{
    QueueModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy total(&model, &QueueModel::totalDurationChanged);
    QSignalSpy count(&model, &AbstractSongModel::countChanged);
    model.append(entry(10));
    model.append(entry(20));
    QCOMPARE(model.totalDuration(), 380);
    // One total change per append: 180, then 180 + 200 = 380.
    QCOMPARE(total.count(), 2);
    QCOMPARE(total.at(0).at(0).toInt(), 180);
    QCOMPARE(total.at(1).at(0).toInt(), 380);
    QCOMPARE(count.count(), 2);

    // Removing number 10 leaves 200 and sends a third total change.
    QVERIFY(model.removeRows(0, 1));
    QCOMPARE(model.totalDuration(), 200);
    QCOMPARE(total.count(), 3);
    QCOMPARE(total.last().at(0).toInt(), 200);
    QCOMPARE(rowNumbers(model), QVector<int>{20});
}

void TestQueueModel::singerRoleFromTheLookup()
{
    QueueModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.append(entry(10));
    model.append(entry(20));
    QCOMPARE(model.getItem(1, QStringLiteral("singer")).toString(), QString());
    QStringList singers{QStringLiteral("Ann"), QString()};
    // The lookup captures singers by reference, so reassigning the list changes what it answers;
    // QStringList::value gives an empty string for a row out of range.
    model.setSingerLookup([&singers](int row) { return singers.value(row); });
    // This first refresh settles row 0 as Ann before the spy starts, so only the later change is
    // counted.
    model.refreshSingers();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    singers = QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")};
    model.refreshSingers();
    // Only the row whose singer changed is announced.
    QCOMPARE(changed.count(), 1);
    // Argument 1 is the bottom-right index and argument 2 the roles, which must be SingerRole
    // alone.
    QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
    QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{QueueModel::SingerRole});
    QCOMPARE(model.getItem(1, QStringLiteral("singer")).toString(), QStringLiteral("Bob"));
}

void TestQueueModel::modifyIdenticalEmitsNothing()
{
    QueueModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.append(entry(10, 2));
    SongModelItem *before = model.getItem(0, QStringLiteral("opts")).value<SongModelItem *>();
    QueueSignalLog log(&model);
    // Modifying with an equal entry still reports success, but it emits nothing and keeps the same
    // item object.
    QVERIFY(model.modify(0, entry(10, 2)));
    QCOMPARE(log.words, QStringList());
    QCOMPARE(model.getItem(0, QStringLiteral("opts")).value<SongModelItem *>(), before);
}

void TestQueueModel::modifyReplacesTheItem()
{
    QueueModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.append(entry(10));
    model.append(entry(20));
    QueueSignalLog log(&model);

    QVERIFY(model.modify(1, entry(20, -3)));
    // The total is announced even though it stays at 380, and the change names no roles.
    QCOMPARE(log.words, (QStringList{"change 1-1", "total 380"}));
    auto *item = model.getItem(1, QStringLiteral("opts")).value<SongModelItem *>();
    QCOMPARE(item->key(), -3);
    QCOMPARE(item->melody(), 2);

    log.words.clear();
    QVERIFY(model.modify(0, entry(30)));
    // Replacing 10 with 30 gives 240 + 200 = 440.
    QCOMPARE(log.words, (QStringList{"change 0-0", "total 440"}));
    QCOMPARE(model.totalDuration(), 440);
}

void TestQueueModel::clearEmptyStillAnnounces()
{
    QueueModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QueueSignalLog log(&model);
    model.clear();
    // Clearing an empty model still resets and announces a total of 0.
    QCOMPARE(log.words, (QStringList{"reset", "total 0"}));

    model.append(entry(30));
    log.words.clear();
    model.clear();
    QCOMPARE(log.words, (QStringList{"reset", "total 0"}));
    QCOMPARE(model.totalDuration(), 0);
    QCOMPARE(model.rowCount(), 0);
}

void TestQueueModel::unknownNumberAddsNothing()
{
    QueueModel model(nullptr, m_db.get());
    model.append(entry(10));
    model.append(entry(55555));
    // Number 55555 is not in the catalogue, so its row shows placeholders and adds no duration,
    // and the total stays 180.
    QCOMPARE(model.totalDuration(), 180);
    QCOMPARE(model.getItem(1, QStringLiteral("title")).toString(), QStringLiteral("Unknown Title"));
    QCOMPARE(model.getItem(1, QStringLiteral("num")).toInt(), 55555);
}

void TestQueueModel::outsideRowsRefuse()
{
    QueueModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.append(entry(10));
    QueueSignalLog log(&model);
    // Rows past the end or below zero are refused, and so are removals that run past the end or
    // cover no rows, all with no signals and no change to the total.
    QVERIFY(!model.modify(1, entry(20)));
    QVERIFY(!model.modify(-1, entry(20)));
    QVERIFY(!model.removeRows(1, 1));
    QVERIFY(!model.removeRows(0, 2));
    QVERIFY(!model.removeRows(0, 0));
    QVERIFY(!model.getItem(1, QStringLiteral("num")).isValid());
    QCOMPARE(log.words, QStringList());
    QCOMPARE(model.totalDuration(), 180);
}

void TestQueueModel::appliedAsTheController_data()
{
    QTest::addColumn<Entries>("before");
    QTest::addColumn<Entries>("after");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("total");

    const Entries three{entry(10), entry(20), entry(30)};
    // From empty, every entry is appended, and each insertion is followed by its running total.
    QTest::newRow("first report") << Entries{} << three
                                  << QStringList{"insert 0-0", "total 180",  "insert 1-1",
                                                 "total 380",  "insert 2-2", "total 620"}
                                  << 620;
    // Modifying each row with its own entry emits nothing.
    QTest::newRow("unchanged") << three << three << QStringList{} << 620;
    QTest::newRow("gain at the end") << three << Entries{entry(10), entry(20), entry(30), entry(40)}
                                     << QStringList{"insert 3-3", "total 720"} << 720;
    // The report shifts up: row 0 becomes 20 (200+200+240=640), row 1 becomes 30
    // (200+240+240=680), then row 2 is removed (200+240=440).
    QTest::newRow("first entry sung") << three << Entries{entry(20), entry(30)}
                                      << QStringList{"change 0-0", "total 640",  "change 1-1",
                                                     "total 680",  "remove 2-2", "total 440"}
                                      << 440;
    // Only the key differs, yet the unchanged total of 620 is announced again after the change.
    QTest::newRow("key changed in the middle")
        << three << Entries{entry(10), entry(20, 1), entry(30)}
        << QStringList{"change 1-1", "total 620"} << 620;
    // An empty report removes all three rows in one signal.
    QTest::newRow("cleared") << three << Entries{} << QStringList{"remove 0-2", "total 0"} << 0;
}

void TestQueueModel::appliedAsTheController()
{
    QFETCH(Entries, before);
    QFETCH(Entries, after);
    QFETCH(QStringList, expected);
    QFETCH(int, total);

    QueueModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    applyQueue(model, before);
    // The log starts after the first report, so only the second report's signals are compared.
    QueueSignalLog log(&model);
    applyQueue(model, after);
    QCOMPARE(log.words, expected);
    QCOMPARE(model.totalDuration(), total);
    QVector<int> numbers;
    for (const QueueEntry &e : after)
        numbers << e.num;
    QCOMPARE(rowNumbers(model), numbers);
    for (int row = 0; row < after.size(); ++row) {
        auto *item = model.getItem(row, QStringLiteral("opts")).value<SongModelItem *>();
        // Each row's item must equal the entry it was given, key included.
        QVERIFY(*item == after[row]);
    }
}

QTEST_GUILESS_MAIN(TestQueueModel)
#include "tst_queuemodel.moc"

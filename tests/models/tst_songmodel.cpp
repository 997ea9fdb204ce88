/*
 * Tests SongModel ordering, insertion signals, roles, item caching and removal against a four-song
 * catalogue that is opened and rebuilt once. Rows follow the order set by setIndexBuildType:
 * unsorted, by number, by title rank, by artist rank, or by artist then title rank, with ties kept
 * in insertion order. numbersInInsertionOrder() and insertionPosition() tie each row back to when
 * it was added. Cases attach QAbstractItemModelTester and a SignalLog to check that each change
 * sends the signals views need and no more, and that SongModelItem objects are made only for rows
 * whose item is asked for.
 */
#include "cataloguefixture.h"
#include "mediadb.h"
#include "songmodel.h"
#include "signallog.h"
#include "songmodelitem.h"
#include "testtranslator.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <random>

using Numbers = QVector<int>;
using Batches = QVector<Numbers>;

namespace {

// Ranks of the test catalogue:
//   number  title    artist       title rank  artist rank
//   100     BRAVO    BRAVO        1           1
//   200     ALPHA    DELTA        0           3
//   300     CHARLIE  ALPHA        2           0
//   400     DELTA    CHARLIE      3           2
// Numbers outside the catalogue rank as themselves, so 0..3 tie with songs.
QVector<FixtureSong> rankedCatalogue()
{
    QVector<FixtureSong> songs;
    songs << fixtureSong(100, QStringLiteral("BRAVO"), QStringLiteral("BRAVO"))
          << fixtureSong(200, QStringLiteral("ALPHA"), QStringLiteral("DELTA"))
          << fixtureSong(300, QStringLiteral("CHARLIE"), QStringLiteral("ALPHA"))
          << fixtureSong(400, QStringLiteral("DELTA"), QStringLiteral("CHARLIE"));
    // Song 100 gets a film for the title format; song 300 gets non-default values in every field
    // that rolesOfARow reads back.
    songs[0].movie = QStringLiteral("FILM");
    songs[2].singer = QStringLiteral("Alpha Straße");
    songs[2].type = 1;
    songs[2].voice = 2;
    songs[2].key = 5;
    songs[2].tempo = 98;
    songs[2].genre = 0x40;
    songs[2].duration = 241;
    songs[2].release = 201203;
    return songs;
}

// Converts to the std::vector that addItems and numbersInInsertionOrder use.
std::vector<int> toStd(const Numbers &numbers)
{
    return std::vector<int>(numbers.begin(), numbers.end());
}

Numbers rowNumbers(const SongModel &model)
{
    Numbers numbers;
    for (int number : model.songNumbers())
        numbers << number;
    return numbers;
}

// A model that can make indexes outside its rows, as a careless view might.
class ProbeModel : public SongModel
{
public:
    using SongModel::SongModel;
    // createIndex skips the row check that index() makes, so dataOutsideTheRows can hand data()
    // rows that do not exist.
    QModelIndex rawIndex(int row) const { return createIndex(row, 0); }
};

} // namespace

class TestSongModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void rowOrders_data();
    void rowOrders();
    void largeBatchesMatchOneByOneInsertion_data();
    void largeBatchesMatchOneByOneInsertion();
    void itemsKeepInsertionOrder();
    void rolesOfARow_data();
    void rolesOfARow();
    void titleWithFilmIsTranslated();
    void addNothingEmitsNothing();
    void sortedInsertionAnnouncesRowsWhereTheyGo_data();
    void sortedInsertionAnnouncesRowsWhereTheyGo();
    void scatteredInsertionResets();
    void itemsAreMadeOnlyForRowsAsked();
    void setIndexBuildType();
    void capitalizedArtists();
    void getItem();
    void dataOutsideTheRows();
    void countFollowsEveryChange();
    void removeNumberRemovesTheFirstRowOnly();
    void removeRowsRenumbersTheIndex();
    void removeRowsOutsideTheModelRefuses_data();
    void removeRowsOutsideTheModelRefuses();
    void setItemsFromASearch();
    void placeholdersForUnknownNumbers();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MediaDB> m_db;
};

void TestSongModel::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QString db = m_dir->filePath(QStringLiteral("content.db"));
    const QString alternatives = m_dir->filePath(QStringLiteral("alternate.txt"));
    QVERIFY(writeCatalogue(db, rankedCatalogue()));
    QVERIFY(writeTextFile(alternatives, QByteArray()));
    m_db = std::make_unique<MediaDB>();
    QVERIFY(m_db->open(db, m_dir->filePath(QStringLiteral("search.index")), alternatives));
    QSignalSpy completed(m_db.get(), &MediaDB::completed);
    // Cases start only once the rebuild reports completed, after a wait of up to 30 seconds; a
    // timeout fails initTestCase.
    m_db->rebuild();
    QVERIFY(completed.wait(30000));
}

void TestSongModel::rowOrders_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Batches>("batches");
    QTest::addColumn<Numbers>("rows");

    const Batches four{{400, 100, 300, 200}};
    // Type numbers: 0 unsorted, 1 by number, 2 by title, 3 by artist, 4 by artist and title.
    QTest::newRow("unsorted") << 0 << four << Numbers{400, 100, 300, 200};
    QTest::newRow("by number") << 1 << four << Numbers{100, 200, 300, 400};
    QTest::newRow("by title") << 2 << four << Numbers{200, 100, 300, 400};
    // By artist and by artist then title agree here, since no two songs share an artist rank.
    QTest::newRow("by artist") << 3 << four << Numbers{300, 100, 400, 200};
    QTest::newRow("by artist and title") << 4 << four << Numbers{300, 100, 400, 200};
    // An order number outside 0 to 4 sorts by number.
    QTest::newRow("unknown order is by number") << 7 << four << Numbers{100, 200, 300, 400};

    QTest::newRow("three batches by number") << 1 << Batches{{30, 10, 20}} << Numbers{10, 20, 30};
    QTest::newRow("three batches unsorted") << 0 << Batches{{30, 10, 20}} << Numbers{30, 10, 20};
    QTest::newRow("by number, two batches")
        << 1 << Batches{{300, 100}, {400, 200, 50}} << Numbers{50, 100, 200, 300, 400};

    // Ties: a number outside the catalogue ranks as itself.
    QTest::newRow("equal title ranks keep insertion order")
        << 2 << Batches{{0, 200}} << Numbers{0, 200};
    QTest::newRow("equal title ranks keep insertion order, reversed")
        << 2 << Batches{{200, 0}} << Numbers{200, 0};
    QTest::newRow("equal artist ranks keep insertion order")
        << 3 << Batches{{3, 200}} << Numbers{3, 200};
    // 400 and 2 both have artist rank 2, and their title ranks of 3 and 2 put 2 first.
    QTest::newRow("equal artist ranks ordered by title rank")
        << 4 << Batches{{400, 2}} << Numbers{2, 400};
    QTest::newRow("equal artist and title ranks keep insertion order")
        << 4 << Batches{{100, 1}} << Numbers{100, 1};
    // As (artist, title) keys, 1 and 100 are both (1, 1) and 0 is (0, 0); so 0 leads, and each 1
    // lands after every row that already holds its key.
    QTest::newRow("equal ranks across batches go after earlier rows")
        << 4 << Batches{{1}, {100, 0}, {1}} << Numbers{0, 1, 100, 1};
}

void TestSongModel::rowOrders()
{
    QFETCH(int, type);
    QFETCH(Batches, batches);
    QFETCH(Numbers, rows);

    SongModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setIndexBuildType(SongModel::IndexBuildType(type));
    Numbers added;
    for (const Numbers &batch : batches) {
        model.addItems(toStd(batch));
        added << batch;
    }
    QCOMPARE(rowNumbers(model), rows);

    // Equal rows must be the songs in the order they were added.
    QCOMPARE(model.numbersInInsertionOrder(), toStd(added));
    for (int row = 0; row < model.rowCount(); ++row) {
        auto *item =
            model.data(model.index(row), AbstractSongModel::OptsRole).value<SongModelItem *>();
        QVERIFY(item);
        QCOMPARE(item->num(), rows[row]);
        // insertionPosition maps a row to its index in that joined list, so it must point at the
        // same number.
        QCOMPARE(added[model.insertionPosition(row)], rows[row]);
        // Among equal numbers, earlier songs take earlier rows.
        for (int earlier = 0; earlier < row; ++earlier) {
            if (rows[earlier] == rows[row])
                QVERIFY(model.insertionPosition(earlier) < model.insertionPosition(row));
        }
    }

    // Rebuilding the same order from scratch gives the same rows.
    model.setIndexBuildType(SongModel::IndexUnsorted);
    // Switching away and back rebuilds the order from the stored insertion order and must give the
    // same rows as incremental insertion did.
    model.setIndexBuildType(SongModel::IndexBuildType(type));
    QCOMPARE(rowNumbers(model), rows);
}

void TestSongModel::largeBatchesMatchOneByOneInsertion_data()
{
    QTest::addColumn<int>("type");
    for (int type = 1; type <= 4; ++type)
        QTest::addRow("order %d", type) << type;
}

void TestSongModel::largeBatchesMatchOneByOneInsertion()
{
    QFETCH(int, type);
    // Many ties: numbers 0..5 and the four songs, each several times.
    std::mt19937 random(42);
    // The fixed seed gives the same 500 numbers on every run; six of the ten pool values are
    // outside the catalogue, and 0 to 3 of those tie with song ranks.
    const int pool[] = {0, 1, 2, 3, 4, 5, 100, 200, 300, 400};
    std::vector<int> first;
    std::vector<int> second;
    for (int i = 0; i < 300; ++i)
        first.push_back(pool[random() % 10]);
    for (int i = 0; i < 200; ++i)
        second.push_back(pool[random() % 10]);

    SongModel batched(nullptr, m_db.get());
    SongModel single(nullptr, m_db.get());
    // The tester looks at every row after each change; one item at a time
    // that is the slow part, so only the batched model has one.
    QAbstractItemModelTester batchedTester(&batched,
                                           QAbstractItemModelTester::FailureReportingMode::QtTest);
    batched.setIndexBuildType(SongModel::IndexBuildType(type));
    single.setIndexBuildType(SongModel::IndexBuildType(type));
    // Two large batches here, against 500 single-number calls on the other model.
    batched.addItems(first);
    batched.addItems(second);
    for (int number : first)
        single.addItems({number});
    for (int number : second)
        single.addItems({number});

    // The reference: a stable sort by the ranks, which is insertion at the
    // upper bound one item at a time.
    std::vector<int> positions(first.size() + second.size());
    std::iota(positions.begin(), positions.end(), 0);
    std::vector<int> all = first;
    all.insert(all.end(), second.begin(), second.end());
    // Type 1 falls to the default branch and sorts by number; 2 uses title rank, 3 artist rank
    // with a constant second part, 4 artist then title rank, compared as pairs.
    const auto key = [&](int position) {
        const int n = all[size_t(position)];
        switch (type) {
        case 2:
            return std::make_pair(m_db->songWeightByTitle(n), 0);
        case 3:
            return std::make_pair(m_db->songWeightByArtist(n), 0);
        case 4:
            return std::make_pair(m_db->songWeightByArtist(n), m_db->songWeightByTitle(n));
        default:
            return std::make_pair(n, 0);
        }
    };
    // stable_sort keeps equal keys in insertion order, which is where one-at-a-time insertion
    // after the equal rows puts them.
    std::stable_sort(positions.begin(), positions.end(),
                     [&](int a, int b) { return key(a) < key(b); });

    QCOMPARE(batched.rowCount(), int(positions.size()));
    QCOMPARE(single.rowCount(), int(positions.size()));
    for (int row = 0; row < int(positions.size()); ++row) {
        // Both models must place every original position at the same row as the reference.
        QCOMPARE(batched.insertionPosition(row), positions[size_t(row)]);
        QCOMPARE(single.insertionPosition(row), positions[size_t(row)]);
    }
}

void TestSongModel::itemsKeepInsertionOrder()
{
    // Both orders must remember the order numbers were added in, even when the rows are sorted.
    for (auto type : {SongModel::IndexUnsorted, SongModel::IndexByNumber}) {
        SongModel model(nullptr, m_db.get());
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setIndexBuildType(type);
        model.addItems({30, 10, 20});
        QCOMPARE(model.numbersInInsertionOrder(), (std::vector<int>{30, 10, 20}));
    }
}

void TestSongModel::rolesOfARow_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("id");
    QTest::addColumn<QVariant>("value");
    // Role ids start at 257, one past Qt::UserRole, in the order of these rows; the values are
    // song 300's fields set in rankedCatalogue, with bvocal left at 0.
    QTest::newRow("num") << "num" << 257 << QVariant(300);
    QTest::newRow("type") << "type" << 258 << QVariant(1);
    QTest::newRow("title") << "title" << 259 << QVariant(QStringLiteral("CHARLIE"));
    QTest::newRow("artist") << "artist" << 260 << QVariant(QStringLiteral("Alpha Straße"));
    QTest::newRow("date") << "date" << 261 << QVariant(201203);
    QTest::newRow("voice") << "voice" << 262 << QVariant(2);
    QTest::newRow("key") << "key" << 263 << QVariant(5);
    QTest::newRow("tempo") << "tempo" << 264 << QVariant(98);
    QTest::newRow("bvocal") << "bvocal" << 265 << QVariant(0);
    QTest::newRow("genre") << "genre" << 266 << QVariant(0x40);
    QTest::newRow("duration") << "duration" << 267 << QVariant(241);
    // Id 269 comes after opts at 268 and has no name, so it reads as an invalid value.
    QTest::newRow("no such role") << "lyrics" << 269 << QVariant();
}

void TestSongModel::rolesOfARow()
{
    QFETCH(QString, role);
    QFETCH(int, id);
    QFETCH(QVariant, value);
    SongModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addItems({300});
    if (value.isValid())
        QCOMPARE(model.roleNames().value(id), role.toLatin1());
    else
        QVERIFY(!model.roleNames().contains(id));
    // data() by id and getItem() by name must agree.
    QCOMPARE(model.data(model.index(0), id), value);
    QCOMPARE(model.getItem(0, role), value);
    QCOMPARE(model.roleNames().value(268), QByteArray("opts"));
}

void TestSongModel::titleWithFilmIsTranslated()
{
    SongModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addItems({100, 200});
    QCOMPARE(model.getItem(0, QStringLiteral("title")).toString(),
             QStringLiteral("BRAVO (OST FILM)"));
    QCOMPARE(model.getItem(1, QStringLiteral("title")).toString(), QStringLiteral("ALPHA"));

    TestTranslator russian;
    // The format is looked up in the AbstractSongModel context at each read, so the row shows the
    // new form as soon as the translator is installed, without any signal from the model.
    russian.add("AbstractSongModel", "%1 (OST %2)", QStringLiteral("%1 (ИЗ %2)"));
    QCoreApplication::installTranslator(&russian);
    QCOMPARE(model.getItem(0, QStringLiteral("title")).toString(),
             QStringLiteral("BRAVO (ИЗ FILM)"));
    QCoreApplication::removeTranslator(&russian);
}

void TestSongModel::addNothingEmitsNothing()
{
    SongModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addItems({10});
    SignalLog log(&model);
    QSignalSpy count(&model, &AbstractSongModel::countChanged);
    // An empty batch sends no signals and leaves count unchanged.
    model.addItems({});
    QCOMPARE(log.words, QStringList());
    QCOMPARE(count.count(), 0);
}

void TestSongModel::sortedInsertionAnnouncesRowsWhereTheyGo_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Numbers>("before");
    QTest::addColumn<Numbers>("added");
    QTest::addColumn<QStringList>("inserted");
    QTest::addColumn<Numbers>("rows");

    // Sorted, the earlier rows are 10, 30; 5 goes to row 0 and 20 to row 2 of the final list, two
    // separate runs, each announced by its final rows.
    QTest::newRow("by number, between and before")
        << 1 << Numbers{30, 10} << Numbers{20, 5} << QStringList{"0-0", "2-2"}
        << Numbers{5, 10, 20, 30};
    // 20 and 30 land side by side at the end, so one signal covers rows 1-2.
    QTest::newRow("by number, a run at the end")
        << 1 << Numbers{10} << Numbers{30, 20} << QStringList{"1-2"} << Numbers{10, 20, 30};
    QTest::newRow("by number, a run at the start")
        << 1 << Numbers{10, 20} << Numbers{2, 1} << QStringList{"0-1"} << Numbers{1, 2, 10, 20};
    // A number equal to an existing row goes after it.
    QTest::newRow("by number, equal goes after")
        << 1 << Numbers{10, 20} << Numbers{10} << QStringList{"1-1"} << Numbers{10, 10, 20};
    // Unsorted just appends 20 and 5 in the order given.
    QTest::newRow("unsorted appends")
        << 0 << Numbers{30, 10} << Numbers{20, 5} << QStringList{"2-3"} << Numbers{30, 10, 20, 5};
    // Title ranks: ALPHA 200, BRAVO 100, CHARLIE 300, DELTA 400.
    QTest::newRow("by title, first and last")
        << 2 << Numbers{300, 100} << Numbers{400, 200} << QStringList{"0-0", "3-3"}
        << Numbers{200, 100, 300, 400};
    // Into an empty model the three sorted numbers form one run, 0-2.
    QTest::newRow("into an empty list")
        << 1 << Numbers{} << Numbers{3, 1, 2} << QStringList{"0-2"} << Numbers{1, 2, 3};
}

void TestSongModel::sortedInsertionAnnouncesRowsWhereTheyGo()
{
    QFETCH(int, type);
    QFETCH(Numbers, before);
    QFETCH(Numbers, added);
    QFETCH(QStringList, inserted);
    QFETCH(Numbers, rows);

    SongModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setIndexBuildType(SongModel::IndexBuildType(type));
    model.addItems(toStd(before));
    // Each announced row must already show its own song when the views hear
    // of it; rows that were there keep theirs, so nothing else is told.
    QStringList wrongRows;
    // Connected before the spy and log, it reads the rows while the signal is delivered; rows
    // beyond the expected list are skipped.
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex &, int first, int last) {
                for (int row = first; row <= last && row < rows.size(); ++row) {
                    const int shown =
                        model.data(model.index(row), AbstractSongModel::NumRole).toInt();
                    if (shown != rows[row])
                        wrongRows << QString::number(row);
                }
            });
    QSignalSpy insertions(&model, &QAbstractItemModel::rowsInserted);
    SignalLog log(&model);
    model.addItems(toStd(added));

    QStringList announced;
    // Arguments 1 and 2 of rowsInserted are the first and last rows.
    for (const QList<QVariant> &insertion : insertions)
        announced
            << QStringLiteral("%1-%2").arg(insertion.at(1).toInt()).arg(insertion.at(2).toInt());
    QCOMPARE(announced, inserted);
    QCOMPARE(wrongRows, QStringList());
    // Rows already present must not be reported as changed, and the model must not reset.
    QVERIFY(!log.words.join(' ').contains(QLatin1String("change")));
    QVERIFY(!log.words.contains(QLatin1String("reset")));
    QCOMPARE(rowNumbers(model), rows);
}

void TestSongModel::scatteredInsertionResets()
{
    // Every other row new: more runs than are worth one signal each.
    std::vector<int> even;
    std::vector<int> odd;
    // Even numbers 1000 to 1398 go in first, then odd 1001 to 1399: each odd number lands between
    // two even rows, giving 200 one-row runs.
    for (int n = 0; n < 400; n += 2) {
        even.push_back(n + 1000);
        odd.push_back(n + 1001);
    }
    SongModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setIndexBuildType(SongModel::IndexByNumber);
    model.addItems(even);
    SignalLog log(&model);
    model.addItems(odd);
    // No insert or change words accompany the reset.
    QCOMPARE(log.words, QStringList{"reset"});
    const Numbers rows = rowNumbers(model);
    QCOMPARE(rows.size(), 400);
    QVERIFY(std::is_sorted(rows.begin(), rows.end()));
}

void TestSongModel::itemsAreMadeOnlyForRowsAsked()
{
    SongModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    std::vector<int> numbers;
    // 1000 rows cycling through the four songs 100, 200, 300, 400.
    for (int i = 0; i < 1000; ++i)
        numbers.push_back(100 * (1 + i % 4));
    model.setIndexBuildType(SongModel::IndexByTitle);
    model.setItems(numbers);
    QCOMPARE(model.count(), 1000);
    // Reading every row's plain values makes no item.
    for (int row = 0; row < model.rowCount(); ++row) {
        QVERIFY(model.data(model.index(row), AbstractSongModel::TitleRole).isValid());
        QVERIFY(model.data(model.index(row), AbstractSongModel::KeyRole).isValid());
    }
    QCOMPARE(model.itemCount(), size_t(0));
    // Listing the numbers makes no item either.
    QCOMPARE(model.songNumbers().size(), size_t(1000));
    QCOMPARE(model.itemCount(), size_t(0));

    // Asking twice gives the same item, which keeps the choices made on it.
    auto *item = model.data(model.index(7), AbstractSongModel::OptsRole).value<SongModelItem *>();
    // This data() call made the item for row 7.
    QVERIFY(item);
    item->toneUp();
    QCOMPARE(model.data(model.index(7), AbstractSongModel::OptsRole).value<SongModelItem *>(),
             item);
    QCOMPARE(model.getItem(7, QStringLiteral("opts")).value<SongModelItem *>(), item);
    QCOMPARE(item->key(), 1);
    QCOMPARE(model.itemCount(), size_t(1));
    // getItem for opts makes the item for row 8 too, so there are now two.
    QCOMPARE(model.getItem(8, QStringLiteral("opts")).value<SongModelItem *>()->num(),
             model.getItem(8, QStringLiteral("num")).toInt());
    QCOMPARE(model.itemCount(), size_t(2));

    // Reordering keeps the items; removing their rows lets them go.
    model.setIndexBuildType(SongModel::IndexUnsorted);
    QCOMPARE(model.itemCount(), size_t(2));
    // In title order rows 7 and 8 are the eighth and ninth 200, at insertion positions 29 and 33;
    // unsorted, they sit at those rows, inside the first 500, so removing those rows releases both
    // items.
    QVERIFY(model.removeRows(0, 500));
    QCOMPARE(model.itemCount(), size_t(0));
    model.clear();
    QCOMPARE(model.itemCount(), size_t(0));
}

void TestSongModel::setIndexBuildType()
{
    SongModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy count(&model, &AbstractSongModel::countChanged);

    SignalLog emptyLog(&model);
    // Even with no rows, a change of order resets.
    model.setIndexBuildType(SongModel::IndexByNumber);
    QCOMPARE(emptyLog.words, QStringList{"reset"});
    model.setIndexBuildType(SongModel::IndexUnsorted);
    model.addItems({400, 100, 300});
    count.clear();

    SignalLog log(&model);
    // Setting the order already in use emits nothing.
    model.setIndexBuildType(SongModel::IndexUnsorted);
    QCOMPARE(log.words, QStringList());
    QCOMPARE(count.count(), 0);

    model.setIndexBuildType(SongModel::IndexByTitle);
    // A real change resets, then inserts all rows; by title, 400, 100, 300 becomes 100, 300, 400.
    QCOMPARE(log.words, (QStringList{"reset", "insert 0-2"}));
    QCOMPARE(model.indexBuildType(), SongModel::IndexByTitle);
    QCOMPARE(rowNumbers(model), (Numbers{100, 300, 400}));
}

void TestSongModel::capitalizedArtists()
{
    SongModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    {
        SignalLog log(&model);
        // On an empty model, switching capitalisation emits nothing.
        model.setCapitalizedArtists(true);
        QVERIFY(model.capitalizedArtists());
        QCOMPARE(log.words, QStringList());
        model.setCapitalizedArtists(false);
        QCOMPARE(log.words, QStringList());
    }

    model.addItems({300, 100});
    SignalLog log(&model);
    // Setting the value the model already has emits nothing.
    model.setCapitalizedArtists(false);
    QCOMPARE(log.words, QStringList());
    // Set through the Qt property; one change covers both rows with no roles named, and ß is
    // upper-cased to SS.
    QVERIFY(model.setProperty("capitalizedArtists", true));
    QCOMPARE(log.words, QStringList{"change 0-1"});
    QCOMPARE(model.getItem(0, QStringLiteral("artist")).toString(),
             QStringLiteral("ALPHA STRASSE"));
    QCOMPARE(model.getItem(1, QStringLiteral("artist")).toString(), QStringLiteral("BRAVO"));
}

void TestSongModel::getItem()
{
    SongModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addItems({400, 200});
    QCOMPARE(model.getItem(0, QStringLiteral("artist")),
             model.data(model.index(0), AbstractSongModel::ArtistRole));
    QCOMPARE(model.getItem(1, QStringLiteral("num")).toInt(), 200);
    QVERIFY(!model.getItem(0, QStringLiteral("nonsense")).isValid());
    // Unknown or empty role names and rows outside the model give invalid values.
    QVERIFY(!model.getItem(0, QString()).isValid());
    QVERIFY(!model.getItem(2, QStringLiteral("num")).isValid());
    QVERIFY(!model.getItem(-1, QStringLiteral("num")).isValid());
    // The opts role gives the same item as itemForRow().
    QCOMPARE(model.getItem(0, QStringLiteral("opts")).value<SongModelItem *>(),
             model.itemForRow(0));
    QCOMPARE(model.itemForRow(0)->num(), 400);
}

void TestSongModel::dataOutsideTheRows()
{
    ProbeModel model(nullptr, m_db.get());
    model.addItems({400, 200});
    // data() checks the row itself: row 0 of two reads, while rows -1 and 2 do not, for the plain
    // and item roles alike.
    QVERIFY(model.data(model.rawIndex(0), AbstractSongModel::NumRole).isValid());
    QVERIFY(!model.data(model.rawIndex(-1), AbstractSongModel::NumRole).isValid());
    QVERIFY(!model.data(model.rawIndex(2), AbstractSongModel::NumRole).isValid());
    QVERIFY(!model.data(model.rawIndex(2), AbstractSongModel::OptsRole).isValid());
}

void TestSongModel::countFollowsEveryChange()
{
    SongModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy count(&model, &AbstractSongModel::countChanged);
    model.addItems({1, 2, 3});
    // One countChanged per addItems batch, not one per row.
    QCOMPARE(count.count(), 1);
    QCOMPARE(model.property("count").toInt(), 3);
    model.removeNumber(2);
    QCOMPARE(count.count(), 2);
    QCOMPARE(model.count(), 2);
    // Removing a number not in the model emits nothing.
    model.removeNumber(99);
    QCOMPARE(count.count(), 2);
    model.setItems(std::vector<int>{7, 8, 9, 10});
    QCOMPARE(count.count(), 4); // reset, insert
    QCOMPARE(model.count(), 4);
    model.clear();
    QCOMPARE(count.count(), 5);
    QCOMPARE(model.count(), 0);
}

void TestSongModel::removeNumberRemovesTheFirstRowOnly()
{
    SongModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setIndexBuildType(SongModel::IndexByNumber);
    // By number the rows are 10, 20, 20, 30; row 2 is the 20 added last, at insertion position 3.
    model.addItems({30, 20, 10, 20});
    QCOMPARE(model.insertionPosition(2), 3);
    SongModelItem *secondTwenty = model.itemForRow(2);
    SignalLog log(&model);
    // Only the first row holding 20 goes, so the later 20 moves up to row 1 and keeps its item;
    // insertion order closes up to 30, 10, 20.
    model.removeNumber(20);
    QCOMPARE(log.words, QStringList{"remove 1-1"});
    QCOMPARE(rowNumbers(model), (Numbers{10, 20, 30}));
    QCOMPARE(model.data(model.index(1), AbstractSongModel::OptsRole).value<SongModelItem *>(),
             secondTwenty);
    QCOMPARE(model.numbersInInsertionOrder(), (std::vector<int>{30, 10, 20}));
}

void TestSongModel::removeRowsRenumbersTheIndex()
{
    SongModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setIndexBuildType(SongModel::IndexByNumber);
    model.addItems({60, 10, 50, 20, 40, 30});
    QCOMPARE(rowNumbers(model), (Numbers{10, 20, 30, 40, 50, 60}));
    QVERIFY(model.removeRows(1, 3)); // 20, 30, 40
    QCOMPARE(rowNumbers(model), (Numbers{10, 50, 60}));
    // Insertion order drops the removed numbers and closes up, and each remaining item still
    // matches its row.
    QCOMPARE(model.numbersInInsertionOrder(), (std::vector<int>{60, 10, 50}));
    for (int row = 0; row < model.rowCount(); ++row) {
        QCOMPARE(model.data(model.index(row), AbstractSongModel::OptsRole)
                     .value<SongModelItem *>()
                     ->num(),
                 model.data(model.index(row), AbstractSongModel::NumRole).toInt());
    }
    // Later insertions still find their places.
    model.addItems({45});
    QCOMPARE(rowNumbers(model), (Numbers{10, 45, 50, 60}));
}

void TestSongModel::removeRowsOutsideTheModelRefuses_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    // Every case runs on a model with rows 1, 2, 3; each must return false, emit nothing and leave
    // the rows as they were.
    QTest::newRow("negative row") << -1 << 1;
    QTest::newRow("row at the end") << 3 << 1;
    QTest::newRow("range past the end") << 2 << 2;
    QTest::newRow("no rows") << 0 << 0;
    QTest::newRow("negative count") << 1 << -1;
}

void TestSongModel::removeRowsOutsideTheModelRefuses()
{
    QFETCH(int, row);
    QFETCH(int, count);
    SongModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addItems({1, 2, 3});
    SignalLog log(&model);
    QVERIFY(!model.removeRows(row, count));
    QCOMPARE(log.words, QStringList());
    QCOMPARE(rowNumbers(model), (Numbers{1, 2, 3}));
}

void TestSongModel::setItemsFromASearch()
{
    SongModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addItems({5});
    SignalLog log(&model);
    // The empty text lists the catalogue by artist, then title.
    model.setItems(m_db->search("", VYN_SEARCH_ALL));
    // setItems replaces the earlier row for 5: a reset, then all four search results inserted as
    // rows 0-3.
    QCOMPARE(log.words, (QStringList{"reset", "insert 0-3"}));
    QCOMPARE(model.count(), 4);
    QCOMPARE(rowNumbers(model).size(), 4);

    log.words.clear();
    // An empty result only resets.
    model.setItems(MediaDB::QueryResult());
    QCOMPARE(log.words, QStringList{"reset"});
    QCOMPARE(model.count(), 0);
}

void TestSongModel::placeholdersForUnknownNumbers()
{
    SongModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addItems({999999});
    QCOMPARE(model.getItem(0, QStringLiteral("title")).toString(), QStringLiteral("Unknown Title"));
    QCOMPARE(model.getItem(0, QStringLiteral("artist")).toString(),
             QStringLiteral("Unknown Artist"));
    // Unknown numbers show placeholder texts and the placeholder release 199901, but keep their
    // own number.
    QCOMPARE(model.getItem(0, QStringLiteral("date")).toInt(), 199901);
    QCOMPARE(model.getItem(0, QStringLiteral("num")).toInt(), 999999);
}

QTEST_GUILESS_MAIN(TestSongModel)
#include "tst_songmodel.moc"

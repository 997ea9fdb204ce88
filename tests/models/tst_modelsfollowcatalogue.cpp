/*
 * Checks that song and queue models follow MediaDB as it closes, reopens with other contents, or
 * is destroyed. Each case gets a fresh temporary directory and MediaDB from init(), opens a
 * catalogue through openCatalogue() and attaches models and spies. It then swaps or drops the
 * catalogue and compares titles, items, durations and signal counts. The two catalogues share
 * numbers 10 and 20 but differ in texts, ranks and durations, so a row still holding an old record
 * would show it.
 */
#include "cataloguefixture.h"
#include "mediadb.h"
#include "queuemodel.h"
#include "songmodel.h"
#include "songmodelitem.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Rows hold records of the open catalogue.  When the catalogue goes, every
// row must fall back to its placeholder before the records are released, and
// when a catalogue comes, every row must show that catalogue's song again.
class TestModelsFollowCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void rowsSurviveCloseAndReopen();
    void reserveTotalFollowsTheCatalogue();
    void sortedRowsTakeTheNewRanks();
    void emptyModelsStayQuiet();
    void modelsEmptyThemselvesWhenTheCatalogueGoes();

private:
    bool openCatalogue(const QVector<FixtureSong> &songs);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MediaDB> m_db;
};

namespace {

// Durations 180 and 200, so a queue holding both totals 380.
QVector<FixtureSong> firstCatalogue()
{
    return {fixtureSong(10, QStringLiteral("ALPHA"), QStringLiteral("ZULU"), 200001, 180),
            fixtureSong(20, QStringLiteral("BRAVO"), QStringLiteral("YANKEE"), 200001, 200)};
}

// The same numbers with other texts, ranked the other way round.
QVector<FixtureSong> secondCatalogue()
{
    return {fixtureSong(10, QStringLiteral("ZEBRA"), QStringLiteral("ALPHA"), 200001, 100),
            fixtureSong(20, QStringLiteral("APPLE"), QStringLiteral("BRAVO"), 200001, 50)};
}

QStringList titles(const AbstractSongModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.getItem(row, QStringLiteral("title")).toString();
    return result;
}

} // namespace

// A new directory and MediaDB for each case, so every case opens its catalogue from nothing; the
// empty alternate.txt written here is reused by every openCatalogue() call.
void TestModelsFollowCatalogue::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(writeTextFile(m_dir->filePath(QStringLiteral("alternate.txt")), QByteArray()));
    m_db = std::make_unique<MediaDB>();
}

// Writes the songs to content.db, then opens it with the index and alternates in the same
// directory; the && skips open() when writing fails, and the result is false if either step fails.
bool TestModelsFollowCatalogue::openCatalogue(const QVector<FixtureSong> &songs)
{
    const QString db = m_dir->filePath(QStringLiteral("content.db"));
    return writeCatalogue(db, songs) &&
           m_db->open(db, m_dir->filePath(QStringLiteral("search.index")),
                      m_dir->filePath(QStringLiteral("alternate.txt")));
}

void TestModelsFollowCatalogue::rowsSurviveCloseAndReopen()
{
    QVERIFY(openCatalogue(firstCatalogue()));
    SongModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addItems({20, 10});
    SongModelItem *item = model.itemForRow(0);
    // Raises the key of row 0 (number 20) to 1, a choice that must outlive the change of
    // catalogue.
    item->toneUp();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    m_db->close();
    // Closing announces the placeholders with a single dataChanged; the item keeps its number 20
    // and now reads the placeholder release 199901.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(titles(model), (QStringList{"Unknown Title", "Unknown Title"}));
    QCOMPARE(item->song()->release, 199901);
    QCOMPARE(item->num(), 20);

    QVERIFY(openCatalogue(secondCatalogue()));
    QCOMPARE(changed.count(), 2);
    // Rows stay in the order they were added, 20 then 10, and now show the second catalogue's
    // APPLE and ZEBRA.
    QCOMPARE(titles(model), (QStringList{"APPLE", "ZEBRA"}));
    // The rows keep their items and the choices made on them.
    QCOMPARE(model.itemForRow(0), item);
    QCOMPARE(item->key(), 1);
    // Duration 50 is song 20 in the second catalogue.
    QCOMPARE(item->duration(), 50);
}

void TestModelsFollowCatalogue::reserveTotalFollowsTheCatalogue()
{
    QVERIFY(openCatalogue(firstCatalogue()));
    QueueModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.append(QueueEntry(10, 0, 0, 2, LineCountOption::Default));
    model.append(QueueEntry(20, 0, 0, 2, LineCountOption::Default));
    QCOMPARE(model.totalDuration(), 380);
    QSignalSpy total(&model, &QueueModel::totalDurationChanged);

    // Replacing the catalogue closes the old one first.
    QVERIFY(openCatalogue(secondCatalogue()));
    // The total drops to 0 when the old catalogue closes, then rises to 100 + 50 = 150 once the
    // new one opens.
    QCOMPARE(total.count(), 2);
    QCOMPARE(total.at(0).at(0).toInt(), 0);
    QCOMPARE(total.at(1).at(0).toInt(), 150);
    QCOMPARE(model.totalDuration(), 150);
    QCOMPARE(titles(model), (QStringList{"ZEBRA", "APPLE"}));
}

void TestModelsFollowCatalogue::sortedRowsTakeTheNewRanks()
{
    QVERIFY(openCatalogue(firstCatalogue()));
    SongModel model(nullptr, m_db.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setIndexBuildType(SongModel::IndexByTitle);
    model.addItems({20, 10});
    // Title order in the first catalogue: ALPHA (10) before BRAVO (20).
    QCOMPARE(titles(model), (QStringList{"ALPHA", "BRAVO"}));

    QVERIFY(openCatalogue(secondCatalogue()));
    // In the second catalogue 20 is APPLE and 10 is ZEBRA, so the two rows swap.
    QCOMPARE(titles(model), (QStringList{"APPLE", "ZEBRA"}));
    // Sorted insertion still works on the reordered rows.
    // Number 0 is no song and ranks as itself, level with APPLE.
    model.addItems({0});
    // 20 holds that rank and was there first, so 0 follows it, and 10 (ZEBRA) stays last.
    QCOMPARE(model.songNumbers(), (std::vector<int>{20, 0, 10}));
}

void TestModelsFollowCatalogue::emptyModelsStayQuiet()
{
    QVERIFY(openCatalogue(firstCatalogue()));
    SongModel songs(nullptr, m_db.get());
    songs.setIndexBuildType(SongModel::IndexByArtistTitle);
    QueueModel reserve(nullptr, m_db.get());
    QSignalSpy songsChanged(&songs, &QAbstractItemModel::dataChanged);
    QSignalSpy songsReset(&songs, &QAbstractItemModel::modelReset);
    QSignalSpy reserveChanged(&reserve, &QAbstractItemModel::dataChanged);
    QSignalSpy total(&reserve, &QueueModel::totalDurationChanged);
    // Reopening and closing with no rows in either model must emit nothing at all, not even a
    // reset or a total of 0.
    QVERIFY(openCatalogue(secondCatalogue()));
    m_db->close();
    QCOMPARE(songsChanged.count(), 0);
    QCOMPARE(songsReset.count(), 0);
    QCOMPARE(reserveChanged.count(), 0);
    QCOMPARE(total.count(), 0);
}

void TestModelsFollowCatalogue::modelsEmptyThemselvesWhenTheCatalogueGoes()
{
    QVERIFY(openCatalogue(firstCatalogue()));
    SongModel songs(nullptr, m_db.get());
    QAbstractItemModelTester songsTester(&songs,
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    QueueModel reserve(nullptr, m_db.get());
    QAbstractItemModelTester queueTester(&reserve,
                                           QAbstractItemModelTester::FailureReportingMode::QtTest);
    songs.addItems({10, 20});
    reserve.append(QueueEntry(10, 0, 0, 2, LineCountOption::Default));
    QSignalSpy total(&reserve, &QueueModel::totalDurationChanged);

    // Destroying the MediaDB itself, not only closing it, empties both models, sends one total
    // change to 0 and clears the models' catalogue pointer.
    m_db.reset();
    QCOMPARE(songs.count(), 0);
    QCOMPARE(reserve.count(), 0);
    QCOMPARE(total.count(), 1);
    QCOMPARE(reserve.totalDuration(), 0);
    QVERIFY(!songs.mediaDB());

    // Without a catalogue no rows can be made.
    songs.addItems({10});
    reserve.append(QueueEntry(10, 0, 0, 2, LineCountOption::Default));
    QCOMPARE(songs.count(), 0);
    QCOMPARE(reserve.count(), 0);
}

QTEST_GUILESS_MAIN(TestModelsFollowCatalogue)
#include "tst_modelsfollowcatalogue.moc"

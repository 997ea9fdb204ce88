// What the window binds to: the history's evenings newest first with the
// selected evening's songs, its CSV file, the offered key and tempo, and the
// songbook written off the GUI thread from the catalogue adapter.

#include "catgen.h"
#include "historymodel.h"
#include "historystore.h"
#include "mediadb.h"
#include "songbookexport.h"

#include <QAbstractItemModelTester>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

class TestEveningModels : public QObject
{
    Q_OBJECT
private slots:
    void eveningsNewestFirst();
    void newPlaysAreInsertedWhereTheyGo_data();
    void newPlaysAreInsertedWhereTheyGo();
    void readableFromTheScene();
    void songbookFromTheCatalogue();
    void songbookWithoutSongs();

private:
    QTemporaryDir dir;
};

// Three plays: two on the first date ten minutes apart, and one a week later. That gives two
// evenings: row 0, the newer, holds one song, and row 1 holds two songs by two singers.
void TestEveningModels::eveningsNewestFirst()
{
    HistoryStore store;
    QVERIFY(store.open(dir.filePath(QStringLiteral("history.db"))));
    const QDateTime first(QDate(2026, 12, 5), QTime(20, 0), Qt::UTC);
    auto add = [&](const QDateTime &when, int number, const QString &singer, int key) {
        HistoryEntry e;
        e.started = when;
        e.number = number;
        e.title = QStringLiteral("Песня, %1").arg(number);
        e.singer = singer;
        e.key = key;
        return store.addPlay(e) > 0;
    };
    QVERIFY(add(first, 1, QStringLiteral("Анна"), 1));
    QVERIFY(add(first.addSecs(600), 2, QStringLiteral("Boris"), 0));
    QVERIFY(add(first.addDays(7), 1, QStringLiteral("Анна"), -2));

    HistoryModel model(&store);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(0), HistoryModel::SongCountRole).toInt(), 1);
    QCOMPARE(model.data(model.index(1), HistoryModel::SongCountRole).toInt(), 2);
    QCOMPARE(model.data(model.index(1), HistoryModel::SingerCountRole).toInt(), 2);
    // With no choice made, the newest evening, row 0, is selected, and songs() lists its one song.
    QCOMPARE(model.selectedEvening(), 0);
    QCOMPARE(model.songs()->rowCount(), 1);
    // Selecting row 1 refills songs(); Boris's play, the later one that evening, is song row 1.
    model.selectEvening(1);
    QCOMPARE(model.songs()->rowCount(), 2);
    QCOMPARE(model.songs()->data(model.songs()->index(1), HistorySongModel::SingerRole).toString(),
             QStringLiteral("Boris"));

    // A song added to the newest evening keeps the older one selected.
    QVERIFY(add(first.addDays(7).addSecs(300), 3, QString(), 0));
    // The new play is five minutes after the newest evening's song, so it joins row 0 (now two
    // songs) instead of making an evening. The rows keep their places, and row 1 stays selected
    // with its two songs.
    model.reload();
    QCOMPARE(model.selectedEvening(), 1);
    QCOMPARE(model.songs()->rowCount(), 2);
    QCOMPARE(model.data(model.index(0), HistoryModel::SongCountRole).toInt(), 2);

    const QString csv = dir.filePath(QStringLiteral("evening.csv"));
    // exportCsv takes a file URL and an evening row. An empty return means the file was written;
    // any text is an error.
    QCOMPARE(model.exportCsv(QUrl::fromLocalFile(csv).toString(), 1), QString());
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file begins with three fixed bytes, then the header row, whose first column is started.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                             "started,"));
    // Three CRLF line ends: the header and the two songs of evening row 1. The title holding a
    // comma comes quoted.
    QCOMPARE(bytes.count("\r\n"), 3);
    QVERIFY(bytes.contains(QStringLiteral("\"Песня, 2\"").toUtf8()));
    // A plain path into a folder that does not exist gives back error text.
    QVERIFY(!model.exportCsv(dir.filePath(QStringLiteral("no/such/folder.csv")), -1).isEmpty());

    // The newest play of that singer and song decides: the week-later play had key -2, which wins
    // over the older key 1. Boris never sang song 1, so his map is empty.
    const QVariantMap offered = model.lastParameters(QStringLiteral("Анна"), 1);
    QCOMPARE(offered.value(QStringLiteral("key")).toInt(), -2);
    QVERIFY(model.lastParameters(QStringLiteral("Boris"), 1).isEmpty());
}

// A play the recorder writes reaches the view as inserted rows, never as a
// reset: the newest evening grows, or a new evening comes in as the first
// row while the selection stays with its evening.  Its end changes its row
// in place.  The model then shows what a fresh read of the store shows.
void TestEveningModels::newPlaysAreInsertedWhereTheyGo_data()
{
    QTest::addColumn<int>("evenings"); // in the store before: 0 or 2
    // Evening row chosen before the play; -1 chooses none.
    QTest::addColumn<int>("selected");
    QTest::addColumn<qint64>("after");   // seconds after the newest play
    QTest::addColumn<int>("eveningRows"); // evening rows inserted
    QTest::addColumn<int>("songRows");    // song rows inserted
    QTest::addColumn<int>("songChanges"); // song rows changed by the play's end
    // Row selected afterwards; it moves down by one when a new evening is inserted above it.
    QTest::addColumn<int>("selectedAfter");
    // Song rows of the selected evening after the play.
    QTest::addColumn<int>("songsShown");

    // Five minutes after the newest play stays in the newest evening; a week later starts a new
    // one.
    const qint64 later = 5 * 60;
    const qint64 nextWeek = 7 * 24 * 60 * 60;
    QTest::newRow("newest evening shown, grows") << 2 << 0 << later << 0 << 1 << 1 << 0 << 2;
    QTest::newRow("older evening shown, newest grows") << 2 << 1 << later << 0 << 0 << 0 << 1 << 2;
    QTest::newRow("none chosen, newest grows and is shown")
        << 2 << -1 << later << 0 << 1 << 1 << 0 << 2;
    // The shown newest evening slides from row 0 to row 1 under the new one and keeps its single
    // song. Its songs model therefore gets no insert and no change.
    QTest::newRow("newest evening shown, a new one begins")
        << 2 << 0 << nextWeek << 1 << 0 << 0 << 1 << 1;
    QTest::newRow("older evening shown, a new one begins")
        << 2 << 1 << nextWeek << 1 << 0 << 0 << 2 << 2;
    // With none chosen, the new evening becomes the selection at row 0. Its one song arrives as an
    // inserted row, then is changed by the play's end.
    QTest::newRow("none chosen, a new one begins and is shown")
        << 2 << -1 << nextWeek << 1 << 1 << 1 << 0 << 1;
    // From an empty store, one evening and one song are inserted, both at row 0.
    QTest::newRow("the first play ever") << 0 << -1 << later << 1 << 1 << 1 << 0 << 1;
}

void TestEveningModels::newPlaysAreInsertedWhereTheyGo()
{
    QFETCH(int, evenings);
    QFETCH(int, selected);
    QFETCH(qint64, after);
    QFETCH(int, eveningRows);
    QFETCH(int, songRows);
    QFETCH(int, songChanges);
    QFETCH(int, selectedAfter);
    QFETCH(int, songsShown);

    HistoryStore store;
    // Each data row gets its own file, named from its tag with spaces turned into dashes and
    // commas dropped, so rows never share plays.
    QVERIFY(store.open(dir.filePath(QStringLiteral("rows-%1.db")
                                        .arg(QString::fromLatin1(QTest::currentDataTag())
                                                 .replace(QLatin1Char(' '), QLatin1Char('-'))
                                                 .remove(QLatin1Char(','))))));
    QDateTime newest(QDate(2026, 12, 12), QTime(20, 0), Qt::UTC);
    if (evenings == 2) {
        // Two evenings: two plays ten minutes apart a week before, and one at the newest time.
        for (const QDateTime &when : {newest.addDays(-7), newest.addDays(-7).addSecs(600), newest}) {
            HistoryEntry e;
            e.started = when;
            e.number = 1;
            e.singer = QStringLiteral("Анна");
            QVERIFY(store.addPlay(e) > 0);
        }
    }
    HistoryModel model(&store);
    // Both testers check every signal the two models send against the item-model rules and report
    // breaches as test failures.
    QAbstractItemModelTester eveningTester(&model,
                                           QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester songTester(model.songs(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Chosen before the spies exist, so signals from the selection itself are not counted.
    model.selectEvening(selected);
    QSignalSpy eveningInserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy eveningResets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy songInserts(model.songs(), &QAbstractItemModel::rowsInserted);
    QSignalSpy songResets(model.songs(), &QAbstractItemModel::modelReset);
    QSignalSpy songChanged(model.songs(), &QAbstractItemModel::dataChanged);

    // What the recorder does: write the row, hand it on, later its end.
    HistoryEntry play;
    play.started = newest.addSecs(after);
    play.number = 9;
    play.singer = QStringLiteral("Boris");
    // The entry handed to the model carries the id the store gave it.
    play.id = store.addPlay(play);
    QVERIFY(play.id > 0);
    model.addPlay(play);
    // Store first, model second: the title and end are written, then the same values reach the
    // model through updatePlay.
    QVERIFY(store.setTitle(play.id, QStringLiteral("Named"), QString()));
    QVERIFY(store.finishPlay(play.id, 2, 0, true));
    play.title = QStringLiteral("Named");
    play.key = 2;
    play.completed = true;
    model.updatePlay(play);

    QCOMPARE(eveningInserts.count(), eveningRows);
    if (eveningRows) {
        // rowsInserted passes parent, first and last; a new evening must be exactly row 0.
        QCOMPARE(eveningInserts.first().at(1).toInt(), 0);
        QCOMPARE(eveningInserts.first().at(2).toInt(), 0);
    }
    QCOMPARE(songInserts.count(), songRows);
    // The inserted song is the newest of its evening, so it lands as the last shown row.
    if (songRows)
        QCOMPARE(songInserts.first().at(2).toInt(), songsShown - 1);
    QCOMPARE(songChanged.count(), songChanges);
    QCOMPARE(eveningResets.count(), 0);
    QCOMPARE(songResets.count(), 0);
    QCOMPARE(model.selectedEvening(), selectedAfter);
    QCOMPARE(model.songs()->rowCount(), songsShown);

    // The same as the store read afresh.
    HistoryModel fresh(&store);
    fresh.selectEvening(selectedAfter);
    QCOMPARE(model.rowCount(), fresh.rowCount());
    for (int row = 0; row < fresh.rowCount(); ++row) {
        for (int role : {HistoryModel::TitleRole, HistoryModel::SongCountRole,
                         HistoryModel::SingerCountRole})
            QCOMPARE(model.index(row).data(role), fresh.index(row).data(role));
    }
    // Song rows are compared role by role, up to the count shown.
    for (int row = 0; row < songsShown; ++row) {
        for (int role : {HistorySongModel::NumberRole, HistorySongModel::TitleRole,
                         HistorySongModel::SingerRole, HistorySongModel::KeyRole,
                         HistorySongModel::CompletedRole})
            QCOMPARE(model.songs()->index(row).data(role), fresh.songs()->index(row).data(role));
    }
}

// The history view and the item bar read the model through QML: the songs
// of the evening as a model object, the offer as a plain object.
void TestEveningModels::readableFromTheScene()
{
    HistoryStore store;
    QVERIFY(store.open(dir.filePath(QStringLiteral("scene.db"))));
    HistoryEntry e;
    e.started = QDateTime(QDate(2026, 12, 5), QTime(20, 0), Qt::UTC);
    e.number = 7;
    e.singer = QStringLiteral("Анна");
    e.key = 2;
    e.tempo = -1;
    QVERIFY(store.addPlay(e) > 0);
    HistoryModel model(&store);
    QQmlEngine engine;
    // The expression reads songs as a property holding a model object and calls lastParameters
    // from script.
    engine.rootContext()->setContextProperty(QStringLiteral("historyModel"), &model);
    QQmlExpression expression(engine.rootContext(), nullptr,
                              QStringLiteral("historyModel.songs.rowCount() + '/' + "
                                             "historyModel.lastParameters('Анна', 7).key + '/' + "
                                             "historyModel.lastParameters('Анна', 7).tempo + '/' + "
                                             "historyModel.lastParameters('Анна', 8).key"));
    // Song 8 was never sung, so lastParameters gives an empty map, and its key reads as undefined
    // when joined.
    QCOMPARE(expression.evaluate().toString(), QStringLiteral("1/2/-1/undefined"));
    QVERIFY(!expression.hasError());
}

void TestEveningModels::songbookFromTheCatalogue()
{
    const QString folder = dir.filePath(QStringLiteral("catalogue"));
    QString error;
    // generateCatalogue writes a catalogue into the folder; on failure, error holds the reason
    // QVERIFY2 shows.
    QVERIFY2(generateCatalogue(folder, 300, 3, &error), qPrintable(error));
    MediaDB db;
    QVERIFY(db.open(folder + QStringLiteral("/content.db"),
                    folder + QStringLiteral("/search.index"),
                    folder + QStringLiteral("/alternate.txt")));
    SongbookExport book(&db);
    QSignalSpy finished(&book, &SongbookExport::finished);
    const QString pdf = dir.filePath(QStringLiteral("book.pdf"));
    // start() turns this request down at once; only the URL request below starts a run.
    QVERIFY(!book.start(pdf, QStringLiteral("genre"), QStringLiteral("all")));
    QVERIFY(book.start(QUrl::fromLocalFile(pdf).toString(), QStringLiteral("title"),
                       QStringLiteral("midi")));
    QVERIFY(book.isRunning());
    // A second start() while a run is going is refused.
    QVERIFY(!book.start(pdf, QStringLiteral("title"), QStringLiteral("all")));
    QVERIFY(finished.wait(30000));
    // On success the error is empty, and the path comes back as a local file even though start()
    // got a URL.
    QCOMPARE(finished.first().at(1).toString(), QString());
    QCOMPARE(finished.first().at(0).toString(), pdf);
    QVERIFY(!book.isRunning());
    // Progress ends at exactly 1.0.
    QCOMPARE(book.progress(), 1.0);
    // A file larger than 1000 bytes is taken as a written book.
    QVERIFY(QFileInfo(pdf).size() > 1000);
}

// Before the first download there is no catalogue: the window is told so
// once, after start() returned, and no empty book is left behind.
void TestEveningModels::songbookWithoutSongs()
{
    MediaDB db; // never opened
    SongbookExport book(&db);
    QSignalSpy finished(&book, &SongbookExport::finished);
    QSignalSpy running(&book, &SongbookExport::runningChanged);
    const QString pdf = dir.filePath(QStringLiteral("empty.pdf"));
    QVERIFY(book.start(pdf, QStringLiteral("artist"), QStringLiteral("all")));
    // start() accepts the request and reports nothing itself; the failure comes later through the
    // event loop.
    QCOMPARE(finished.count(), 0);
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toString(), pdf);
    QVERIFY(!finished.first().at(1).toString().isEmpty());
    QVERIFY(!book.isRunning());
    // runningChanged never fires, so the window never sees a run begin.
    QCOMPARE(running.count(), 0);
    QVERIFY(!QFileInfo::exists(pdf));
}

QTEST_MAIN(TestEveningModels)
#include "tst_eveningmodels.moc"

// What the window binds to: the history's evenings newest first with the
// selected evening's songs, its CSV file, the offered key and tempo, and the
// songbook written off the GUI thread from the catalogue adapter.

#include "catgen.h"
#include "historymodel.h"
#include "historystore.h"
#include "mediadb.h"
#include "songbookexport.h"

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
    void readableFromTheScene();
    void songbookFromTheCatalogue();
    void songbookWithoutSongs();

private:
    QTemporaryDir dir;
};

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
    QCOMPARE(model.selectedEvening(), 0);
    QCOMPARE(model.songs()->rowCount(), 1);
    model.selectEvening(1);
    QCOMPARE(model.songs()->rowCount(), 2);
    QCOMPARE(model.songs()->data(model.songs()->index(1), HistorySongModel::SingerRole).toString(),
             QStringLiteral("Boris"));

    // A song added to the newest evening keeps the older one selected.
    QVERIFY(add(first.addDays(7).addSecs(300), 3, QString(), 0));
    model.reload();
    QCOMPARE(model.selectedEvening(), 1);
    QCOMPARE(model.songs()->rowCount(), 2);
    QCOMPARE(model.data(model.index(0), HistoryModel::SongCountRole).toInt(), 2);

    const QString csv = dir.filePath(QStringLiteral("evening.csv"));
    QCOMPARE(model.exportCsv(QUrl::fromLocalFile(csv).toString(), 1), QString());
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                             "started,"));
    QCOMPARE(bytes.count("\r\n"), 3);
    QVERIFY(bytes.contains(QStringLiteral("\"Песня, 2\"").toUtf8()));
    QVERIFY(!model.exportCsv(dir.filePath(QStringLiteral("no/such/folder.csv")), -1).isEmpty());

    const QVariantMap offered = model.lastParameters(QStringLiteral("Анна"), 1);
    QCOMPARE(offered.value(QStringLiteral("key")).toInt(), -2);
    QVERIFY(model.lastParameters(QStringLiteral("Boris"), 1).isEmpty());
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
    engine.rootContext()->setContextProperty(QStringLiteral("historyModel"), &model);
    QQmlExpression expression(engine.rootContext(), nullptr,
                              QStringLiteral("historyModel.songs.rowCount() + '/' + "
                                             "historyModel.lastParameters('Анна', 7).key + '/' + "
                                             "historyModel.lastParameters('Анна', 7).tempo + '/' + "
                                             "historyModel.lastParameters('Анна', 8).key"));
    QCOMPARE(expression.evaluate().toString(), QStringLiteral("1/2/-1/undefined"));
    QVERIFY(!expression.hasError());
}

void TestEveningModels::songbookFromTheCatalogue()
{
    const QString folder = dir.filePath(QStringLiteral("catalogue"));
    QString error;
    QVERIFY2(generateCatalogue(folder, 300, 3, &error), qPrintable(error));
    MediaDB db;
    QVERIFY(db.open(folder + QStringLiteral("/content.db"),
                    folder + QStringLiteral("/search.index"),
                    folder + QStringLiteral("/alternate.txt")));
    SongbookExport book(&db);
    QSignalSpy finished(&book, &SongbookExport::finished);
    const QString pdf = dir.filePath(QStringLiteral("book.pdf"));
    QVERIFY(!book.start(pdf, QStringLiteral("genre"), QStringLiteral("all")));
    QVERIFY(book.start(QUrl::fromLocalFile(pdf).toString(), QStringLiteral("title"),
                       QStringLiteral("midi")));
    QVERIFY(book.isRunning());
    QVERIFY(!book.start(pdf, QStringLiteral("title"), QStringLiteral("all")));
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().at(1).toString(), QString());
    QCOMPARE(finished.first().at(0).toString(), pdf);
    QVERIFY(!book.isRunning());
    QCOMPARE(book.progress(), 1.0);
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
    QCOMPARE(finished.count(), 0);
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toString(), pdf);
    QVERIFY(!finished.first().at(1).toString().isEmpty());
    QVERIFY(!book.isRunning());
    QCOMPARE(running.count(), 0);
    QVERIFY(!QFileInfo::exists(pdf));
}

QTEST_MAIN(TestEveningModels)
#include "tst_eveningmodels.moc"

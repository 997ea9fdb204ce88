// The history file: rows survive a reopen, the latest key and tempo of a
// singer's song are found, a damaged file is moved aside and replaced, a
// newer schema is left alone, and a reader never creates a file.

#include "historystore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

// Builds an entry from an ISO date read as UTC, with a title made from the number and an artist
// holding a comma and quotes.
HistoryEntry play(const QString &when, int number, const QString &singer, int key, int tempo)
{
    HistoryEntry e;
    e.started = QDateTime::fromString(when, Qt::ISODate);
    e.started.setTimeSpec(Qt::UTC);
    e.number = number;
    e.title = QStringLiteral("Песня %1").arg(number);
    e.artist = QStringLiteral("Artist, \"the\" one");
    e.singer = singer;
    e.key = key;
    e.tempo = tempo;
    return e;
}

} // namespace

class TestHistoryStore : public QObject
{
    Q_OBJECT
private slots:
    void rowsSurviveReopen();
    void lastParameters();
    void damagedFileMovedAside();
    void newerSchemaLeftAlone();
    void readerNeedsAFile();

private:
    QTemporaryDir dir;
};

void TestHistoryStore::rowsSurviveReopen()
{
    const QString path = dir.filePath(QStringLiteral("reopen.db"));
    {
        HistoryStore store;
        QVERIFY2(store.open(path), qPrintable(store.error()));
        const qint64 id = store.addPlay(
            play(QStringLiteral("2026-12-12T20:00:00"), 12345, QStringLiteral("Анна"), 0, 0));
        QVERIFY(id > 0);
        // finishPlay replaces the key and tempo with -2 and 3 and marks the play completed. The
        // reread shows these, not the 0 and 0 it was added with.
        QVERIFY(store.finishPlay(id, -2, 3, true));
        // A title with quotes, brackets and a semicolon must be stored as text and read back
        // unchanged.
        QVERIFY(store.setTitle(id, QStringLiteral("Robert'); DROP TABLE plays;--"),
                               QStringLiteral("X")));
        // Written second but an hour earlier; its id is still larger than the first.
        QVERIFY(store.addPlay(play(QStringLiteral("2026-12-12T19:00:00"), 777, QString(), 1, 1)) >
                id);
    }
    HistoryStore reader;
    // A read-only store on the same path, opened after the writer has gone.
    QVERIFY2(reader.openReadOnly(path), qPrintable(reader.error()));
    const QVector<HistoryEntry> rows = reader.entries();
    QCOMPARE(rows.size(), 2);
    // Oldest first, whatever the order of writing.
    QCOMPARE(rows.at(0).number, 777);
    QCOMPARE(rows.at(0).completed, false);
    const HistoryEntry &e = rows.at(1);
    QCOMPARE(e.number, 12345);
    QCOMPARE(e.title, QStringLiteral("Robert'); DROP TABLE plays;--"));
    QCOMPARE(e.singer, QStringLiteral("Анна"));
    QCOMPARE(e.key, -2);
    QCOMPARE(e.tempo, 3);
    QCOMPARE(e.completed, true);
    QCOMPARE(e.started, QDateTime(QDate(2026, 12, 12), QTime(20, 0), Qt::UTC));
    // Only the 20:00 play lies past the 19:30 bound given to entries().
    QCOMPARE(reader.entries(QDateTime(QDate(2026, 12, 12), QTime(19, 30), Qt::UTC)).size(), 1);
    // The read-only store refuses to add and returns id 0.
    QCOMPARE(reader.addPlay(e), qint64(0));
}

void TestHistoryStore::lastParameters()
{
    HistoryStore store;
    QVERIFY(store.open(dir.filePath(QStringLiteral("params.db"))));
    store.addPlay(play(QStringLiteral("2026-11-01T20:00:00"), 500, QStringLiteral("Anna"), 1, 1));
    store.addPlay(play(QStringLiteral("2026-12-01T20:00:00"), 500, QStringLiteral("Anna"), -3, 2));
    store.addPlay(play(QStringLiteral("2026-12-02T20:00:00"), 500, QStringLiteral("Boris"), 4, 4));
    store.addPlay(play(QStringLiteral("2026-12-03T20:00:00"), 501, QStringLiteral("Anna"), 5, 5));
    // The newest play of the same singer and song wins: December's -3 and 2 over November's 1 and
    // 1. Plays by other singers or of other songs are not mixed in.
    QCOMPARE(store.lastParameters(QStringLiteral("Anna"), 500),
             std::make_optional(std::make_pair(-3, 2)));
    QCOMPARE(store.lastParameters(QStringLiteral("Boris"), 500),
             std::make_optional(std::make_pair(4, 4)));
    // Boris has no play of song 501, so nothing is offered.
    QVERIFY(!store.lastParameters(QStringLiteral("Boris"), 501));
    // A play nobody was known to sing offers nothing to anybody.
    store.addPlay(play(QStringLiteral("2026-12-04T20:00:00"), 600, QString(), 2, 2));
    QVERIFY(!store.lastParameters(QString(), 600));
}

void TestHistoryStore::damagedFileMovedAside()
{
    const QString path = dir.filePath(QStringLiteral("damaged.db"));
    QFile junk(path);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // 8192 bytes of x are not a database.
    junk.write(QByteArray(8192, 'x'));
    junk.close();

    HistoryStore reader;
    // The reader fails and leaves the file where it was.
    QVERIFY(!reader.openReadOnly(path));
    QVERIFY(QFile::exists(path));

    HistoryStore store;
    // The warning must be logged; ignoreMessage also fails the test if it never appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("damaged.*moved it to")));
    QVERIFY2(store.open(path), qPrintable(store.error()));
    QVERIFY(!store.movedAside().isEmpty());
    QFile aside(store.movedAside());
    QVERIFY(aside.open(QIODevice::ReadOnly));
    // The moved file keeps the original bytes, and a new empty store takes its place.
    QCOMPARE(aside.readAll(), QByteArray(8192, 'x'));
    QVERIFY(store.addPlay(play(QStringLiteral("2026-12-12T20:00:00"), 1, QString(), 0, 0)) > 0);
    QCOMPARE(store.entries().size(), 1);
}

void TestHistoryStore::newerSchemaLeftAlone()
{
    const QString path = dir.filePath(QStringLiteral("newer.db"));
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // The store takes user_version 9 as a newer schema, so open() fails.
    QCOMPARE(sqlite3_exec(db, "CREATE TABLE later(x); PRAGMA user_version = 9", nullptr, nullptr,
                          nullptr),
             SQLITE_OK);
    sqlite3_close(db);
    HistoryStore store;
    QVERIFY(!store.open(path));
    QVERIFY2(store.error().contains(QLatin1String("newer")), qPrintable(store.error()));
    QVERIFY(store.movedAside().isEmpty());
    // No copy or extra file is made beside it: newer.db is the only match.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("newer.db*")}),
             QStringList{QStringLiteral("newer.db")});
}

void TestHistoryStore::readerNeedsAFile()
{
    const QString path = dir.filePath(QStringLiteral("missing.db"));
    HistoryStore store;
    // A missing file fails to open read-only and is not created.
    QVERIFY(!store.openReadOnly(path));
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestHistoryStore)
#include "tst_historystore.moc"

// The previous release's favourites carried over into the current database:
// from files the scene's local storage wrote, into tables it then reads,
// whatever an earlier, interrupted copy left behind; a copy that fails
// part-way changes nothing, and the next start finishes it with nothing
// lost or doubled.
#include "favouritesmigration.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Statements run through the scene's own storage, so that the files are the
// ones the scene writes and reads.  Each row comes back as its values
// joined by ":", a null as "".
const char storageScript[] = R"(
import QtQml 2.2
import QtQuick.LocalStorage 2.0 as Sql
QtObject {
    function run(name, version, statements) {
        var db = Sql.LocalStorage.openDatabaseSync(name, version, "Favourite Database", 1000000)
        var rows = []
        db.transaction(function(tx) {
            for (var s = 0; s < statements.length; ++s) {
                var rs = tx.executeSql(statements[s])
                for (var i = 0; i < rs.rows.length; ++i) {
                    var item = rs.rows.item(i)
                    var values = []
                    for (var key in item)
                        values.push(item[key] === null ? "" : String(item[key]))
                    rows.push(values.join(":"))
                }
            }
        })
        return rows
    }
}
)";

const QStringList oldSchema{
    QStringLiteral(
        "CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY,username TEXT,usernote TEXT);"),
    QStringLiteral(
        "CREATE TABLE IF NOT EXISTS usersongs(id INTEGER,songnum INTEGER,songopts INTEGER);")};
const QStringList newSchema{
    oldSchema.at(0), oldSchema.at(1),
    QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS user_song_index ON usersongs(id,songnum);")};

// "3:Anna:alto" as an insert into users, "3:100:5" into usersongs; an empty
// note stands for null.
QStringList inserts(const QStringList& users, const QStringList& songs)
{
    QStringList sql;
    for (const QString& user : users) {
        const QStringList f = user.split(QLatin1Char(':'));
        sql << QStringLiteral("INSERT INTO users VALUES(%1,'%2',%3);")
                   .arg(f.at(0), f.at(1),
                        f.at(2).isEmpty() ? QStringLiteral("NULL")
                                          : QLatin1Char('\'') + f.at(2) + QLatin1Char('\''));
    }
    for (const QString& song : songs) {
        const QStringList f = song.split(QLatin1Char(':'));
        sql << QStringLiteral("INSERT INTO usersongs VALUES(%1,%2,%3);")
                   .arg(f.at(0), f.at(1), f.at(2));
    }
    return sql;
}

} // namespace

class TestFavouritesMigration : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nothingToCopyTouchesNothing();
    void copies_data();
    void copies();
    void failingStatementChangesNothing();
    void finishedCopyIsNeverRepeated();

private:
    QStringList run(const QString& name, const QString& version, const QStringList& statements);
    QStringList oldDb(const QStringList& statements)
    {
        return run(QStringLiteral("favourite2"), QStringLiteral("2.0"), statements);
    }
    QStringList newDb(const QStringList& statements)
    {
        return run(QStringLiteral("favourites"), QStringLiteral("3.0"), statements);
    }
    QStringList users()
    {
        return newDb({QStringLiteral("SELECT id,username,usernote FROM users ORDER BY id;")});
    }
    QStringList songs()
    {
        return newDb(
            {QStringLiteral("SELECT id,songnum,songopts FROM usersongs ORDER BY id,songnum;")});
    }
    FavouritesMigration::Outcome migrate(QString* error = nullptr)
    {
        FavouritesMigration migration(m_storage->path());
        const FavouritesMigration::Outcome outcome = migration.run();
        if (error)
            *error = migration.error();
        return outcome;
    }

    std::unique_ptr<QTemporaryDir> m_storage;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_script;
};

void TestFavouritesMigration::init()
{
    m_storage = std::make_unique<QTemporaryDir>();
    QVERIFY(m_storage->isValid());
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->setOfflineStoragePath(m_storage->path());
    QQmlComponent component(m_engine.get());
    component.setData(storageScript, QUrl());
    m_script.reset(component.create());
    QVERIFY2(m_script, qPrintable(component.errorString()));
}

void TestFavouritesMigration::cleanup()
{
    m_script.reset();
    m_engine.reset();
    // The storage keeps its connections by database name for the whole
    // process; the next test's files are others under the same names.
    for (const QString& name : QSqlDatabase::connectionNames())
        QSqlDatabase::removeDatabase(name);
    m_storage.reset();
}

QStringList TestFavouritesMigration::run(const QString& name, const QString& version,
                                         const QStringList& statements)
{
    QVariant rows;
    QMetaObject::invokeMethod(m_script.get(), "run", Q_RETURN_ARG(QVariant, rows),
                              Q_ARG(QVariant, name), Q_ARG(QVariant, version),
                              Q_ARG(QVariant, statements));
    return rows.toStringList();
}

void TestFavouritesMigration::nothingToCopyTouchesNothing()
{
    QCOMPARE(migrate(), FavouritesMigration::Outcome::NothingToCopy);
    QVERIFY(!QFileInfo::exists(m_storage->filePath(QStringLiteral("Databases"))));
}

// Old favourites, and what the new database held before this start (an
// interrupted row-by-row copy of an earlier release, users added since).
void TestFavouritesMigration::copies_data()
{
    QTest::addColumn<QStringList>("oldUsers");
    QTest::addColumn<QStringList>("oldSongs");
    QTest::addColumn<QStringList>("newUsers");
    QTest::addColumn<QStringList>("newSongs");
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QStringList>("songs");

    const QStringList oldUsers{"3:Anna:alto", "7:Boris:"};
    const QStringList oldSongs{"3:100:513", "3:200:65536", "7:300:65280"};
    // Option words are not carried over.
    const QStringList copied{"3:100:0", "3:200:0", "7:300:0"};

    QTest::newRow("into no database")
        << oldUsers << oldSongs << QStringList() << QStringList() << oldUsers << copied;
    QTest::newRow("earlier copy stopped after the first user")
        << oldUsers << oldSongs << QStringList{"3:Anna:alto"} << QStringList{"3:100:0"} << oldUsers
        << copied;
    QTest::newRow("earlier copy stopped after the last user's first song")
        << oldUsers << oldSongs << oldUsers << QStringList{"3:100:0", "3:200:0", "7:300:0"}
        << oldUsers << copied;
    QTest::newRow("a user added since took an old number")
        << oldUsers << oldSongs << QStringList{"3:Anna:alto", "7:Vera:"}
        << QStringList{"3:100:0", "7:400:5"} << QStringList{"3:Anna:alto", "7:Vera:", "8:Boris:"}
        << QStringList{"3:100:0", "3:200:0", "7:400:5", "8:300:0"};
    QTest::newRow("the same name under another number, its own option word kept")
        << oldUsers << oldSongs << QStringList{"1:Boris:"} << QStringList{"1:300:9"}
        << QStringList{"1:Boris:", "3:Anna:alto"} << QStringList{"1:300:9", "3:100:0", "3:200:0"};
    QTest::newRow("a song twice in the old table")
        << QStringList{"2:Gleb:"} << QStringList{"2:500:1", "2:500:2"} << QStringList()
        << QStringList() << QStringList{"2:Gleb:"} << QStringList{"2:500:0"};
    QTest::newRow("a song of a user who is gone")
        << QStringList{"2:Gleb:"} << QStringList{"2:500:1", "9:600:1"} << QStringList()
        << QStringList() << QStringList{"2:Gleb:"} << QStringList{"2:500:0"};
    QTest::newRow("an old database without tables")
        << QStringList() << QStringList() << QStringList() << QStringList() << QStringList()
        << QStringList();
}

void TestFavouritesMigration::copies()
{
    QFETCH(QStringList, oldUsers);
    QFETCH(QStringList, oldSongs);
    QFETCH(QStringList, newUsers);
    QFETCH(QStringList, newSongs);
    QFETCH(QStringList, users);
    QFETCH(QStringList, songs);

    if (oldUsers.isEmpty() && oldSongs.isEmpty())
        oldDb({});
    else
        oldDb(oldSchema + inserts(oldUsers, oldSongs));
    if (!newUsers.isEmpty() || !newSongs.isEmpty())
        newDb(newSchema + inserts(newUsers, newSongs));
    const QStringList oldBefore =
        oldDb({QStringLiteral("SELECT name FROM sqlite_master ORDER BY name;")});

    QString error;
    QCOMPARE(migrate(&error), FavouritesMigration::Outcome::Copied);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Read as the scene reads them, through its storage.
    QCOMPARE(this->users(), users);
    QCOMPARE(this->songs(), songs);
    // The old database is read, never changed.
    QCOMPARE(oldDb({QStringLiteral("SELECT name FROM sqlite_master ORDER BY name;")}), oldBefore);
    if (!oldUsers.isEmpty()) {
        QCOMPARE(oldDb({QStringLiteral("SELECT id,username,usernote FROM users ORDER BY id;")}),
                 oldUsers);
    }

    // The next start has nothing to do.
    QCOMPARE(migrate(), FavouritesMigration::Outcome::AlreadyDone);
    QCOMPARE(this->users(), users);
    QCOMPARE(this->songs(), songs);
}

// A statement that fails in the middle of the copy (here a trigger, as a
// full disk or a crash would stop it): nothing of the copy stays, no mark
// either, and the next start copies everything once.
void TestFavouritesMigration::failingStatementChangesNothing()
{
    oldDb(oldSchema + inserts({"3:Anna:alto", "7:Boris:"}, {"3:100:1", "3:200:1", "7:300:1"}));
    newDb(newSchema + QStringList{QStringLiteral(
                          "CREATE TRIGGER stop BEFORE INSERT ON usersongs WHEN NEW.songnum=200 "
                          "BEGIN SELECT RAISE(ABORT,'the disk is full'); END;")});

    QString error;
    QCOMPARE(migrate(&error), FavouritesMigration::Outcome::Failed);
    QVERIFY2(error.contains(QStringLiteral("the disk is full")), qPrintable(error));
    QCOMPARE(users(), QStringList());
    QCOMPARE(songs(), QStringList());
    QCOMPARE(newDb({QStringLiteral("SELECT name FROM sqlite_master WHERE name='migrations';")}),
             QStringList());

    newDb({QStringLiteral("DROP TRIGGER stop;")});
    QCOMPARE(migrate(&error), FavouritesMigration::Outcome::Copied);
    QCOMPARE(users(), (QStringList{"3:Anna:alto", "7:Boris:"}));
    QCOMPARE(songs(), (QStringList{"3:100:0", "3:200:0", "7:300:0"}));
}

// Once copied, what the users do to their lists stays done: an emptied list
// is not filled again from the old database.
void TestFavouritesMigration::finishedCopyIsNeverRepeated()
{
    oldDb(oldSchema + inserts({"3:Anna:alto"}, {"3:100:1"}));
    QCOMPARE(migrate(), FavouritesMigration::Outcome::Copied);
    newDb({QStringLiteral("DELETE FROM usersongs;"), QStringLiteral("DELETE FROM users;")});
    QCOMPARE(migrate(), FavouritesMigration::Outcome::AlreadyDone);
    QCOMPARE(users(), QStringList());
    QCOMPARE(songs(), QStringList());
}

QTEST_MAIN(TestFavouritesMigration)
#include "tst_favouritesmigration.moc"
